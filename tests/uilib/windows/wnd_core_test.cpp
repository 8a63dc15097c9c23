/*
 * Checks the window core's shared state: batched invalidation, message filters, hover, mouse
 * capture and keyboard focus, and how touch input is told from the mouse. The core passes
 * invalidations to a RecordingWindow and notices to RecordingControls, so each test drives the
 * core and then reads what those two recorded. Hover and filters belong to one core, while focus
 * and capture are reached through static calls and outlive it, so tests have to give them up
 * again.
 */
#include "uilib/windows/wnd_core.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/gdi_region.h"
#include "platform/win/win.h"
#include "tests/uilib/windows/recording_control.h"

namespace {

class WndCoreTest : public ::testing::Test {
 protected:
  void SetUp() override { core.SetWndInterface(&window); }
  void TearDown() override {
    // The focus holder is process-wide; leave it empty for the next test.
    CxWndCore::ClearFocusIf(CxWndCore::GetFocusControl());
  }

  RecordingWindow window;
  CxWndCore core;
};

TEST_F(WndCoreTest, NestedBatchesFlushOneUnionAtTheOuterEnd) {
  const RECT a{0, 0, 10, 10}, b{20, 20, 30, 30}, c{5, 5, 25, 8};
  {
    CxInvalidateBatch outer(&core);
    EXPECT_TRUE(outer.began());
    core.InvalidateRect(&a);
    {
      CxInvalidateBatch inner(&core);
      EXPECT_FALSE(inner.began());
      core.InvalidateRect(&b);
    }
    // The inner batch has ended, yet nothing is sent, because only the batch that began the
    // batching flushes it.
    EXPECT_TRUE(window.regions.empty());
    core.InvalidateRect(&c);
  }
  ASSERT_EQ(window.regions.size(), 1u);
  EXPECT_TRUE(window.rects.empty());
  HRGN region = window.regions[0];
  EXPECT_TRUE(PtInRegion(region, 1, 1));
  EXPECT_TRUE(PtInRegion(region, 29, 29));
  // Inside c alone, which was added after the inner batch ended, so the outer batch was still
  // collecting.
  EXPECT_TRUE(PtInRegion(region, 20, 6));
  // Within the bounding box 0 to 30 but in none of the three rects: the flush sends their exact
  // union, not one enclosing rect.
  EXPECT_FALSE(PtInRegion(region, 15, 15));
  EXPECT_FALSE(core.IsBatching());
}

TEST_F(WndCoreTest, DisabledInvalidationReachesNothingAlsoWhileBatching) {
  const RECT rect{0, 0, 10, 10};
  HRGN region = CreateRectRgn(0, 0, 5, 5);
  core.EnableInvalidate(false);
  core.InvalidateRect(&rect);
  core.InvalidateRgn(&region);
  core.InvalidateWindow();
  {
    // Invalidation is still off here, so the batch must neither collect these areas nor flush
    // anything when it ends.
    CxInvalidateBatch batch(&core);
    core.InvalidateRect(&rect);
    core.InvalidateRgn(&region);
  }
  EXPECT_TRUE(window.regions.empty());
  EXPECT_TRUE(window.rects.empty());
  EXPECT_EQ(window.whole, 0);
  DeleteObject(region);
}

TEST_F(WndCoreTest, EmptyRectInvalidatesNothing) {
  // Left equals right, so the rect is empty despite its height of 15.
  const RECT empty{5, 5, 5, 20};
  core.InvalidateRect(&empty);
  {
    CxInvalidateBatch batch(&core);
    core.InvalidateRect(&empty);
  }
  EXPECT_TRUE(window.rects.empty());
  EXPECT_TRUE(window.regions.empty());
}

TEST_F(WndCoreTest, SuspendPutsTheOldValueBack) {
  {
    CxInvalidateSuspend suspend(&core);
    EXPECT_FALSE(core.IsInvalidateEnabled());
  }
  EXPECT_TRUE(core.IsInvalidateEnabled());
}

class Filter : public CxIMessageFilter {
 public:
  // The value in sets is what the filter writes to *handled, so 0 lets the run go on and 1 stops
  // it.
  Filter(std::vector<int>* log, int id, int sets, LRESULT result)
      : log_(log), id_(id), sets_(sets), result_(result) {}
  LRESULT FilterMessage(UINT, WPARAM, LPARAM, int* handled) override {
    log_->push_back(id_);
    *handled = sets_;
    return result_;
  }

