/*
 * Checks how CxContainer keeps its controls in order and routes window messages to them. Messages
 * enter through Dispatch with packed client coordinates; the container picks a control by position
 * or by the current hover, and RecordingControl shows what arrived. The hover lives in the
 * window's core, which the container and its controls share, so the tests read it from there. The
 * fixture sets the window first, because a container without one takes no controls.
 */
#include "uilib/windows/wnd_container.h"

#include <gtest/gtest.h>

#include "platform/win/win.h"
#include "tests/uilib/windows/recording_control.h"

namespace {

// The container's window without a native window: a core and no handle.
class CoreOnlyWindow : public IWnd {
 public:
  HWND GetHwnd() override { return nullptr; }
  CxWndCore* GetWndCore() override { return &core; }
  CxWndCore core;
};

class Label : public RecordingControl {
 public:
  std::string GetClassName() override { return "Static"; }
};

class Interactive : public RecordingControl {
 public:
  // Lets a test switch the answer while the control stays hovered.
  bool IsInteractive() override { return interactive; }
  bool interactive = true;
};

void Place(CxAncestor* control, int l, int t, int r, int b) {
  const CxRect rect(l, t, r, b, true);
  control->SetRect(&rect, false);
}

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

class WndContainerTest : public ::testing::Test {
 protected:
  void SetUp() override { container.SetWindow(&window); }
  void TearDown() override { container.RemoveAll(); }

  CoreOnlyWindow window;
  CxContainer container;
};

TEST_F(WndContainerTest, AddsOnceAndFrontInsertionWinsHitTests) {
  RecordingControl a, b, c;
  for (auto* control : {&a, &b, &c}) Place(control, 0, 0, 50, 50);
  container.AddControl(&a, false);
  container.AddControl(&a, false);
  EXPECT_EQ(container.GetCount(), 1u);
  container.AddControl(&b, false);
  container.AddControlFirst(&c, false);
  // All three share one rect, so order alone decides: the list is c, a, b, and c is hit although
  // it was added last.
  EXPECT_EQ(container.ControlAt(POINT{10, 10}, true, true), &c);
  EXPECT_EQ(container.FindControlAt(POINT{10, 10}), &c);
}

TEST_F(WndContainerTest, TheEarlierOfTwoOverlappingControlsTakesTheClick) {
  RecordingControl first, second;
  Place(&first, 0, 0, 60, 60);
  Place(&second, 30, 30, 90, 90);
  container.AddControl(&first, false);
  container.AddControl(&second, false);
  // The point (40, 40) lies in both rects, 0 to 60 and 30 to 90. The button press also sets the
  // hover, with no mouse move before it.
  container.Dispatch(WM_LBUTTONDOWN, MK_LBUTTON, At(40, 40));
  EXPECT_EQ(first.messages, (std::vector<UINT>{WM_LBUTTONDOWN}));
  EXPECT_TRUE(second.messages.empty());
  EXPECT_EQ(window.core.GetHover(), &first);
}

TEST_F(WndContainerTest, ADisabledControlGetsNoMouseAndIsNotHovered) {
  RecordingControl disabled;
  Place(&disabled, 0, 0, 50, 50);
  container.AddControl(&disabled, false);
  disabled.SetEnable(false);
  // True means that no control handled the message, here because the only one under the point is
  // disabled.
  EXPECT_TRUE(container.Dispatch(WM_MOUSEMOVE, 0, At(10, 10)));
  EXPECT_TRUE(disabled.messages.empty());
  EXPECT_EQ(window.core.GetHover(), nullptr);
}

TEST_F(WndContainerTest, TheWheelReachesTheHoverOnlyWhileItIsEnabled) {
  RecordingControl control;
  Place(&control, 0, 0, 50, 50);
  container.AddControl(&control, false);
  container.Dispatch(WM_MOUSEMOVE, 0, At(5, 5));
  ASSERT_EQ(window.core.GetHover(), &control);
  // The move that set the hover was recorded too; clearing it leaves just the wheel message to
  // compare.
  control.messages.clear();
  container.Dispatch(WM_MOUSEWHEEL, 0, At(5, 5));
  EXPECT_EQ(control.messages, (std::vector<UINT>{WM_MOUSEWHEEL}));
  // Disabling happens after the hover was set, so what follows shows that the wheel checks the
  // enabled state at dispatch time.
  control.SetEnable(false);
  control.messages.clear();
  EXPECT_TRUE(container.Dispatch(WM_MOUSEWHEEL, 0, At(5, 5)));
  EXPECT_TRUE(control.messages.empty());
}

TEST_F(WndContainerTest, TimerReachesOnlyAnInteractiveVisibleHover) {
  Interactive control;
  Place(&control, 0, 0, 50, 50);
  container.AddControl(&control, false);
  // A timer message carries no position, so its target is the hover, and without one it counts as
  // unhandled.
  EXPECT_TRUE(container.Dispatch(WM_TIMER, 7, 0));  // no hover yet
  container.Dispatch(WM_MOUSEMOVE, 0, At(5, 5));
  control.messages.clear();
  container.Dispatch(WM_TIMER, 7, 0);
  EXPECT_EQ(control.messages, (std::vector<UINT>{WM_TIMER}));
  control.interactive = false;
  control.messages.clear();
  container.Dispatch(WM_TIMER, 7, 0);
  EXPECT_TRUE(control.messages.empty());
}

TEST_F(WndContainerTest, HandledAnswerComesFromTheControl) {
  RecordingControl control;
  Place(&control, 0, 0, 50, 50);
  container.AddControl(&control, false);
  control.answer = 1;
  // The return value is the reverse of the control's: its answer 1 makes Dispatch return false,
  // while (80, 80) hits no control and gives true.
  EXPECT_FALSE(container.Dispatch(WM_LBUTTONUP, 0, At(5, 5)));
  EXPECT_TRUE(container.Dispatch(WM_LBUTTONUP, 0, At(80, 80)));
}

TEST_F(WndContainerTest, LabelsDoNotCountAsControlsUnderThePoint) {
  Label label;
  RecordingControl button;
  Place(&label, 0, 0, 50, 50);
  Place(&button, 100, 0, 150, 50);
  container.AddControl(&label, false);
  container.AddControl(&button, false);
  // The label does cover (10, 10), but its class name "Static" keeps it from counting.
  EXPECT_FALSE(container.HasControlAt(10, 10));
  EXPECT_TRUE(container.HasControlAt(110, 10));
  button.SetVisible(false);
  EXPECT_FALSE(container.HasControlAt(110, 10));
}

TEST_F(WndContainerTest, FindsByNameAndRemoveAllDetaches) {
  RecordingControl a, b;
  a.SetName(L"first");
  b.SetName(L"second");
  container.AddControl(&a, false);
  container.AddControl(&b, false);
  EXPECT_EQ(container.FindByName(L"second", false), &b);
  EXPECT_EQ(container.FindByName(L"none", true), nullptr);
  EXPECT_EQ(a.GetWndCore(), &window.core);
  container.RemoveAll();
  EXPECT_EQ(container.GetCount(), 0u);
  // Removal also clears the core that AddControl gave the control, so the control no longer points
  // at this window.
  EXPECT_EQ(a.GetWndCore(), nullptr);
}

TEST_F(WndContainerTest, NothingIsAddedBeforeTheWindowIsSet) {
  CxContainer bare;
  RecordingControl control;
  bare.AddControl(&control, false);
  // A null control is accepted without a crash and adds nothing.
  bare.AddControl(nullptr, false);
  EXPECT_EQ(bare.GetCount(), 0u);
}

}  // namespace
