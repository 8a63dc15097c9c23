// Bubble items of the rich edit: their ranges through the control's edits, their order, their
// placement from the text layout, and their painting onto a real surface.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/uilib/richedit/rich_picture_fixture.h"
#include "uilib/controls/tab.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/richedit/rich_ex.h"

namespace {

using namespace picture_test;

struct Range {
  int start;
  int end;
  friend bool operator==(const Range&, const Range&) = default;
};

std::ostream& operator<<(std::ostream& out, const Range& r) {
  return out << "[" << r.start << ", " << r.end << "]";
}

class RichExTest : public RichEditWindowTest {
 protected:
  // Read-only makes the text rich, so paragraphs keep their own alignment, as in a chat view.
  void SetUp() override {
    SetHostScreenDpiForTesting(96);
    RichEditWindowTest::SetUp();
    ASSERT_TRUE(CreateEdit(kEsMultiline | kEsReadOnly));
    items_ = edit_.GetRichEx();
    ASSERT_NE(items_, nullptr);
  }
  void TearDown() override {
    RichEditWindowTest::TearDown();
    SetHostScreenDpiForTesting(0);
  }
  void Add(int start, int end, bool inOrder = true) {
    StBubbleItem item;
    item.start = start;
    item.end = end;
    items_->AddItem(item, inOrder);
  }
  std::vector<Range> Ranges() {
    std::vector<Range> out;
    for (const auto& item : *items_->GetItems()) out.push_back({item->start, item->end});
    return out;
  }
  // The bubble's rect as its next paint places it inside the text's client rectangle.
  CxRect BubbleRect(StBubbleItem* item) {
    const CxRect client = edit_.GetHostRect();
    item->bubble->SetNeedLayout(true, true);
    return *item->bubble->CalcLayout(&client);
  }