 private:
  std::vector<int>* log_;
  int id_;
  int sets_;
  LRESULT result_;
};

TEST_F(WndCoreTest, FiltersRunInControlOrderAndStopWhenHandled) {
  RecordingControl controls[3];
  std::vector<int> log;
  Filter first(&log, 0, 0, 10), second(&log, 1, 1, 20), third(&log, 2, 0, 30);
  core.AddMessageFilter(&controls[0], &first);
  core.AddMessageFilter(&controls[1], &second);
  core.AddMessageFilter(&controls[2], &third);
  Filter ignored(&log, 9, 0, 0);
  core.AddMessageFilter(&controls[0], &ignored);  // an existing entry stays
  int handled = 0;
  // The first filter leaves handled at 0, the second sets it to 1 and its result 20 is returned.
  // The third never runs, and the log shows no 9 because the ignored filter was not registered.
  EXPECT_EQ(core.RunMessageFilters(0x0100, 0, 0, &handled), 20);
  EXPECT_EQ(log, (std::vector<int>{0, 1}));
  EXPECT_EQ(handled, 1);
}

TEST_F(WndCoreTest, MouseMoveReachesOnlyTheCaptureControlsFilter) {
  RecordingControl a, b;
  std::vector<int> log;
  Filter fa(&log, 1, 0, 1), fb(&log, 2, 0, 2);
  core.AddMessageFilter(&a, &fa);
  core.AddMessageFilter(&b, &fb);
  int handled = 0;
  // Message 0x0200 is the mouse move. Nothing has the capture yet, so no filter runs and the
  // result is 0.
  EXPECT_EQ(core.RunMessageFilters(0x0200, 0, 0, &handled), 0);
  EXPECT_TRUE(log.empty());
  CxWndCore::SetCapture(&b);
  core.RunMessageFilters(0x0200, 0, 0, &handled);
  EXPECT_EQ(log, (std::vector<int>{2}));
  // The capture is not tied to this core, so it is released before the local control goes away.
  CxWndCore::ReleaseCapture(&b);
}

TEST_F(WndCoreTest, HoverLeaveNoticesFollowTheParentChain) {
  RecordingControl container, child;
  child.SetParent(&container);
  core.SetHover(&container);
  core.SetHover(&child);
  // The container is on the child's parent chain, so moving into the child does not count as
  // leaving the container.
  EXPECT_EQ(container.leaves, 0);
  core.SetHover(nullptr);
  EXPECT_EQ(child.leaves, 1);
  // Only the hovered control itself is told; the leave is not passed up to its parents.
  EXPECT_EQ(container.leaves, 0);
  child.SetParent(nullptr);
}

TEST_F(WndCoreTest, MovingFromAChildBackToItsContainerOrASiblingLeavesTheChild) {
  RecordingControl container, child, sibling;
  child.SetParent(&container);
  sibling.SetParent(&container);
  core.SetHover(&child);
  core.SetHover(&container);
  EXPECT_EQ(child.leaves, 1) << "the child is not on the container's chain";
  EXPECT_EQ(container.leaves, 0);
  core.SetHover(&sibling);
  EXPECT_EQ(container.leaves, 0) << "the container holds the sibling";
  // Siblings are not on each other's chain, so this direct move does make the old one leave.
  core.SetHover(&child);
  EXPECT_EQ(sibling.leaves, 1);
  core.SetHover(nullptr);
  child.SetParent(nullptr);
  sibling.SetParent(nullptr);
}

TEST_F(WndCoreTest, ReleasingAContainerLeavesItsHoveredGrandchildHidingDoesNot) {
  RecordingControl container, child, grandchild;
  child.SetParent(&container);
  grandchild.SetParent(&child);

  core.SetHover(&grandchild);
  // The hover sits two levels below the released container, so the core has to walk up the whole
  // parent chain to find the link.
  core.ReleaseControl(&container);
  EXPECT_EQ(grandchild.leaves, 1);
  EXPECT_EQ(core.GetHover(), nullptr);

  core.SetHover(&grandchild);
  core.ForgetHiddenControl(&container);
  // Still 1 from the release above: hiding clears the hover without sending a leave.
  EXPECT_EQ(grandchild.leaves, 1);
  EXPECT_EQ(core.GetHover(), nullptr);
  grandchild.SetParent(nullptr);
  child.SetParent(nullptr);
}

// A released hover control hears its leave while it is still the hover control, as any leave.
TEST_F(WndCoreTest, AReleasedHoverControlLeavesBeforeItIsForgotten) {
  struct Watcher : RecordingControl {
    int OnMouseLeave(WPARAM wParam, LPARAM lParam, int* handled) override {
      // Reads the hover during the notice, which shows whether the core clears it before or after
      // the call.
      hover_at_leave = core->GetHover();
      return RecordingControl::OnMouseLeave(wParam, lParam, handled);
    }
    CxWndCore* core = nullptr;
    CxAncestor* hover_at_leave = nullptr;
  } control;
  control.core = &core;
  core.SetHover(&control);
  core.ReleaseControl(&control);
  EXPECT_EQ(control.leaves, 1);
  EXPECT_EQ(control.hover_at_leave, &control);
  EXPECT_EQ(core.GetHover(), nullptr);
}

// Without a window the cursor is reported where it is on the screen.
TEST_F(WndCoreTest, WithoutAWindowTheCursorIsInScreenCoordinates) {
  // The cursor calls need a display; gtk_init_check returns false where there is none instead of
  // ending the process.
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  ASSERT_TRUE(SetCursorPos(37, 41));
  const POINT point = core.GetCursorPos();
  EXPECT_EQ(point.x, 37);
  EXPECT_EQ(point.y, 41);
}

TEST_F(WndCoreTest, AFocusControlThatRefusesToLoseTheFocusKeepsIt) {
  RecordingControl a, b;
  CxWndCore::SetFocusControl(&a);
  ASSERT_EQ(CxWndCore::GetFocusControl(), &a);
  a.refuse_focus_loss = true;
  // The core asks a through KillFocus first, and the false it gets back stops the change before b
  // receives the focus.
  CxWndCore::SetFocusControl(&b);
  EXPECT_EQ(CxWndCore::GetFocusControl(), &a);
  EXPECT_EQ(a.kill_focus_calls, 1);
  a.refuse_focus_loss = false;
  CxWndCore::SetFocusControl(&b);
  EXPECT_EQ(CxWndCore::GetFocusControl(), &b);
}

TEST_F(WndCoreTest, ReleasingCaptureOfAnotherControlChangesNothing) {
  RecordingControl a, b;
  CxWndCore::SetCapture(&a);
  // Only the holder can give up the capture, so a late release from b cannot take it from a.
  CxWndCore::ReleaseCapture(&b);
  EXPECT_TRUE(CxWndCore::IsCaptured(&a));
  CxWndCore::ReleaseCapture(&a);
  EXPECT_FALSE(CxWndCore::HasCapture());
}

TEST(IsSelfOrAncestorTest, AnswersForTheChainAndNullForNull) {
  RecordingControl a, b, c;
  b.SetParent(&a);
  EXPECT_TRUE(IsSelfOrAncestor(&a, &a));
  EXPECT_TRUE(IsSelfOrAncestor(&a, &b));
  EXPECT_FALSE(IsSelfOrAncestor(&b, &a));
  EXPECT_FALSE(IsSelfOrAncestor(&c, &b));
  // Null on either side gives false, so callers can pass an empty hover or a missing parent.
  EXPECT_FALSE(IsSelfOrAncestor(nullptr, &b));
  EXPECT_FALSE(IsSelfOrAncestor(&a, nullptr));
  b.SetParent(nullptr);
}

}  // namespace

