/*
 * Exercises CxListView by calling its mouse, wheel and key handlers directly, without a real
 * pointer or keyboard. The fixture puts a 300 x 300 list in a popup owner window; results are read
 * from the list's own state, the messages it posts to the owner, the records it sends to a sink
 * and the timer behind its animations. Rects are valid only after Lay(), so rows are added and
 * laid out before points are computed. Scrolls, slides and deferred deletions advance while
 * messages are pumped, which is why some checks wait first.
 */
#include "uilib/controls/list_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/message_loop.h"
#include "tests/uilib/controls/list_fixtures.h"
#include "uilib/base/dpi.h"
#include "uilib/controls/list_item.h"
#include "uilib/windows/wnd_messages.h"

namespace {

using ctrltest::CoreFixture;
using listtest::At;
using listtest::Canvas;
using listtest::WaitIdle;

using Posted = std::vector<std::pair<WPARAM, LPARAM>>;

// Takes the posted messages of one number off the window's queue, in order.
Posted Drain(HWND hwnd, UINT message) {
  Posted posted;
  MSG msg;
  // The same number at both ends of the filter leaves other messages queued. Nothing is
  // dispatched, so a second call returns just what was posted since.
  while (PeekMessage(&msg, hwnd, message, message, PM_REMOVE)) {
    posted.emplace_back(msg.wParam, msg.lParam);
  }
  return posted;
}

WPARAM W(CxAncestor* control) { return reinterpret_cast<WPARAM>(control); }

// Keeps each record's code and wParam at the same index of two vectors, so a position found in one
// fits the other.
class NotifyLog : public ICtrlNotifySink {
 public:
  int OnCtrlNotify(CxAncestor*, const StNotifyRecord& record) override {
    codes.push_back(record.code);
    wparams.push_back(record.wParam);
    return 0;
  }
  std::vector<uint32_t> codes;
  std::vector<WPARAM> wparams;
};

class ListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctrltest::NeedDisplay();
    uitest::BecomeUiThread();
    owner_ = ctrltest::ShowPlainWindow(WS_POPUP, nullptr, 0, 0);
    ASSERT_NE(owner_, nullptr);
    f_.core.SetPaintRect(CxRect(0, 0, 1000, 1000));
    UseList(std::make_unique<CxListView>());
  }
  // The list under test, 300 x 300 in the owner window with a vertical bar.
  void UseList(std::unique_ptr<CxListView> list) {
    // Assigning destroys the list held before, so every setting is made again below for the new
    // one.
    list_ = std::move(list);
    list_->SetOwnerWindow(owner_, &f_.core);
    const CxRect pos(0, 0, 300, 300);
    list_->SetPos(&pos, false);
    list_->SetScrollBarWidth(12);
    list_->SetScrollFlags(kListScrollVertical);
  }
  // The list goes while its owner window still exists; the pumping then lets pending work and row
  // deletions finish before the window is destroyed.
  void TearDown() override {
    list_.reset();
    uitest::PumpUntil([] { return BusRegistry().Pending().empty(); });
    uitest::PumpFor(80);  // deferred deletion of removed items
    DestroyWindow(owner_);
  }
  // Appends count items 50 high and 100 wide, named "0", "1", ...
  void AddItems(int count) {
    // The name comes from the count at that moment, so AddItems(4) followed by AddItems(3) gives
    // "0" to "6".
    for (int i = 0; i < count; ++i) {
      auto* item = new CxListItem();
      item->SetName(std::to_wstring(GetCount()));
      item->SetFixedHeight(50);
      item->SetFixedWidth(100);
      list_->InsertItem(item, -1);
    }
  }
  int GetCount() { return list_->GetItemCount(); }
  // Lays the list out and paints it, as a window's paint does.
  void Lay() {
    Canvas canvas(400, 400);
    // Two passes, so that rects read afterwards reflect whatever the first pass changed, such as a
    // bar coming into view.
    for (int pass = 0; pass < 2; ++pass) canvas.PaintControl(*list_, CxRect(0, 0, 400, 400));
  }
  CxAncestor* Item(int index) { return list_->GetItem(index); }
  StScrollInfo VInfo() {
    StScrollInfo info;
    list_->GetVScroll()->GetInfo(&info);
    return info;
  }
  // lParam of the centre of an item as laid out.
  LPARAM CentreOf(CxAncestor* item) {
    // The rect is that of the last layout: row 5 of an unscrolled list lies at 250 .. 300, so y is
    // 275.
    const CxRect& r = *item->GetRect();
    return At((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }

  CoreFixture f_;
  HWND owner_ = nullptr;
  std::unique_ptr<CxListView> list_;
};

// Two rows plus top make three. Index -1 appends the fourth, 4 then equals the count and appends
// the fifth, and 40 is past the end and appends the sixth.
TEST_F(ListViewTest, InsertionIndexesAppendOrInsertAndAnItemIsNeverListedTwice) {
  AddItems(2);
  auto* top = new CxListItem();
  list_->InsertItem(top, 0);
  EXPECT_EQ(Item(0), top);
  for (int index : {-1, 4, 40}) {
    auto* item = new CxListItem();
    list_->InsertItem(item, index);
    EXPECT_EQ(Item(GetCount() - 1), item) << "index " << index;
  }
  EXPECT_EQ(GetCount(), 6);
  list_->InsertItem(top, -1);
  EXPECT_EQ(GetCount(), 6) << "inserted again: moved, not doubled";
  EXPECT_EQ(Item(5), top);
  list_->InsertItemAfter(top, Item(0));
  EXPECT_EQ(Item(1), top);
  EXPECT_EQ(list_->InsertItem(nullptr, 0), nullptr);
  EXPECT_EQ(list_->GetItem(-1), nullptr);
  EXPECT_EQ(list_->GetItem(6), nullptr);
}

// Four rows take 200 of the 300 pixels and need no bar; seven take 350. Rows then give up the
// bar's width and fill what is left, whatever their fixed width of 100 says.
TEST_F(ListViewTest, VerticalBarShowsOnlyWhenTheItemsAreTallerThanTheList) {
  AddItems(4);
  Lay();
  EXPECT_FALSE(list_->GetVScroll()->GetVisible());
  AddItems(3);
  Lay();
  ASSERT_TRUE(list_->GetVScroll()->GetVisible());
  const StScrollInfo info = VInfo();
  EXPECT_EQ(info.min, 0);
  EXPECT_EQ(info.max, 350);
  EXPECT_EQ(info.page, 300);
  EXPECT_EQ(list_->GetVScroll()->GetRect()->left, 300 - ScaleByDpi(12));
  EXPECT_EQ(Item(1)->GetRect()->top, 50);
  EXPECT_EQ(Item(1)->GetRect()->Width(), 300 - ScaleByDpi(12));
}

TEST_F(ListViewTest, HotItemChangesArePostedAndKeepHotHoldsTheLastOne) {
  AddItems(3);
  Lay();
  f_.core.SetHover(list_.get());  // as the window has it: the list is under the pointer
  int handled = 1;
  list_->OnMouseMove(0, CentreOf(Item(0)), &handled);
  Drain(owner_, WM_CXLIST_HOTITEM);
  list_->OnMouseMove(0, CentreOf(Item(1)), &handled);
  // The row left is reported first with lParam 0, then the row entered with lParam 1.
  EXPECT_EQ(Drain(owner_, WM_CXLIST_HOTITEM), (Posted{{W(Item(0)), 0}, {W(Item(1)), 1}}));
  f_.core.SetHover(nullptr);
  list_->OnMouseLeave(0, 0, &handled);
  EXPECT_EQ(Drain(owner_, WM_CXLIST_HOTITEM), (Posted{{W(Item(1)), 0}}));
  f_.core.SetHover(list_.get());

  list_->SetKeepHotItem(true);
  list_->OnMouseMove(0, CentreOf(Item(2)), &handled);
  Drain(owner_, WM_CXLIST_HOTITEM);
  list_->OnMouseLeave(0, 0, &handled);
  EXPECT_TRUE(Drain(owner_, WM_CXLIST_HOTITEM).empty());
  EXPECT_EQ(list_->GetHotItem(), Item(2));
}

TEST_F(ListViewTest, PressSelectsAndScrollsIntoViewAndAPressOnTheBarClearsTheSelection) {
  AddItems(7);
  Lay();
  int handled = 1;
  // Item 6 shows its top 0 pixels: it lies at 300 .. 350, so press item 5 (250 .. 300).
  list_->OnLButtonDown(MK_LBUTTON, CentreOf(Item(5)), &handled);
  list_->OnLButtonUp(0, CentreOf(Item(5)), &handled);
  EXPECT_EQ(list_->GetSelectedItem(), Item(5));
  EXPECT_TRUE(Item(5)->IsSelected());
  list_->SelectItem(Item(6));
  // The scroll is animated, so the position is final only once the bar is idle. Row 6 ends at 350,
  // which needs 350 - 300 = 50.
  ASSERT_TRUE(WaitIdle(*list_->GetVScroll()));
  EXPECT_EQ(VInfo().pos, 50) << "the selected item is scrolled fully into view";
  EXPECT_FALSE(Item(5)->IsSelected());
  list_->SelectItem(nullptr);
  EXPECT_EQ(list_->GetSelectedItem(), Item(6)) << "selecting nothing keeps the selection";
  Lay();
  const CxRect& bar = *list_->GetVScroll()->GetRect();
  // Two pixels inside the bar's left edge, so the press belongs to the bar and not to a row.
  list_->OnLButtonDown(MK_LBUTTON, At(bar.left + 2, bar.top + 100), &handled);
  list_->OnLButtonUp(0, At(bar.left + 2, bar.top + 100), &handled);
  EXPECT_EQ(list_->GetSelectedItem(), nullptr);
}

TEST_F(ListViewTest, ArrowKeysWrapAndDoNothingWithoutASelection) {
  AddItems(3);
  Lay();
  int handled = 1;
  list_->OnMessage(WM_KEYDOWN, VK_DOWN, 0, &handled);
  EXPECT_EQ(list_->GetSelectedItem(), nullptr);
  list_->SelectItem(Item(2));
  // Starting from row 2, the three key presses visit rows 0, 2 and 1.
  list_->OnMessage(WM_KEYDOWN, VK_DOWN, 0, &handled);
  EXPECT_EQ(list_->GetSelectedItem(), Item(0));
  list_->OnMessage(WM_KEYDOWN, VK_UP, 0, &handled);
  EXPECT_EQ(list_->GetSelectedItem(), Item(2));
  list_->OnMessage(WM_KEYDOWN, VK_UP, 0, &handled);
  EXPECT_EQ(list_->GetSelectedItem(), Item(1));
  Drain(owner_, WM_CXLIST_DBLCLK);
  list_->OnMessage(WM_KEYDOWN, VK_RETURN, 0, &handled);
  EXPECT_EQ(Drain(owner_, WM_CXLIST_DBLCLK), (Posted{{W(Item(1)), W(list_.get())}}));
}

// A press on the horizontal bar scrolls sideways only: the list stays where it was vertically.
TEST_F(ListViewTest, APressOnTheHorizontalBarLeavesTheVerticalPosition) {
  list_->SetScrollFlags(kListScrollVertical | kListScrollHorizontal);
  AddItems(20);
  for (int i = 0; i < GetCount(); ++i) Item(i)->SetFixedWidth(600);
  Lay();
  Lay();
  ASSERT_TRUE(list_->GetHScroll()->GetVisible());
  ASSERT_TRUE(list_->GetVScroll()->GetVisible());
  const int before = VInfo().pos;
  const CxRect& bar = *list_->GetHScroll()->GetRect();
  int handled = 1;
  list_->OnLButtonDown(MK_LBUTTON, At(bar.left + bar.Width() / 2, bar.top + 3), &handled);
  list_->OnLButtonUp(0, At(bar.left + bar.Width() / 2, bar.top + 3), &handled);
  // Waits on the vertical bar: had the press started a vertical scroll, the position would be read
  // only after it had run.
  ASSERT_TRUE(WaitIdle(*list_->GetVScroll()));
  EXPECT_EQ(VInfo().pos, before);
}

TEST_F(ListViewTest, ArrowKeysStepOverDisabledAndHiddenRows) {
  AddItems(5);
  Lay();
  Item(1)->SetEnable(false);
  Item(2)->SetVisible(false);
  int handled = 1;
  list_->SelectItem(Item(0));
  list_->OnMessage(WM_KEYDOWN, VK_DOWN, 0, &handled);
  EXPECT_EQ(list_->GetSelectedItem(), Item(3));
  list_->OnMessage(WM_KEYDOWN, VK_UP, 0, &handled);
  EXPECT_EQ(list_->GetSelectedItem(), Item(0)) << "the first row ends the walk up";
  list_->SelectItem(Item(4));
  list_->OnMessage(WM_KEYDOWN, VK_UP, 0, &handled);
  EXPECT_EQ(list_->GetSelectedItem(), Item(3));
}

TEST_F(ListViewTest, SortingOrdersEveryItemUnlessSkipped) {
  AddItems(4);
  const auto byNameDown = [](CxAncestor* a, CxAncestor* b) { return a->GetName() > b->GetName(); };
  // A true first argument leaves the order alone; false sorts to "3", "2", "1", "0".
  list_->SortItems(true, byNameDown);
  EXPECT_EQ(Item(0)->GetName(), L"0");
  list_->SortItems(false, byNameDown);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Item(i)->GetName(), std::to_wstring(3 - i));
  list_->SortRange(byNameDown, 1, 1);
  EXPECT_EQ(Item(1)->GetName(), L"2");
  EXPECT_EQ(list_->FindItem(L"1"), Item(2));
  EXPECT_EQ(list_->FindItem(L"x"), nullptr);
}

