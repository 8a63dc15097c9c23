/*
 * Drives one list row through its message handler, child list, drop handling and height measuring.
 * Mouse messages go straight into the row's OnMessage, and what the row posts is read back from
 * the owner window's queue. The drop tests hand the row a data object and compare the order of its
 * children afterwards, since the return value is false whether or not a child moved. Children are
 * laid out by hand at fixed places, so each test point is known to hit a certain child or the bare
 * row.
 */
#include "uilib/controls/list_item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/win/message_loop.h"
#include "tests/uilib/controls/list_fixtures.h"
#include "uilib/controls/child_drag.h"
#include "uilib/controls/list_view.h"
#include "uilib/dragdrop/drag_drop_source.h"
#include "uilib/dragdrop/drop_target.h"
#include "platform/com/clipboard_formats.h"
#include "uilib/windows/wnd_messages.h"

namespace {

using ctrltest::CoreFixture;
using listtest::At;

// The numbers of the list messages posted to the window, in order.
std::vector<UINT> DrainListMessages(HWND hwnd) {
  std::vector<UINT> posted;
  MSG msg;
  // Takes the messages in this number range only and removes them, so the next call sees just what
  // was posted since.
  while (PeekMessage(&msg, hwnd, WM_CXLIST_HOTITEM, WM_CXLIST_HOVER, PM_REMOVE)) {
    posted.push_back(msg.message);
  }
  return posted;
}

// The bytes of a control drag, without any drag keeping the control live.
void PutControlDrag(IDataObject* data, const void* dragged, const void* container) {
  // The order matters: the dragged control's address first, then its container's.
  const uintptr_t words[2] = {reinterpret_cast<uintptr_t>(dragged),
                              reinterpret_cast<uintptr_t>(container)};
  FORMATETC format{kControlDragFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = GlobalFromBytes({reinterpret_cast<const uint8_t*>(words), sizeof words});
  // TRUE passes the medium to the data object, which then frees the memory, so it must not be
  // freed here.
  ASSERT_EQ(data->SetData(&format, &medium, TRUE), S_OK);
}

// Each test gets a fresh 200 x 40 row whose parent is a list and whose messages go to owner_. The
// row is tied to the list through SetParent alone and stays owned by item_.
class ListItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctrltest::NeedDisplay();
    uitest::BecomeUiThread();
    owner_ = ctrltest::ShowPlainWindow(WS_POPUP, nullptr, 0, 0);
    ASSERT_NE(owner_, nullptr);
    item_ = std::make_unique<CxListItem>();
    item_->SetParent(&parent_);
    item_->SetOwnerWindow(owner_, &f_.core);
    const CxRect rect(0, 0, 200, 40);
    item_->SetRect(&rect, false);
  }
  void TearDown() override {
    // The row goes while its owner window still exists. The loop then runs until the bus registry
    // has nothing pending, and a little longer, before the window is destroyed.
    item_.reset();
    uitest::PumpUntil([] { return BusRegistry().Pending().empty(); });
    uitest::PumpFor(80);
    DestroyWindow(owner_);
  }
  // A child control at rect inside the item.
  CxAncestor* AddChildAt(CxRect rect) {
    // The row holds the child from here on; a test that takes it out with RemoveChild has to
    // delete it or put it back.
    auto* child = new CxButton();
    item_->AddChild(child, true);
    child->SetRect(&rect, false);
    return child;
  }
  void Click(int x, int y) {
    int handled = 1;
    // The move comes first, as with a real pointer, so the row has seen the pointer at this point
    // before the press.
    item_->OnMessage(WM_MOUSEMOVE, 0, At(x, y), &handled);
    item_->OnMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(x, y), &handled);
    item_->OnMessage(WM_LBUTTONUP, 0, At(x, y), &handled);
  }

  CoreFixture f_;
  CxListView parent_;
  HWND owner_ = nullptr;
  std::unique_ptr<CxListItem> item_;
};