namespace {

struct ExtraInfoCase {
  LPARAM extra;
  bool touch;
};

// Test names stay the same from run to run: the case prints its fields, not its padding.
void PrintTo(const ExtraInfoCase& c, std::ostream* os) {
  *os << std::hex << "0x" << c.extra << (c.touch ? " touch" : " mouse");
}

class TouchSignatureTest : public ::testing::TestWithParam<ExtraInfoCase> {};

TEST_P(TouchSignatureTest, OnlyTheUpperThreeBytesDecide) {
  // The lowest byte is free: 0xFF515700 and 0xFF5157FF both count as touch, while 0xFF515600 and
  // 0xFE515700 each differ in one of the deciding bytes.
  SetMessageExtraInfoForTesting(GetParam().extra);
  EXPECT_EQ(IsTouchMessage(), GetParam().touch);
  // Puts the value back to 0 so that later tests do not see a touch signature.
  SetMessageExtraInfoForTesting(0);
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, TouchSignatureTest,
    ::testing::Values(ExtraInfoCase{0xFF515700, true}, ExtraInfoCase{0xFF5157FF, true},
                      ExtraInfoCase{0xFF515600, false}, ExtraInfoCase{0xFE515700, false},
                      ExtraInfoCase{0, false}),
    [](const ::testing::TestParamInfo<ExtraInfoCase>& info) {
      char name[32];
      // Padding to eight digits gives names of equal length, such as Extra00000000 for 0, built
      // from the letters and digits that GoogleTest accepts. Even 16 digits would fit the buffer.
      std::snprintf(name, sizeof(name), "Extra%08lX", static_cast<unsigned long>(info.param.extra));
      return std::string(name);
    });

}  // namespace