TEST_F(ListViewTest, RemovalHandsBackOrDefersAndForgetsHotAndSelection) {
  AddItems(3);
  Lay();
  CxAncestor* kept = Item(0);
  list_->SelectItem(kept);
  // The row comes back alive and the test owns it from here. A second removal no longer finds it
  // and returns false.
  EXPECT_TRUE(list_->RemoveItem(kept, true));
  EXPECT_FALSE(list_->RemoveItem(kept, true));
  EXPECT_EQ(list_->GetSelectedItem(), nullptr);
  EXPECT_FALSE(kept->IsSelected());
  delete kept;  // handed back alive
  list_->DeleteItem(Item(0));
  EXPECT_EQ(GetCount(), 1);
}

TEST_F(ListViewTest, TheFirstVisibleNoticeCarriesTheWholeItemPointer) {
  NotifyLog sink;
  list_->SetNotifySink(&sink);
  AddItems(20);
  Lay();
  list_->SetScrollPos(kScrollVertical, 400, false);
  Lay();
  ASSERT_EQ(list_->GetFirstVisible(), 8);
  // Searches from the back for the latest notice. The index below turns the reverse iterator
  // round: with five codes and a match at the last, rend - at is 5 and the index 4.
  const auto at = std::find(sink.codes.rbegin(), sink.codes.rend(), kListNotifyFirstVisible);
  ASSERT_NE(at, sink.codes.rend());
  EXPECT_EQ(sink.wparams[sink.codes.rend() - at - 1], W(Item(8)));
}