TEST_F(ListItemTest, ClicksDoubleClicksAndRightClicksArePostedUnlessTakenElsewhere) {
  Click(100, 20);
  EXPECT_EQ(DrainListMessages(owner_), (std::vector<UINT>{WM_CXLIST_CLICK}));
  int handled = 1;
  // The second press posts the double click, and its release still posts a click of its own, hence
  // two messages in this order.
  item_->OnMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(100, 20), &handled);
  item_->OnMessage(WM_LBUTTONUP, 0, At(100, 20), &handled);
  EXPECT_EQ(DrainListMessages(owner_), (std::vector<UINT>{WM_CXLIST_DBLCLK, WM_CXLIST_CLICK}));
  item_->OnMessage(WM_RBUTTONUP, 0, At(100, 20), &handled);
  EXPECT_EQ(DrainListMessages(owner_), (std::vector<UINT>{WM_CXLIST_RBUTTONUP}));

  int clicks = 0;
  item_->ConnectClick([&clicks] { ++clicks; });
  Click(100, 20);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(DrainListMessages(owner_).empty()) << "a click listener takes the release";

  item_->SetEnable(false);
  Click(100, 20);
  EXPECT_TRUE(DrainListMessages(owner_).empty()) << "a disabled item posts nothing";
}

TEST_F(ListItemTest, AChildThatTakesTheClickKeepsItFromTheOwner) {
  CxAncestor* child = AddChildAt(CxRect(150, 5, 190, 35));
  int childClicks = 0;
  child->ConnectClick([&childClicks] { ++childClicks; });
  Click(170, 20);
  EXPECT_EQ(childClicks, 1);
  EXPECT_TRUE(DrainListMessages(owner_).empty());
  // x = 50 is left of the child, which spans 150 to 190, so the row itself gets this click.
  Click(50, 20);
  EXPECT_EQ(DrainListMessages(owner_), (std::vector<UINT>{WM_CXLIST_CLICK}));
}

TEST_F(ListItemTest, ADroppedChildMovesInsteadOfBeingListedTwice) {
  CxAncestor* first = AddChildAt(CxRect(0, 0, 50, 40));
  CxAncestor* second = AddChildAt(CxRect(50, 0, 100, 40));
  CxAncestor* third = AddChildAt(CxRect(100, 0, 150, 40));
  // x = 10 lies in first (0 to 50), so third goes in before it: third, first, second.
  item_->DropChild(third, item_.get(), 10, 20);
  ASSERT_EQ(item_->GetChildCount(), 3);
  EXPECT_EQ(item_->GetChild(0), third);
  EXPECT_EQ(item_->GetChild(1), first);
  // x = 180 is past the children, which were placed up to 150, so third goes to the end: first,
  // second, third.
  item_->DropChild(third, item_.get(), 180, 20);
  ASSERT_EQ(item_->GetChildCount(), 3) << "dropped on the item itself: moved to the end";
  EXPECT_EQ(item_->GetChild(2), third);
  // Had this drop been accepted, second would have left index 1 for the place at x = 10.
  item_->DropChild(second, &parent_, 10, 20);
  EXPECT_EQ(item_->GetChild(1), second) << "from another container: nothing here";
  // Adding a child that is already listed must not list it again.
  item_->AddChild(first, true);
  EXPECT_EQ(item_->GetChildCount(), 3);
}

