// The rich edit's paint with what others put in its text: bubbles behind the text, and pictures
// drawn by the text services in ordinary windows and by the control in layered ones.

#include <gtest/gtest.h>

#include "tests/uilib/richedit/rich_edit_paint_fixture.h"
#include "tests/uilib/richedit/rich_picture_fixture.h"
#include "uilib/controls/tab.h"
#include "uilib/windows/wnd_core.h"
#include "uilib/richedit/rich_ex.h"

namespace {

using namespace picture_test;

constexpr int kWidth = 400;
constexpr int kHeight = 300;

std::wstring Lines(int count) {
  std::wstring text;
  for (int i = 0; i < count; ++i) text += L"\rline " + std::to_wstring(i);
  return text;
}

class RichEditPaintItemsTest : public RichEditWindowTest {
 protected:
  void SetUp() override {
    SetHostScreenDpiForTesting(96);
    RichEditWindowTest::SetUp();
  }
  void TearDown() override {
    window_.GetWndCore()->SetLayeredFlag(false);
    RichEditWindowTest::TearDown();
    SetHostScreenDpiForTesting(0);
  }
  int Count(uint32_t argb) const {
    return CountColour(canvas_.surface(), RECT{0, 0, kWidth, kHeight}, argb);
  }

  OffscreenPaint canvas_{kWidth, kHeight};
  PictureFolder folder_;
};

TEST_F(RichEditPaintItemsTest, PicturesShowInOrdinaryAndLayeredWindows) {
  ASSERT_TRUE(CreateEdit(kEsMultiline | kEsReadOnly));
  edit_.SetText(L"ab", false);
  edit_.SetSel(1, 1);
  ASSERT_TRUE(edit_.InsertImageFile(folder_.Png("green.png", 40, 30, kGreen), L"", false, 0, L""));
  canvas_.Paint(edit_, window_.GetWndCore());
  const int ordinary = Count(kGreen);
  EXPECT_GE(ordinary, 40 * 30);
  // In a layered frame the text services only note where the picture goes; the control draws it.
  window_.GetWndCore()->SetLayeredFlag(true);
  canvas_.Paint(edit_, window_.GetWndCore());
  EXPECT_EQ(Count(kGreen), ordinary);
}

// Columns holding the colour.
int ColumnsOf(cairo_surface_t* surface, uint32_t argb) {
  int columns = 0;
  for (int x = 0; x < kWidth; ++x) {
    columns += CountColour(surface, RECT{x, 0, x + 1, kHeight}, argb) > 0 ? 1 : 0;
  }
  return columns;
}

TEST_F(RichEditPaintItemsTest, ANarrowerControlFitsItsPicturesAgain) {
  ASSERT_TRUE(CreateEdit(kEsMultiline | kEsReadOnly));
  ASSERT_TRUE(edit_.InsertImageFile(folder_.Png("wide.png", 500, 60, kGreen), L"", true, 0, L""));
  canvas_.Paint(edit_, window_.GetWndCore());
  const int wide = ColumnsOf(canvas_.surface(), kGreen);
  EXPECT_GT(wide, 0);
  EXPECT_LE(wide, kEditWidth);
  const CxRect narrower(kEditLeft, kEditTop, kEditLeft + 150, kEditTop + kEditHeight);
  edit_.SetRect(&narrower, false);
  canvas_.Paint(edit_, window_.GetWndCore());
  const int narrow = ColumnsOf(canvas_.surface(), kGreen);
  EXPECT_GT(narrow, 0);
  EXPECT_LE(narrow, 150);
}

// A picture draws itself with a context of its own; scrolled partly out of the view, it must
// not paint over what lies around the control.
TEST_F(RichEditPaintItemsTest, APictureScrolledPartlyOutOfSightStaysInsideTheControl) {
  ASSERT_TRUE(CreateEdit(kEsMultiline | kEsReadOnly | kWsVScroll | kEsAutoVScroll));
  edit_.SetText(L"a\rb", false);
  edit_.SetSel(2, 2);
  ASSERT_TRUE(edit_.InsertImageFile(folder_.Png("tall.png", 60, 120, kGreen), L"", false, 0, L""));
  edit_.InsertTextAt(edit_.GetTextLength(), Lines(20), true);
  POINT scrolled{0, 40};
  edit_.SendTextMessage(rtx::EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scrolled));
  canvas_.Paint(edit_, window_.GetWndCore());
  const CxRect rect = *edit_.GetRect();
  EXPECT_GT(CountColour(canvas_.surface(), rect.ToRect(), kGreen), 60 * 60);
  EXPECT_EQ(CountColour(canvas_.surface(), RECT{0, 0, kWidth, rect.top}, kGreen), 0);
  // Nor below it, seen from the other side.
  scrolled.y = 0;
  edit_.SendTextMessage(rtx::EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scrolled));
  const CxRect low(kEditLeft, kEditTop, kEditLeft + kEditWidth, kEditTop + 60);
  edit_.SetRect(&low, false);
  canvas_.Paint(edit_, window_.GetWndCore());
  EXPECT_GT(CountColour(canvas_.surface(), low.ToRect(), kGreen), 0);
  EXPECT_EQ(CountColour(canvas_.surface(), RECT{0, low.bottom, kWidth, kHeight}, kGreen), 0);
}

TEST_F(RichEditPaintItemsTest, BubblesLieBehindTheText) {
  ASSERT_TRUE(CreateEdit(kEsMultiline | kEsReadOnly));
  edit_.SetTextColor(kRed);
  edit_.SetBubbleTracking(true);
  ASSERT_TRUE(edit_.InsertText(L"WWWW in a bubble", true, false, true));
  CxRichEx* items = edit_.GetRichEx();
  ASSERT_EQ(items->GetItems()->size(), 1u);
  StBubbleItem* item = items->GetItems()->begin()->get();
  item->bubble->SetBkColors(kBlue, kBlue, kBlue, kBlue);
  canvas_.Paint(edit_, window_.GetWndCore());
  const CxRect bubble = *item->bubble->GetRect();
  ASSERT_GT(bubble.Width() * bubble.Height(), 0);
  const int blue = Count(kBlue);
  EXPECT_GT(blue, 0);
  EXPECT_LT(blue, bubble.Width() * bubble.Height());  // the text covers part of it
  EXPECT_GT(CountColour(canvas_.surface(), bubble.ToRect(), kRed), 0);
}

}  // namespace