TEST_F(ListViewTest, EmptyingAScrolledListHidesTheBarsAtPositionZero) {
  AddItems(20);
  Lay();
  list_->SetScrollPos(kScrollVertical, 400, false);
  Lay();
  ASSERT_EQ(VInfo().pos, 400);
  EXPECT_EQ(list_->GetFirstVisible(), 8);
  // No Lay() follows before the checks: emptying the list has to reset the bars and the position
  // by itself.
  list_->DeleteAllItems();
  EXPECT_FALSE(list_->GetVScroll()->GetVisible());
  EXPECT_FALSE(list_->GetHScroll()->GetVisible());
  EXPECT_EQ(VInfo().pos, 0);
  EXPECT_EQ(GetCount(), 0);
}

TEST_F(ListViewTest, EmptyingAListDuringItsAnimationLeavesTheBarAtZero) {
  AddItems(40);
  Lay();
  CxScroll* bar = list_->GetVScroll();
  ASSERT_EQ(bar->ScrollTo(1500, true, true, false), 0);
  ASSERT_FALSE(bar->IsIdle());
  // Emptied while the animation runs, before its steps could carry the bar to its end.
  list_->DeleteAllItems();
  // Long enough for leftover animation steps to run; one that still moved the bar would show as a
  // position other than 0.
  uitest::PumpFor(300);
  EXPECT_EQ(VInfo().pos, 0);
  EXPECT_TRUE(bar->IsIdle());
}