TEST_F(ListItemTest, AControlDragOfOursMovesTheChildAndAnythingElseIsLeftUntouched) {
  CxAncestor* first = AddChildAt(CxRect(0, 0, 50, 40));
  AddChildAt(CxRect(50, 0, 100, 40));
  CxAncestor* third = AddChildAt(CxRect(100, 0, 150, 40));
  {
    // The drag object must be alive during the drop: the row accepts the control only while its
    // drag is running.
    CComObjectStack2<CxDragDropSource> data;
    CxChildDrag drag(data.DataObject(), owner_, third, item_.get());
    ASSERT_TRUE(drag.Ready());
    EXPECT_FALSE(item_->DealDropDrag(data.DataObject(), 0, 10, 20)) << "the window goes on";
    ASSERT_EQ(item_->GetChildCount(), 3);
    EXPECT_EQ(item_->GetChild(0), third) << "dropped before the child under the point";
    EXPECT_EQ(item_->GetChild(1), first);
  }
  // Addresses that no drag of ours keeps live: a stale one would crash if it were followed.
  alignas(CxButton) static unsigned char notAControl[sizeof(CxButton)];
  // Static storage starts zeroed and no constructor runs on it, so a virtual call through this
  // pointer would have no function table to use.
  CxAncestor* stale = reinterpret_cast<CxAncestor*>(notAControl);
  // The drag on this data ends at its closing brace below, while first itself is still a live
  // child of the row. Only the end of the drag can be the reason for refusing it.
  CComObjectStack2<CxDragDropSource> ended;
  { CxChildDrag drag(ended.DataObject(), owner_, first, item_.get()); }
  struct Case {
    const char* name;
    IDataObject* data;
  };
  CComObjectStack2<CxDragDropSource> staleData, otherContainer, empty;
  // Names the row as container, so the refusal has to come from the control not being live.
  PutControlDrag(staleData.DataObject(), stale, item_.get());
  // Stays alive through the loop and drags a real child, so the container is the only thing that
  // does not fit.
  CxChildDrag elsewhere(otherContainer.DataObject(), owner_, third, &parent_);
  const Case cases[] = {
      {"the drag has ended", ended.DataObject()},
      {"not a live control", staleData.DataObject()},
      {"from another container", otherContainer.DataObject()},
      {"no control drag in the data", empty.DataObject()},
      {"no data", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // x = 180 is past the children, so a drop taken by mistake would move first or third to the
    // end and change the order checked below.
    EXPECT_FALSE(item_->DealDropDrag(c.data, 0, 180, 20));
    ASSERT_EQ(item_->GetChildCount(), 3);
    EXPECT_EQ(item_->GetChild(0), third);
    EXPECT_EQ(item_->GetChild(1), first);
  }
}

// A live control drag from this row may name only a control of the row: one of its children
// (moved) or one taken out of it for the drag (it comes back). The row itself, the list above it
// or another row of the list stay where they are.
TEST_F(ListItemTest, AControlDragTakesOnlyAControlOfTheRow) {
  CxAncestor* first = AddChildAt(CxRect(0, 0, 50, 40));
  CxAncestor* second = AddChildAt(CxRect(50, 0, 100, 40));
  CxListItem otherRow;
  otherRow.SetParent(&parent_);
  otherRow.SetOwnerWindow(owner_, &f_.core);
  // Ends up without a parent, though it was the row's child before. The last case puts it back
  // into the row, so the test does not delete it.
  auto* takenOut = new CxButton();
  item_->AddChild(takenOut, true);
  item_->RemoveChild(takenOut);
  struct Case {
    const char* name;
    CxAncestor* dragged;
    std::vector<CxAncestor*> children;  // afterwards
  };
  // The cases run in order on the same row, so each list starts from the one before: dropping
  // first at the end gives second, first, and takenOut then follows them.
  const Case cases[] = {
      {"the row itself", item_.get(), {first, second}},
      {"the list above the row", &parent_, {first, second}},
      {"another row of the list", &otherRow, {first, second}},
      {"a child", first, {second, first}},
      {"a control taken out of the row", takenOut, {second, first, takenOut}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read before the drop, to show afterwards that a refused control was not given another
    // parent.
    CxAncestor* parentBefore = c.dragged->GetParent();
    CComObjectStack2<CxDragDropSource> data;
    CxChildDrag drag(data.DataObject(), owner_, c.dragged, item_.get());
    ASSERT_TRUE(drag.Ready());
    EXPECT_FALSE(item_->DealDropDrag(data.DataObject(), 0, 180, 20));
    std::vector<CxAncestor*> children;
    for (int i = 0; i < item_->GetChildCount(); ++i) children.push_back(item_->GetChild(i));
    EXPECT_EQ(children, c.children);
    if (std::find(c.children.begin(), c.children.end(), c.dragged) == c.children.end()) {
      EXPECT_EQ(c.dragged->GetParent(), parentBefore) << "it keeps its one owner";
    }
  }
  // Unlinks the local row from the list before it is destroyed at the end of the test.
  otherRow.SetParent(nullptr);
}

TEST_F(ListItemTest, RemovedChildLeavesAliveAndDeletedChildrenGoLater) {
  CxAncestor* kept = AddChildAt(CxRect(0, 0, 50, 40));
  AddChildAt(CxRect(50, 0, 100, 40));
  item_->RemoveChild(kept);
  EXPECT_EQ(item_->GetChildCount(), 1);
  EXPECT_EQ(kept->GetParent(), nullptr);
  EXPECT_EQ(kept->GetOwnerHwnd(), nullptr);
  // After RemoveChild the child belongs to the test.
  delete kept;
  item_->DeleteAllChildren();
  // Checks only that the list is empty at once, not when the child is freed.
  EXPECT_EQ(item_->GetChildCount(), 0);
}

TEST_F(ListItemTest, ContentHeightFollowsTextAndChildrenForContentLayouts) {
  EXPECT_EQ(item_->CalcContentHeight(CxRect(0, 0, 200, 1000)), 40) << "kind 1: its height";
  // From here on the row is measured by its content instead of its own height of 40.
  item_->ModifyFlags(2, 2);
  CxAncestor* child = AddChildAt(CxRect(0, 0, 30, 30));
  const CxRect pos(0, 60, 30, 90);
  child->SetPos(&pos, false);
  // The result is the child's bottom edge, 90, not its height of 30.
  EXPECT_EQ(item_->CalcContentHeight(CxRect(0, 0, 200, 1000)), 90);
  CxRect measured;
  const CxRect available(0, 0, 200, 1000);
  item_->CalcAutoSize(&available, &measured, false);
  EXPECT_EQ(measured.Height(), 90);
}

// The first press of a double click went to a child that took it: the second press, landing
// on the item itself, is no double click of the item.
TEST_F(ListItemTest, ADoubleClickWhoseFirstPressAChildTookPostsNoDoubleClick) {
  CxAncestor* child = AddChildAt(CxRect(10, 5, 60, 35));
  // The listener does nothing, but having one is what makes the child take the click.
  child->ConnectClick([] {});
  int handled = 1;
  item_->OnMessage(WM_MOUSEMOVE, 0, At(30, 20), &handled);
  item_->OnMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(30, 20), &handled);
  item_->OnMessage(WM_LBUTTONUP, 0, At(30, 20), &handled);
  // Throws away whatever the first click posted, so the count below is about the second press
  // alone.
  DrainListMessages(owner_);
  item_->OnMessage(WM_MOUSEMOVE, 0, At(150, 20), &handled);
  // x = 150 is outside the child, which spans 10 to 60, so this press reaches the row.
  item_->OnMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(150, 20), &handled);
  const std::vector<UINT> posted = DrainListMessages(owner_);
  EXPECT_EQ(std::count(posted.begin(), posted.end(), WM_CXLIST_DBLCLK), 0);
}

// A content layout measures its text with the item's own text format: a single-line format
// keeps six lines of text one line high.
TEST_F(ListItemTest, AutoSizeMeasuresTheTextWithTheItemsFormat) {
  item_->ModifyFlags(2, 2);
  item_->SetText(L"one\ntwo\nthree\nfour\nfive\nsix", true);
  const CxRect available(0, 0, 200, 1000);
  CxRect measured;
  item_->SetTextFormat(0);
  item_->CalcAutoSize(&available, &measured, false);
  // Only the format changes between the two measurements, and comparing them with each other keeps
  // the test independent of the font's line height.
  const int sixLines = measured.Height();
  item_->SetTextFormat(0x20 /*DT_SINGLELINE*/);
  item_->CalcAutoSize(&available, &measured, false);
  EXPECT_LT(measured.Height(), sixLines);
}

}  // namespace
