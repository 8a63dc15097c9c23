#include <gtest/gtest.h>

#include <chrono>

#include "platform/com/do_drag_drop.h"
#include "tests/support/slow_drag.h"
#include "tests/support/xtest_input.h"
#include "uilib/controls/child_drag.h"
#include "uilib/controls/list_item.h"
#include "uilib/dragdrop/drag_drop_source.h"
#include "uilib/dragdrop/drop_target.h"
#include "uilib/windows/core_ui.h"

using namespace std::chrono_literals;

namespace {

POINT OnScreen(HWND hwnd, int x, int y) {
  POINT point{x, y};
  ClientToScreen(hwnd, &point);
  return point;
}

void Place(CxAncestor* control, int l, int t, int r, int b) {
  const CxRect pos(l, t, r, b, true);
  control->SetPos(&pos, false);
}

// A child taken out of a row and dragged with the real pointer onto the row's bare area in
// another window of this process comes back at the row's end.
TEST(ListItemDrop, AChildDraggedWithinThisProcessLandsOnTheRow) {
  if (!test_input::Available()) GTEST_SKIP() << "no XTest";
  CxListItem item;
  auto* first = new CxButton();
  auto* second = new CxButton();
  item.AddChild(first, true);
  item.AddChild(second, true);
  Place(first, 0, 0, 40, 40);
  Place(second, 40, 0, 80, 40);
  Place(&item, 20, 20, 180, 130);
  CxCoreUi source, target;
  target.SetAcceptDrops(true);
  target.AcceptDropFormat(kControlDragFormat);
  target.AddControl(&item, false);
  ASSERT_NE(
      source.Create(nullptr, RECT{100, 100, 300, 250}, L"drag-from", WS_POPUP | WS_VISIBLE, 0),
      nullptr);
  HWND window =
      target.Create(nullptr, RECT{500, 100, 700, 250}, L"drag-to", WS_POPUP | WS_VISIBLE, 0);
  ASSERT_NE(window, nullptr);
  PumpFor(200ms);
  target.LayoutControls();

  // The side that starts the drag takes the child out first.
  item.RemoveChild(first);
  ASSERT_EQ(item.GetChildCount(), 1);
  CComObjectStack2<CxDragDropSource> data;
  HRESULT hr;
  {
    CxChildDrag drag(data.DataObject(), window, first, &item);
    ASSERT_TRUE(drag.Ready());
    const POINT from = OnScreen(source.m_hWnd, 100, 75);
    const POINT to = OnScreen(window, 160, 110);
    test_input::MoveTo(from.x, from.y);
    PumpFor(100ms);
    test_input::Press(1);
    PumpFor(200ms);
    DWORD effect = 0xFF;
    SlowDrag slow(from.x, from.y, to.x, to.y, /*press=*/false);
    hr = DoDragDrop(data.DataObject(), static_cast<IDropSource*>(&data),
                    DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
    PumpUntil([&] { return slow.done(); });
  }
  PumpFor(200ms);
  // The row takes the child and lets the window go on; the window takes nothing itself.
  EXPECT_EQ(hr, DRAGDROP_S_CANCEL);
  ASSERT_EQ(item.GetChildCount(), 2);
  EXPECT_EQ(item.GetChild(0), second);
  EXPECT_EQ(item.GetChild(1), first);
  target.RemoveAll();
  DestroyWindow(window);
  DestroyWindow(source.m_hWnd);
  PumpFor(80ms);
}

}  // namespace