TEST_F(ListViewTest, WheelAtTheEndOverscrollsSpringsBackAndTellsTheSink) {
  NotifyLog sink;
  list_->SetNotifySink(&sink);
  AddItems(7);
  Lay();
  list_->SetScrollPos(kScrollVertical, 50, false);
  Lay();
  int handled = 1;
  int highest = 0;
  // The notch sits in the high word. Through uint16_t, -120 becomes 0xFF88 and the shifted value
  // 0xFF880000, with no sign bits above it.
  list_->OnMouseWheel(static_cast<WPARAM>(static_cast<uint16_t>(-120)) << 16, 0, &handled);
  // The overshoot exists only during the animation, so the highest position is sampled at each
  // check. A page of 300 allows 300 / 6 = 50 beyond the end at 50, hence the limit of 100.
  uitest::PumpUntil([&] {
    highest = std::max(highest, list_->GetVScroll()->GetScrollPos());
    return list_->GetVScroll()->IsIdle();
  });
  EXPECT_GT(highest, 50);
  EXPECT_LE(highest, 100) << "at most a sixth of the page past the end";
  EXPECT_EQ(VInfo().pos, 50);
  EXPECT_EQ(std::count(sink.codes.begin(), sink.codes.end(), kListNotifyWheelAtEnd), 1);
  // The first notch goes from 50 to 10, the second crosses the top and returns to 0. Neither began
  // at the top, so the sink has heard nothing yet; the third starts at 0 and is reported.
  for (int notch = 0; notch < 2; ++notch) {
    list_->OnMouseWheel(120 << 16, 0, &handled);
    ASSERT_TRUE(WaitIdle(*list_->GetVScroll()));
  }
  EXPECT_EQ(VInfo().pos, 0) << "40 up, then past the top and back";
  EXPECT_EQ(std::count(sink.codes.begin(), sink.codes.end(), kListNotifyWheelAtTop), 0);
  list_->OnMouseWheel(120 << 16, 0, &handled);
  EXPECT_EQ(std::count(sink.codes.begin(), sink.codes.end(), kListNotifyWheelAtTop), 1);
}

