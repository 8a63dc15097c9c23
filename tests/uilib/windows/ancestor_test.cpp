/*
 * Exercises the base control on its own and together with a window core, a parent, the signal bus,
 * timers and deferred deletion. Most tests place controls in a fixture window that records repaint
 * requests, drive them through setters or messages, and then compare state, recorded signals and
 * the core's focus and hover pointers. The focus control is shared by all cores, while hover
 * belongs to one core. Much of the code checks the end of a control's life: after hiding,
 * detaching or deleting it, nothing may still point to it. Some tests use real windows and need a
 * display.
 */
#include "uilib/windows/ancestor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/uilib/windows/control_fixtures.h"
#include "uilib/base/control_timer.h"
#include "uilib/base/delay_delete.h"
#include "uilib/base/dpi.h"
#include "uilib/base/process_state.h"
#include "uilib/windows/control_text.h"

namespace {

using ctrltest::CoreFixture;
using ctrltest::FakeOwner;
using ctrltest::SignalLog;

class AncestorTest : public ::testing::Test {
 protected:
  void SetUp() override { uitest::BecomeUiThread(); }
  void TearDown() override {
    // Runs the message loop until the bus has nothing pending and this global timer is free, so
    // that work left over from one test does not run during the next.
    uitest::PumpUntil([] { return BusRegistry().Pending().empty() && IsGlobalTimerFree(-6, 0); });
  }

  // A control shown in the fixture's window at rect.
  void Place(CxAncestor& control, CxRect rect) {
    // The owner handle is a fake, but the core is real: focus, hover and repaint requests go
    // through it, so a control without it behaves as not shown.
    control.SetOwnerWindow(FakeOwner(), &f_.core);
    control.SetRect(&rect, false);
  }
  // child shown at childRect inside a parent shown at (0, 0, 100, 100).
  void PlaceInParent(CxAncestor& parent, CxAncestor& child, CxRect childRect) {
    Place(parent, CxRect(0, 0, 100, 100));
    Place(child, childRect);
    // The parent is linked last, after both controls have their window and rectangle.
    child.SetParent(&parent);
  }
  // The log records the pair's signals as "parent/..." and "child/...".
  static void WatchParentAndChild(SignalLog& log, CxAncestor& parent, CxAncestor& child) {
    log.Watch(&parent, "parent");
    log.Watch(&child, "child");
  }

  // A member of the fixture, so it outlives the controls that the tests create as locals and that
  // point to its core.
  CoreFixture f_;
};

// A control that counts what reaches its handlers.
class CountingControl : public CxAncestor {
 public:
  // Writes the flag without checking the pointer, as a handler may. The return values 7 here and 3
  // in OnTimer are arbitrary but different, which shows whose answer came back.
  int OnLButtonDown(WPARAM, LPARAM, int* handled) override {
    ++presses;
    *handled = 0;
    return 7;
  }
  int OnTimer(WPARAM, LPARAM, int*) override {
    ++timers;
    return 3;
  }
  void OnChildSetFocus(CxAncestor* child) override { focusedChildren.push_back(child); }
  void OnChildKillFocus(CxAncestor* child) override { blurredChildren.push_back(child); }