  CxRichEx* items_ = nullptr;
};

// Each edit runs on a fresh text of 40 characters holding one item over [10, 20].
TEST_F(RichExTest, RangesFollowInsertionsAndDeletionsWithoutEverInverting) {
  struct Case {
    const char* what;
    int from;
    int to;  // the selection the edit replaces
    int inserted;
    std::vector<Range> expected;
  };
  const Case cases[] = {
      {"insert at the item's end", 20, 20, 3, {{10, 20}}},
      {"insert inside", 15, 15, 3, {{10, 23}}},
      {"insert at the item's start", 10, 10, 3, {{13, 23}}},
      {"insert before", 5, 5, 3, {{13, 23}}},
      {"insert after", 25, 25, 3, {{10, 20}}},
      {"delete before", 5, 8, 0, {{7, 17}}},
      {"delete inside", 12, 15, 0, {{10, 17}}},
      {"delete after", 21, 25, 0, {{10, 20}}},
      {"delete up to the start", 0, 10, 0, {{0, 10}}},
      {"delete across the start", 5, 15, 0, {{5, 10}}},
      {"delete across the end", 15, 25, 0, {{10, 14}}},
      {"delete the last character", 20, 21, 0, {{10, 19}}},
      {"delete the whole item", 10, 21, 0, {}},
      {"delete around the item", 5, 25, 0, {}},
      {"replace inside by more", 12, 15, 5, {{10, 22}}},
      {"replace across the start", 5, 15, 2, {{7, 12}}},
      {"replace up to the last character", 15, 20, 3, {{10, 18}}},
      {"replace across the end", 15, 25, 3, {{10, 14}}},
  };
  edit_.SetBubbleTracking(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    items_->ClearItems();
    edit_.SetText(std::wstring(40, L'x'), false);
    Add(10, 20);
    edit_.SetSel(c.from, c.to);
    edit_.ReplaceSel(std::wstring(c.inserted, L'y'), true);
    EXPECT_EQ(Ranges(), c.expected);
    for (const Range& r : Ranges()) EXPECT_LE(r.start, r.end);
  }
}

TEST_F(RichExTest, EditsGoUntrackedWhileTrackingIsOff) {
  edit_.SetText(std::wstring(40, L'x'), false);
  Add(10, 20);
  edit_.InsertTextAt(0, L"abc", true);
  EXPECT_EQ(Ranges(), (std::vector<Range>{{10, 20}}));
}

TEST_F(RichExTest, AddingInOrderKeepsItemsSortedWhereverTheNewOneGoes) {
  edit_.SetText(std::wstring(100, L'x'), false);
  struct Case {
    const char* what;
    std::vector<Range> before;
    Range added;
    std::vector<Range> expected;
  };
  const Case cases[] = {
      {"empty list", {}, {10, 20}, {{10, 20}}},
      {"before every item", {{30, 40}, {50, 60}}, {10, 20}, {{10, 20}, {30, 40}, {50, 60}}},
      {"between two", {{10, 20}, {50, 60}}, {30, 40}, {{10, 20}, {30, 40}, {50, 60}}},
      {"after every item", {{10, 20}, {30, 40}}, {50, 60}, {{10, 20}, {30, 40}, {50, 60}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    items_->ClearItems();
    for (const Range& r : c.before) Add(r.start, r.end);
    Add(c.added.start, c.added.end);
    EXPECT_EQ(Ranges(), c.expected);
  }
  // Without order the item goes last.
  items_->ClearItems();
  Add(30, 40);
  Add(10, 20, false);
  EXPECT_EQ(Ranges(), (std::vector<Range>{{30, 40}, {10, 20}}));
}

TEST_F(RichExTest, EachMessageClosesWithALineBreakAndABubble) {
  edit_.SetBubbleTracking(true);
  ASSERT_TRUE(edit_.InsertText(L"hello", true, false, true));
  ASSERT_TRUE(edit_.InsertText(L"world!", true, false, true));
  EXPECT_EQ(edit_.GetText(), L"hello\rworld!\r");
  EXPECT_EQ(Ranges(), (std::vector<Range>{{0, 5}, {6, 12}}));
  // A message without a bubble moves the later ones.
  edit_.SetSel(0, 0);
  ASSERT_TRUE(edit_.InsertText(L">> ", true, true, false));
  EXPECT_EQ(Ranges(), (std::vector<Range>{{3, 8}, {9, 15}}));
  EXPECT_EQ(items_->GetItemAt(3), items_->GetItems()->front().get());
  EXPECT_EQ(items_->GetItemControlAt(15), items_->GetItems()->back()->bubble.get());
  EXPECT_EQ(items_->GetItemAt(1), nullptr);
  EXPECT_EQ(items_->GetItemControlAt(40), nullptr);
}

TEST_F(RichExTest, BubblesTakeTheTextWidthPlusMarginsWithinMinimumAndClient) {
  edit_.SetBubbleTracking(true);
  items_->SetItemMargins(RECT{6, 4, 8, 5});
  ASSERT_TRUE(edit_.InsertText(L"short", true, false, true));
  ASSERT_TRUE(edit_.InsertText(std::wstring(200, L'w'), true, false, true));
  const CxRect client = edit_.GetHostRect();
  StBubbleItem* shortItem = items_->GetItems()->front().get();
  StBubbleItem* longItem = items_->GetItems()->back().get();

  // One left-aligned line: from the client's left edge to its last character, plus the right
  // margin; as high as the line plus the top and bottom margins.
  const CxRect one = BubbleRect(shortItem);
  const int textRight = edit_.PosFromChar(shortItem->end).x;
  EXPECT_EQ(one.left, client.left);
  EXPECT_EQ(one.Width(), textRight - client.left + 8);
  EXPECT_EQ(one.top, edit_.PosFromChar(0).y - 4);
  EXPECT_EQ(one.Height(), edit_.PosFromChar(shortItem->end + 1).y - edit_.PosFromChar(0).y + 9);

  // A wrapped message fills the client width, never more.
  ASSERT_GT(edit_.LineFromChar(longItem->end), edit_.LineFromChar(longItem->start));
  EXPECT_EQ(BubbleRect(longItem).Width(), client.Width());

  // The minimum size wins over a narrow text; an edit before the item lays it out again.
  const CxSize minimum(150, 60);
  shortItem->bubble->SetMinSize(&minimum, false);
  edit_.InsertTextAt(0, L"z", true);
  const CxRect least = BubbleRect(shortItem);
  EXPECT_EQ(least.Width(), 150);
  EXPECT_EQ(least.Height(), 60);

  // A copy carries the range and the margins, never the bubble.
  StBubbleItem copy = *shortItem;
  EXPECT_EQ(copy.bubble, nullptr);
  EXPECT_EQ(copy.margins.right, 8);
}

TEST_F(RichExTest, ParagraphAlignmentPlacesTheBubble) {
  edit_.SetBubbleTracking(true);
  ASSERT_TRUE(edit_.InsertText(L"left", true, false, true));
  ASSERT_TRUE(edit_.InsertText(L"right", true, false, true));
  ASSERT_TRUE(edit_.InsertText(L"centre", true, false, true));
  const struct {
    int start;
    WORD alignment;
  } paragraphs[] = {{5, rtx::PFA_RIGHT}, {11, rtx::PFA_CENTER}};
  for (const auto& p : paragraphs) {
    edit_.SetSel(p.start, p.start + 1);
    rtx::PARAFORMAT2 format;
    format.cbSize = sizeof(format);
    format.dwMask = rtx::PFM_ALIGNMENT;
    format.wAlignment = p.alignment;
    edit_.SendTextMessage(rtx::EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
  }
  // The next edit lays every moved item out again; here a fresh layout of each is asked for by
  // re-adding them.
  std::vector<Range> ranges = Ranges();
  items_->ClearItems();
  for (const Range& r : ranges) Add(r.start, r.end);
  const CxRect client = edit_.GetHostRect();
  auto it = items_->GetItems()->begin();
  StBubbleItem* left = (it++)->get();
  StBubbleItem* right = (it++)->get();
  StBubbleItem* centre = it->get();
  EXPECT_EQ(left->alignment, kBubbleAlignLeft);
  EXPECT_EQ(right->alignment, kBubbleAlignRight);
  EXPECT_EQ(centre->alignment, kBubbleAlignCenter);

  const CxRect r = BubbleRect(right);
  EXPECT_EQ(r.right, client.right);
  EXPECT_EQ(r.left, edit_.PosFromChar(right->start).x);
  const CxRect c = BubbleRect(centre);
  EXPECT_EQ(c.left, edit_.PosFromChar(centre->start).x);
  EXPECT_EQ(c.right, edit_.PosFromChar(centre->end).x);
  EXPECT_GT(c.left, client.left);
  EXPECT_LT(c.right, client.right);
}

TEST_F(RichExTest, PaintsVisibleBubblesBehindTheirTextAndTellsTheOwner) {
  RecordingNotifySink sink;
  edit_.SetNotifySink(&sink);
  edit_.SetBubbleTracking(true);
  ASSERT_TRUE(edit_.InsertText(L"first", true, false, true));
  ASSERT_TRUE(edit_.InsertText(L"second", true, false, true));
  const CxRect client = edit_.GetHostRect();
  auto it = items_->GetItems()->begin();
  StBubbleItem* first = (it++)->get();
  StBubbleItem* second = it->get();
  first->bubble->SetBkColors(kRed, kRed, kRed, kRed);
  second->bubble->SetBkColors(kGreen, kGreen, kGreen, kGreen);
  second->notifyOnPaint = true;

  gfx::CairoSurfacePtr surface = gfx::CreateArgbSurface(400, 300);
  HDC dc = CreateDCForSurface(surface.get());
  {
    // As the window's paint does: its controls draw inside the paint rectangle.
    window_.GetWndCore()->SetPaintRect(CxRect(0, 0, 400, 300));
    CxGraphics graphics(dc, RECT{0, 0, 400, 300});
    items_->PaintItems(&graphics, client, RECT{0, 0, 400, 300});
  }
  DeleteDC(dc);
  cairo_surface_flush(surface.get());

  const CxRect red = *first->bubble->GetRect();
  const CxRect green = *second->bubble->GetRect();
  EXPECT_EQ(red.left, client.left);
  EXPECT_EQ(green.top, edit_.PosFromChar(second->start).y);
  const int redArea = red.Width() * red.Height();
  const int greenArea = green.Width() * green.Height();
  ASSERT_GT(redArea, 0);
  EXPECT_EQ(CountColour(surface.get(), red.ToRect(), kRed), redArea);
  EXPECT_EQ(CountColour(surface.get(), green.ToRect(), kGreen), greenArea);
  EXPECT_EQ(CountColour(surface.get(), RECT{0, 0, 400, 300}, kRed), redArea);
  EXPECT_EQ(CountColour(surface.get(), RECT{0, 0, 400, 300}, kGreen), greenArea);
  ASSERT_EQ(sink.Count(kRichNotifyBubblePainted), 1);
  EXPECT_EQ(sink.Last(kRichNotifyBubblePainted)->wParam, reinterpret_cast<WPARAM>(second));
}

}  // namespace

namespace {

// Painting walks from the last item back and stops at the first invisible one met after a
// visible one: items scrolled out below are never painted.
TEST_F(RichExTest, OnlyVisibleItemsArePainted) {
  RecordingNotifySink sink;
  edit_.SetNotifySink(&sink);
  edit_.SetBubbleTracking(true);
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(edit_.InsertText(L"message", true, false, true));
  for (auto& item : *items_->GetItems()) item->notifyOnPaint = true;
  edit_.SendTextMessage(WM_VSCROLL, rtx::SB_TOP, 0);
  ASSERT_EQ(edit_.GetFirstVisibleLine(), 0);
  gfx::CairoSurfacePtr surface = gfx::CreateArgbSurface(400, 300);
  HDC dc = CreateDCForSurface(surface.get());
  {
    window_.GetWndCore()->SetPaintRect(CxRect(0, 0, 400, 300));
    CxGraphics graphics(dc, RECT{0, 0, 400, 300});
    items_->PaintItems(&graphics, edit_.GetHostRect(), RECT{0, 0, 400, 300});
  }
  DeleteDC(dc);
  const int painted = sink.Count(kRichNotifyBubblePainted);
  EXPECT_GT(painted, 0);
  EXPECT_LT(painted, 40);
  auto painted_item = [&](const StBubbleItem* item) {
    for (const StNotifyRecord& r : sink.records)
      if (r.code == kRichNotifyBubblePainted && r.wParam == reinterpret_cast<WPARAM>(item))
        return true;
    return false;
  };
  EXPECT_TRUE(painted_item(items_->GetItems()->front().get()));
  EXPECT_FALSE(painted_item(items_->GetItems()->back().get()));
}

// Pictures are edits like text: a picture inserted before a bubble moves it.
TEST_F(RichExTest, APictureInsertedBeforeABubbleMovesIt) {
  PictureFolder folder;
  edit_.SetBubbleTracking(true);
  ASSERT_TRUE(edit_.InsertText(L"first", true, false, true));
  ASSERT_TRUE(edit_.InsertText(L"second", true, false, true));
  edit_.SetSel(6, 6);
  ASSERT_TRUE(edit_.InsertImageFile(folder.Png("p.png", 8, 8, kRed), L"", false, 0, L""));
  EXPECT_EQ(Ranges(), (std::vector<Range>{{0, 5}, {7, 13}}));
}

}  // namespace