TEST_F(ListViewTest, DestroyingAListWithShownBarsAndAnimationsLeavesNoTask) {
  AddItems(20);
  Lay();
  list_->SetScrollPos(kScrollVertical, 500, true);
  list_->SlideItem(Item(0), 1, 6, 20);
  // Copied out because the bar dies with the list and its timer is queried by key afterwards.
  const int scrollKey = list_->GetVScroll()->GetAnimationKey();
  ASSERT_NE(scrollKey, 0);
  ASSERT_TRUE(list_->IsSliding());
  list_.reset();
  EXPECT_TRUE(IsGlobalTimerStopped(scrollKey, 0));
  uitest::PumpFor(100);
  EXPECT_TRUE(IsGlobalTimerFree(scrollKey, 0));
}

TEST_F(ListViewTest, SlideRunsOnTheGlobalTimerAndEnds) {
  AddItems(3);
  Lay();
  list_->SlideItem(Item(1), 2, 4, 10);
  EXPECT_TRUE(list_->IsSliding());
  EXPECT_TRUE(uitest::PumpUntil([&] { return !list_->IsSliding(); }));
  Lay();
  EXPECT_EQ(Item(1)->GetRect()->left, 0) << "back at its place";
}

// A list whose memory, once deleted, stays readable but is never handed out again and holds in
// each word an address that is none (a distinct one each): a list going on with itself after its
// end follows one at once.
class PoisonedOnDelete : public CxListView {
 public:
  static void* operator new(size_t size) { return ::operator new(size); }
  // Overwrites the whole 8-byte words of the block and does not return it to the heap. Word 3 gets
  // 0xDEAD000000000018, so a faulting address tells which word was followed.
  static void operator delete(void* memory, size_t size) {
    auto* words = static_cast<uint64_t*>(memory);
    for (size_t i = 0; i < size / sizeof(uint64_t); ++i) words[i] = 0xDEAD000000000000u + i * 8;
  }
};

// A row's press handler may end the list (its window closing under the press): the list stops
// there and touches nothing more, neither its own bars nor the row, which lives on elsewhere.
TEST_F(ListViewTest, AListEndedByItsRowsPressStopsThere) {
  UseList(std::make_unique<PoisonedOnDelete>());
  // The rows have to outlive the list, and the vector below becomes their owner.
  list_->SetOwnsItems(false);
  AddItems(3);
  Lay();
  std::vector<std::unique_ptr<CxAncestor>> rows;
  for (int i = 0; i < GetCount(); ++i) rows.emplace_back(Item(i));
  CxAncestor* pressed = rows[1].get();
  const LPARAM at = CentreOf(pressed);
  pressed->ConnectLButtonDown([this] { list_.reset(); });
  int handled = 1;
  // list_ is emptied during the call, so the call goes through a plain pointer that is not
  // followed again afterwards.
  CxListView* list = list_.get();
  EXPECT_EQ(list->OnLButtonDown(MK_LBUTTON, at, &handled), 1);
  EXPECT_EQ(list_, nullptr);
  // A list that had carried on after the handler would have selected the pressed row.
  EXPECT_FALSE(pressed->IsSelected());
}

}  // namespace