  int presses = 0;
  int timers = 0;
  std::vector<CxAncestor*> focusedChildren;
  std::vector<CxAncestor*> blurredChildren;
};

// Pins the starting values that other code relies on: visible and interactive, but not focusable,
// with transparent colours and no owner.
TEST_F(AncestorTest, NewControlHasTheDocumentedDefaults) {
  CxAncestor control;
  EXPECT_EQ(control.GetClassName(), "Ancestor");
  EXPECT_EQ(control.GetFlags(), 1u);
  EXPECT_EQ(control.GetState(), kStateNormal);
  EXPECT_EQ(control.GetImageMode(), 4);
  for (int state = 0; state < 4; ++state) EXPECT_EQ(control.GetBkColor(state), 0u);
  EXPECT_EQ(control.GetSelectedBkColor(), 0u);
  EXPECT_EQ(control.GetBorderColor(), 0u);
  EXPECT_TRUE(control.GetName().empty());
  EXPECT_TRUE(control.GetToolTip().empty());
  // A negative lfHeight gives the height of the characters and not of the line cell, here 9 points
  // converted to pixels.
  EXPECT_EQ(control.GetFont()->lfHeight, -PointsToPixelsAbs(9));
  EXPECT_TRUE(control.IsInteractive());
  EXPECT_FALSE(control.IsFocusable());
  EXPECT_EQ(control.GetOwnerHwnd(), nullptr);
  EXPECT_EQ(control.GetWndCore(), nullptr);
  EXPECT_TRUE(control.IsDirectInvalidate());
}

TEST_F(AncestorTest, ModifyFlagsByOperation) {
  struct Case {
    int op;
    uint32_t bits;
    uint32_t expected;
  };
  // Every case starts from the default flags 1. Operation 0 adds bits (1 | 6 = 7), 1 removes them,
  // 2 replaces the whole value, and the last two leave it at 1.
  const std::vector<Case> cases = {{0, 6, 7}, {1, 1, 0}, {2, 0x40, 0x40}, {3, 0xFF, 1}, {-1, 2, 1}};
  for (const Case& c : cases) {
    CxAncestor control;
    control.ModifyFlags(c.bits, c.op);
    EXPECT_EQ(control.GetFlags(), c.expected) << "op " << c.op;
  }
}

TEST_F(AncestorTest, LookupByPointNameAndId) {
  CxAncestor control;
  Place(control, CxRect(10, 10, 50, 30));
  control.SetName(L"Start");
  control.SetId(42);
  // The rectangle includes its left and top edge but not its right and bottom one. So (10, 29)
  // lies inside 10..50 by 10..30, while x = 50 is already outside.
  const POINT inside{10, 29};
  const POINT rightEdge{50, 20};
  EXPECT_EQ(control.HitTest(&inside, false), &control);
  EXPECT_EQ(control.FindAt(&inside), &control);
  EXPECT_EQ(control.HitTest(&rightEdge, false), nullptr);
  EXPECT_EQ(control.FindByName(L"Start", true), &control);
  EXPECT_EQ(control.FindByName(L"start", true), nullptr);
  EXPECT_EQ(control.FindChildByName(L"Start"), &control);
  EXPECT_EQ(control.FindById(42), &control);
  EXPECT_EQ(control.FindById(41), nullptr);
  control.SetVisible(false);
  EXPECT_EQ(control.HitTest(&inside, false), nullptr);

  CxAncestor unnamed;
  // A control without a name does match an empty search name when the second argument is false.
  EXPECT_EQ(unnamed.FindByName(L"", false), &unnamed);
}

TEST_F(AncestorTest, DisabledStateIsSticky) {
  CxAncestor parent;
  CxAncestor control;
  control.SetParent(&parent);
  control.SetEnable(false);
  EXPECT_EQ(control.GetState(), kStateDisabled);
  const int hover = kStateHover;
  // SetState reports success although the disabled state stays. Callers cannot take the return
  // value as proof of a change.
  EXPECT_TRUE(control.SetState(&hover));
  EXPECT_EQ(control.GetState(), kStateDisabled);
  control.ResetState();
  EXPECT_EQ(control.GetState(), kStateDisabled);
  control.SetHover(true);
  EXPECT_EQ(control.GetState(), kStateDisabled);
  control.SetEnable(true);
  EXPECT_EQ(control.GetState(), kStateNormal);
  EXPECT_TRUE(control.IsEnabled());
  // Disabling the parent makes the child count as disabled, but the child's own state is left as
  // it was. Code that needs the effective answer has to ask IsEnabled.
  parent.SetEnable(false);
  EXPECT_FALSE(control.IsEnabled());
  EXPECT_EQ(control.GetState(), kStateNormal);
}

// Entering a child also enters its parent. The signals come in that order, child first.
TEST_F(AncestorTest, HoverEnterWalksUpAndRaisesEnter) {
  CxAncestor parent;
  CxAncestor child;
  PlaceInParent(parent, child, CxRect(10, 10, 40, 40));
  SignalLog log;
  WatchParentAndChild(log, parent, child);

  child.SetHover(true);
  EXPECT_EQ(child.GetState(), kStateHover);
  EXPECT_EQ(parent.GetState(), kStateHover);
  EXPECT_EQ(log.events, (std::vector<std::string>{"child/enter", "parent/enter"}));
  EXPECT_FALSE(f_.window.rects.empty());
}

// A pressed control must not drop back to hover while the button is held, so the enter changes no
// state and raises no signal.
TEST_F(AncestorTest, PressedControlIgnoresHoverEnter) {
  CxAncestor control;
  Place(control, CxRect(0, 0, 10, 10));
  SignalLog log;
  log.Watch(&control, "c");
  const int pressed = kStatePressed;
  control.SetState(&pressed);
  control.SetHover(true);
  EXPECT_EQ(control.GetState(), kStatePressed);
  EXPECT_TRUE(log.events.empty());
}

TEST_F(AncestorTest, LeavingAChildKeepsAHoveredParentInHover) {
  CxAncestor parent;
  CxAncestor child;
  PlaceInParent(parent, child, CxRect(10, 10, 40, 40));
  child.SetHover(true);
  // The core's hover control decides how far a leave travels. The mouse is now over the parent
  // itself, so the leave stops at the child.
  f_.core.SetHover(&parent);
  // The log starts only now, so the enter signals from the setup are not in it.
  SignalLog log;
  WatchParentAndChild(log, parent, child);

  int handled = 1;
  EXPECT_EQ(child.OnMessage(WM_MOUSELEAVE, 0, 0, &handled), 0);
  EXPECT_EQ(child.GetState(), kStateNormal);
  EXPECT_EQ(parent.GetState(), kStateHover);
  EXPECT_EQ(log.events, (std::vector<std::string>{"child/leave"}));
}

// The counterpart of the test above: the core does not name the parent as its hover control, so
// the leave goes on up and resets the parent as well.
TEST_F(AncestorTest, LeavingAChildLeavesAParentThatIsNotTheHoverControl) {
  CxAncestor parent;
  CxAncestor child;
  PlaceInParent(parent, child, CxRect(10, 10, 40, 40));
  child.SetHover(true);
  SignalLog log;
  WatchParentAndChild(log, parent, child);

  int handled = 1;
  child.OnMouseLeave(0, 0, &handled);
  EXPECT_EQ(child.GetState(), kStateNormal);
  EXPECT_EQ(parent.GetState(), kStateNormal);
  EXPECT_EQ(log.events, (std::vector<std::string>{"child/leave", "parent/leave"}));
}

TEST_F(AncestorTest, MessagesNeedAShownControlExceptTimerAndDestroy) {
  CountingControl control;
  // The control has no window yet, so the press is dropped before it reaches the handler. The
  // timer message below gets through all the same.
  EXPECT_EQ(control.OnMessage(WM_LBUTTONDOWN, 0, 0, nullptr), 0);
  EXPECT_EQ(control.presses, 0);
  EXPECT_EQ(control.OnMessage(WM_TIMER, 5, 10, nullptr), 3);
  EXPECT_EQ(control.timers, 1);

  Place(control, CxRect(0, 0, 10, 10));
  int handled = 1;
  EXPECT_EQ(control.OnMessage(WM_LBUTTONDOWN, 0, 0, &handled), 7);
  EXPECT_EQ(handled, 0);
  // A caller without a flag still reaches handlers that write one.
  EXPECT_EQ(control.OnMessage(WM_LBUTTONDOWN, 0, 0, nullptr), 7);
  EXPECT_EQ(control.OnMessage(0x1234, 0, 0, &handled), 0);
  control.SetVisible(false);
  EXPECT_EQ(control.OnMessage(WM_LBUTTONDOWN, 0, 0, &handled), 0);
  // Only the two presses sent while the control was shown have been counted.
  EXPECT_EQ(control.presses, 2);
}

// Follows the focus from one child to the next. The core drops the old control before the new one
// is focused, and the parent hears of each gain and loss.
TEST_F(AncestorTest, FocusGoesThroughTheCoreAndTellsTheParent) {
  CountingControl parent;
  CxAncestor first;
  CxAncestor second;
  for (CxAncestor* c : {&first, &second}) {
    Place(*c, CxRect(0, 0, 10, 10));
    c->SetParent(&parent);
  }
  // This must leave the parent's lists empty too. The comparison further down would otherwise show
  // an extra entry.
  first.SetFocus();  // not focusable: the owner window gets the focus, nothing else
  EXPECT_FALSE(first.IsFocused());
  EXPECT_EQ(CxWndCore::GetFocusControl(), nullptr);

  first.SetFocusable(true);
  second.SetFocusable(true);
  first.SetFocus();
  EXPECT_TRUE(first.IsFocused());
  EXPECT_EQ(CxWndCore::GetFocusControl(), &first);
  second.SetFocus();
  EXPECT_FALSE(first.IsFocused());
  EXPECT_TRUE(second.IsFocused());
  EXPECT_EQ(CxWndCore::GetFocusControl(), &second);
  EXPECT_EQ(parent.focusedChildren, (std::vector<CxAncestor*>{&first, &second}));
  EXPECT_EQ(parent.blurredChildren, (std::vector<CxAncestor*>{&first}));

  EXPECT_FALSE(second.KillFocus());
  EXPECT_EQ(CxWndCore::GetFocusControl(), nullptr);

  // The flag alone never makes a control the core's focus control.
  second.SetFocusFlag(true);
  EXPECT_TRUE(second.IsFocused());
  EXPECT_EQ(CxWndCore::GetFocusControl(), nullptr);
  second.SetFocusFlag(false);
}

// Uses real windows, because it is the system focus that moves. The flag form pulls the focus back
// only from inside the owner window, while SetFocus fetches it from another window as well.
TEST_F(AncestorTest, FocusRequestsMoveTheSystemFocusToTheOwnerWindow) {
  ctrltest::NeedDisplay();
  HWND owner = ctrltest::ShowPlainWindow(WS_POPUP, nullptr, 10, 10);
  ASSERT_NE(owner, nullptr);
  HWND child = ctrltest::ShowPlainWindow(WS_CHILD | WS_VISIBLE, owner, 0, 0);
  HWND other = ctrltest::ShowPlainWindow(WS_POPUP, nullptr, 300, 10);
  ASSERT_NE(child, nullptr);
  ASSERT_NE(other, nullptr);
  CxAncestor control;  // not focusable
  control.SetOwnerWindow(owner, &f_.core);

  ::SetFocus(child);
  ASSERT_EQ(::GetFocus(), child);
  control.SetFocusFlag(true);  // out of the owner's child, though the flag stays clear
  EXPECT_EQ(::GetFocus(), owner);
  EXPECT_FALSE(control.IsFocused());

  ::SetFocus(other);
  ASSERT_EQ(::GetFocus(), other);
  control.SetFocusFlag(false);  // the flag form leaves a focus outside the owner alone
  EXPECT_EQ(::GetFocus(), other);
  control.SetFocus();  // a control that cannot take the focus still brings it to its window
  EXPECT_EQ(::GetFocus(), owner);
  EXPECT_EQ(CxWndCore::GetFocusControl(), nullptr);

  // The control gives up the owner before the windows are destroyed, and the child window goes
  // before its owner.
  control.SetOwnerWindow(nullptr, nullptr);
  for (HWND hwnd : {child, other, owner}) DestroyWindow(hwnd);
}

TEST_F(AncestorTest, TheTextEngineReadsTheWindowCore) {
  ctrltest::NeedDisplay();
  HWND window = ctrltest::ShowPlainWindow(WS_POPUP, nullptr, 100, 120);
  ASSERT_NE(window, nullptr);
  ctrltest::RecordingWindow host(window);
  CxWndCore core;
  core.SetWndInterface(&host);
  ITextWindow* text = &core;
  EXPECT_FALSE(text->IsLayered());
  core.SetLayeredFlag(true);
  EXPECT_TRUE(text->IsLayered());
  POINT screen{};
  ASSERT_TRUE(::GetCursorPos(&screen));
  // The core turns screen into client coordinates by taking off the window's origin: with the
  // window at (100, 120), a cursor at (150, 200) is reported as (50, 80).
  const POINT client = text->GetCursorPos();
  EXPECT_EQ(client.x, screen.x - 100);
  EXPECT_EQ(client.y, screen.y - 120);
  DestroyWindow(window);
}

TEST_F(AncestorTest, HidingAFocusedHoveredControlClearsTheCoreReferences) {
  CxAncestor parent;
  CxAncestor child;
  PlaceInParent(parent, child, CxRect(0, 0, 10, 10));
  child.SetFocusable(true);
  child.SetFocus();
  f_.core.SetHover(&child);
  child.SetHover(true);

  // Hiding must undo everything set up above in one go: the focus flag, the core's focus and hover
  // pointers, and the hover state. A stale pointer would send later input to a control that is not
  // shown.
  child.SetVisible(false);
  EXPECT_FALSE(child.IsFocused());
  EXPECT_EQ(CxWndCore::GetFocusControl(), nullptr);
  EXPECT_EQ(f_.core.GetHover(), nullptr);
  EXPECT_EQ(child.GetState(), kStateNormal);
}

TEST_F(AncestorTest, ShowingAControlMarksLayoutAndRepaintsTheParent) {
  CxAncestor parent;
  CxAncestor child;
  PlaceInParent(parent, child, CxRect(5, 5, 20, 20));
  child.SetVisible(false);
  // The layout run, the pending flag and the recorded rectangles are reset after the hiding, so
  // the checks below see only what showing the child does.
  parent.CalcLayout(CxRect(0, 0, 100, 100));
  f_.core.SetLayoutPending(false);
  f_.window.rects.clear();

  child.SetVisible(true);
  EXPECT_TRUE(child.NeedLayout());
  EXPECT_TRUE(parent.NeedLayout());
  ASSERT_FALSE(f_.window.rects.empty());
  EXPECT_EQ(f_.window.rects.back().right, 100);  // the parent's rect

  // A control without a parent marks its window's layout instead.
  CxAncestor top;
  Place(top, CxRect(0, 0, 10, 10));
  top.SetVisible(false);
  top.SetVisible(true);
  EXPECT_TRUE(f_.core.IsLayoutPending());
  EXPECT_GE(f_.window.whole, 1);
}

// Deletes a control that is still focused, hovered and connected to the bus. The destructor has to
// clear all three, as nobody called Detach.
TEST_F(AncestorTest, DeletingWithoutDetachLeavesNoReferences) {
  auto control = std::make_unique<CxAncestor>();
  Place(*control, CxRect(0, 0, 10, 10));
  control->SetFocusable(true);
  control->SetFocus();
  f_.core.SetHover(control.get());
  control->ConnectNoArg("id/mouse/leave/s", [] {});
  // Kept only as a key to look up in the registry. It is not dereferenced after the control is
  // gone.
  CxAncestor* raw = control.get();
  control.reset();
  EXPECT_EQ(CxWndCore::GetFocusControl(), nullptr);
  EXPECT_EQ(f_.core.GetHover(), nullptr);
  EXPECT_EQ(BusRegistry().Owners().count(raw), 0u);
}

// The control is destroyed while it is hovered, and its leave handler must not run, since it would
// be handed a half-destroyed control. The counter stands outside the block so that it outlives the
// control.
TEST_F(AncestorTest, DestroyingTheHoverControlOfAModalWindowCallsNoHandler) {
  int leaves = 0;
  {
    CxAncestor control;
    Place(control, CxRect(0, 0, 10, 10));
    control.SetHover(true);
    f_.core.SetHover(&control);
    control.ConnectNoArg("id/mouse/leave/s", [&] { ++leaves; });
  }
  EXPECT_EQ(leaves, 0);
  EXPECT_EQ(f_.core.GetHover(), nullptr);
}

TEST_F(AncestorTest, DeletingAControlDropsItsMessageFilter) {
  struct Filter : CxIMessageFilter {
    LRESULT FilterMessage(UINT, WPARAM, LPARAM, int*) override {
      ++runs;
      return 0;
    }
    int runs = 0;
  } filter;
  auto control = std::make_unique<CxAncestor>();
  Place(*control, CxRect(0, 0, 10, 10));
  // The filter is registered under the control and dropped with it. The filter object itself lives
  // on the stack and is not owned by the core.
  f_.core.AddMessageFilter(control.get(), &filter);
  int handled = 0;
  f_.core.RunMessageFilters(WM_KEYDOWN, 0, 0, &handled);
  EXPECT_EQ(filter.runs, 1);
  control.reset();
  f_.core.RunMessageFilters(WM_KEYDOWN, 0, 0, &handled);
  // The second run finds no filter, so the count stays at 1.
  EXPECT_EQ(filter.runs, 1);
}

TEST_F(AncestorTest, DetachCutsEveryLink) {
  struct Sink : ICtrlNotifySink {
    int OnCtrlNotify(CxAncestor*, const StNotifyRecord&) override { return 9; }
  } sink;
  CxAncestor parent;
  CxAncestor control;
  Place(control, CxRect(0, 0, 10, 10));
  control.SetParent(&parent);
  control.SetNotifySink(&sink);
  // The sink's answer comes back as the result. Without a sink, as after Detach below, the result
  // is 0.
  EXPECT_EQ(control.SendNotify(1, 2, 3), 9);
  control.ConnectClick([] {});
  control.Detach();
  EXPECT_EQ(control.GetOwnerHwnd(), nullptr);
  EXPECT_EQ(control.GetWndCore(), nullptr);
  EXPECT_EQ(control.GetParent(), nullptr);
  EXPECT_FALSE(control.HasNotifySink());
  EXPECT_EQ(control.SendNotify(1, 2, 3), 0);
  EXPECT_FALSE(BusIsConnected(&control, "id/lbutton/up/s"));
}

// WM_DESTROY resets more than the links: the id returns to 0 and the state images are released,
// although the control object lives on.
TEST_F(AncestorTest, DestroyResetsIdAndOwner) {
  CxAncestor control;
  Place(control, CxRect(0, 0, 10, 10));
  control.SetId(5);
  control.SetBkImages(111, L"PNG", -1, L"", -1, L"", -1, L"");
  ASSERT_NE(control.GetStateImage(kStateNormal), nullptr);
  int handled = 1;
  control.OnMessage(WM_DESTROY, 0, 0, &handled);
  EXPECT_EQ(control.GetId(), 0);
  EXPECT_EQ(control.GetOwnerHwnd(), nullptr);
  EXPECT_EQ(control.GetStateImage(kStateNormal), nullptr);
}

TEST_F(AncestorTest, SignalHandlersGetTheControlOrNothing) {
  CxAncestor control;
  Place(control, CxRect(0, 0, 10, 10));
  CxAncestor* received = nullptr;
  int plain = 0;
  // A handler may take the control or nothing, and both kinds are connected here. BusEmit returns
  // true when a handler was connected, and false once it has been disconnected.
  control.Connect("id/lbutton/up/s", [&](CxAncestor* c) { received = c; });
  control.ConnectLButtonDown([&] { ++plain; });
  EXPECT_TRUE(BusEmit(&control, "id/lbutton/up/s", &control));
  EXPECT_TRUE(BusEmit(&control, "id/lbutton/down/s"));
  EXPECT_EQ(received, &control);
  EXPECT_EQ(plain, 1);
  control.Disconnect("id/lbutton/up/s");
  EXPECT_FALSE(BusEmit(&control, "id/lbutton/up/s", &control));
}

// The request climbs past ancestors that are already marked. The parent is pending, so the mark
// lands on the grandparent.
TEST_F(AncestorTest, RequestLayoutMarksTheFirstAncestorNotYetPending) {
  CxAncestor grand;
  CxAncestor parent;
  CxAncestor child;
  for (CxAncestor* c : {&grand, &parent, &child}) Place(*c, CxRect(0, 0, 10, 10));
  parent.SetParent(&grand);
  child.SetParent(&parent);
  f_.core.SetLayoutPending(false);
  // Placing the controls may have marked them, so all three are cleared first and then only the
  // parent is set.
  for (CxAncestor* c : {&grand, &parent, &child}) c->SetNeedLayout(false, true);
  parent.SetNeedLayout(true, true);

  child.RequestLayout();
  EXPECT_TRUE(child.NeedLayout());
  EXPECT_TRUE(grand.NeedLayout());

  // Every ancestor pending already: the whole window repaints.
  const int before = f_.window.whole;
  // Only the child is cleared again. Parent and grandparent are both still pending from the first
  // request, so the climb finds nobody left to mark.
  child.SetNeedLayout(false, true);
  child.RequestLayout();
  EXPECT_EQ(f_.window.whole, before + 1);
}

// A disabled control shows no tip, unless its text is the word "ignore" in any mixture of cases.
// An empty text never shows one here.
TEST_F(AncestorTest, ToolTipAnswer) {
  struct Case {
    std::wstring text;
    bool enabled;
    bool expected;
  };
  const std::vector<Case> cases = {
      {L"", true, false},      {L"Hint", true, true},    {L"Hint", false, false},
      {L"IgNore", true, true}, {L"IgNore", false, true}, {L"ignore", true, true},
  };
  for (const Case& c : cases) {
    CxAncestor control;
    control.SetToolTip(c.text);
    control.SetEnable(c.enabled);
    EXPECT_EQ(control.ShowToolTip(true), c.expected);
    int handled = 1;
    // The hover message gives the same answer as ShowToolTip, as 1 or 0.
    EXPECT_EQ(control.OnMouseHover(0, 0, &handled), c.expected ? 1 : 0);
  }
}

// The font setters do not repaint. Code that changes the font of a shown control has to ask for
// that itself.
TEST_F(AncestorTest, FontSettersChangeOnlyTheFont) {
  CxAncestor control;
  Place(control, CxRect(0, 0, 10, 10));
  f_.window.rects.clear();
  control.SetFontSize(13);
  control.SetFontWeight(700);
  control.SetFontStrikeOut(true);
  EXPECT_EQ(control.GetFont()->lfHeight, -ScaleByDpiCeil(13));
  EXPECT_EQ(control.GetFont()->lfWeight, 700);
  EXPECT_EQ(control.GetFont()->lfStrikeOut, 1);
  EXPECT_TRUE(f_.window.rects.empty());
}

// Paint must see the control as visible, so the flag is switched on for the call and put back
// afterwards.
TEST_F(AncestorTest, PaintToMemoryPaintsAHiddenControlAndRestoresItsFlag) {
  struct Painted : CxAncestor {
    int Paint(CxGraphics*, const CxRect&, const RECT&, CxSize*) override {
      visibleWhilePainting = IsVisible();
      ++paints;
      return 0;
    }
    bool visibleWhilePainting = false;
    int paints = 0;
  } control;
  Place(control, CxRect(3, 4, 30, 40));
  control.SetVisible(false);
  const CxRect rect = control.PaintToMemory(CxRect(0, 0, 27, 36));
  EXPECT_EQ(control.paints, 1);
  EXPECT_TRUE(control.visibleWhilePainting);
  EXPECT_FALSE(control.GetVisible());
  // The returned rectangle is the control's own place in the window, from (3, 4) to (30, 40), and
  // not the 27 x 36 target at the origin that was passed in.
  EXPECT_EQ(rect.left, 3);
  EXPECT_EQ(rect.bottom, 40);
}

TEST_F(AncestorTest, ControlTimerTicksReachOnTimerUntilTheControlGoesAway) {
  auto control = std::make_unique<CountingControl>();
  ASSERT_NE(AddControlTimer(control.get(), 0, 10), 0u);
  // Waiting for the second tick shows that the timer repeats and does not fire just once.
  EXPECT_TRUE(uitest::PumpUntil([&] { return control->timers >= 2; }));
  CxAncestorHooks* raw = control.get();
  control.reset();  // deleted while still registered: the registration goes with it
  EXPECT_EQ(g_controlTimers.count(raw), 0u);
  // Covers about three more periods of 10 ms. A tick still aimed at the deleted control would
  // surface here.
  uitest::PumpFor(30);
}

// The control loses its window, id, focus and hover during the call, but the object itself is
// deleted only from the message loop. This lets a control be thrown away from within one of its
// own handlers.
TEST_F(AncestorTest, DeferredDeletionDetachesAtOnceAndDeletesLater) {
  struct Watched : CxAncestor {
    explicit Watched(bool* deleted) : deleted_(deleted) {}
    ~Watched() override { *deleted_ = true; }
    bool* deleted_;
  };
  bool deleted = false;
  auto* control = new Watched(&deleted);
  Place(*control, CxRect(0, 0, 10, 10));
  control->SetFocusable(true);
  control->SetFocus();
  f_.core.SetHover(control);
  control->SetId(8);
  // From here on the control belongs to the deferred deletion. It may still be read below because
  // no message has been pumped yet.
  DelayDeleteControl(control);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(control->GetOwnerHwnd(), nullptr);
  EXPECT_EQ(control->GetId(), 0);
  EXPECT_EQ(CxWndCore::GetFocusControl(), nullptr);
  EXPECT_EQ(f_.core.GetHover(), nullptr);
  EXPECT_TRUE(uitest::PumpUntil([&] { return deleted; }));
}

TEST_F(AncestorTest, DataBagLivesInTheControl) {
  CxAncestor control;
  const bool yes = true;
  const bool no = false;
  // The value true is stored and then read with a default of false, so the default cannot be
  // mistaken for it.
  control.SetDataBool(L"F", &yes);
  EXPECT_TRUE(control.GetDataBool(L"F", &no));
}

TEST(ControlText, EmptyTextMeasuresToZeroAndTextToItsExtent) {
  ctrltest::NeedDisplay();
  CxAncestor control;
  // Starts as a non-empty rectangle, so the null check below proves that even an empty text writes
  // its result.
  CxRect out(1, 1, 1, 1);
  StTextMeasureRequest request;
  request.out = &out;
  request.font = *control.GetFont();
  EXPECT_TRUE(MeasureControlText(request).IsNull());
  EXPECT_TRUE(out.IsNull());

  request.text = L"投屏 Share";
  request.format = DT_SINGLELINE;
  CxRect measured = MeasureControlText(request);
  EXPECT_GT(measured.Width(), 20);
  EXPECT_GT(measured.Height(), 5);

  // The request keeps only a pointer to the spacing, which therefore has to live as long as the
  // request is used.
  StTextSpacing spacing;
  request.style = &spacing;
  CxRect styled = MeasureControlText(request);
  EXPECT_GT(styled.Width(), 20);

  const CxSize plain =
      CxAncestor::MeasureText(L"Share", CxRect(0, 0, 400, 100), *control.GetFont(), nullptr, 0);
  // The colour tags are parsed and not measured, so the width must be exactly that of the plain
  // word.
  const CxSize coloured = CxAncestor::MeasureText(L"{c #00ff00}Share{/c}", CxRect(0, 0, 400, 100),
                                                  *control.GetFont(), nullptr, 0);
  EXPECT_GT(plain.cx, 0);
  EXPECT_EQ(coloured.cx, plain.cx);  // tags take no room
  EXPECT_EQ(coloured.cy, plain.cy);

  CxSize size = MeasureTextSize(nullptr, L"Share", *control.GetFont());
  CxSize longer = MeasureTextSize(nullptr, L"Share Share", *control.GetFont());
  EXPECT_GT(size.cx, 0);
  EXPECT_GT(longer.cx, size.cx);
  EXPECT_EQ(MeasureTextSize(nullptr, L"", *control.GetFont()).cx, 0);
}

}  // namespace
