#include "uilib/controls/scroll.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/uilib/controls/list_fixtures.h"
#include "uilib/base/control_timer.h"
#include "uilib/base/process_state.h"
#include "uilib/controls/button.h"

namespace {

using ctrltest::CoreFixture;
using ctrltest::FakeOwner;
using listtest::At;
using listtest::Canvas;
using listtest::PositionLog;
using listtest::WaitIdle;

using enum CxScroll::PartIndex;

class ScrollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::BecomeUiThread();
    f_.core.SetPaintRect(CxRect(0, 0, 1000, 1000));
  }
  void TearDown() override {
    uitest::PumpUntil([] { return BusRegistry().Pending().empty(); });
  }

  // A vertical bar of width x height with 15 x 15 arrows, laid out in the fixture's window.
  std::unique_ptr<CxScroll> MakeBar(int width, int height) {
    auto bar = std::make_unique<CxScroll>();
    bar->SetOwnerWindow(FakeOwner(), &f_.core);
    const CxSize arrow(15, 15);
    bar->GetPart(kUp)->SetFixedSize(&arrow);
    bar->GetPart(kDown)->SetFixedSize(&arrow);
    bar->GetPart(kSlider)->SetFixedWidth(11);
    // Arrow images of their own would size the arrows too; placing the parts is what counts.
    bar->SetPartImages(1, -1, L"", -1, L"", -1, L"", -1, L"");
    rect_ = CxRect(0, 0, width, height);
    bar->SetRect(&rect_, false);
    return bar;
  }
  // Paints the bar so that it and its parts are laid out.
  void Lay(CxScroll& bar) {
    Canvas canvas(rect_.Width(), rect_.Height());
    canvas.PaintControl(bar, rect_);
  }
  // A 15 x 200 bar over 0 .. 1000, laid out.
  std::unique_ptr<CxScroll> LaidOutBar() {
    auto bar = MakeBar(15, 200);
    bar->SetRange(0, 1000);
    Lay(*bar);
    return bar;
  }
  // The pointer moves to (x, y) and presses the left button there.
  void PressAt(CxScroll& bar, int x, int y) {
    int handled = 1;
    bar.OnMouseMove(0, At(x, y), &handled);
    bar.OnLButtonDown(MK_LBUTTON, At(x, y), &handled);
  }
  StScrollInfo Info(CxScroll& bar) {
    StScrollInfo info;
    bar.GetInfo(&info);
    return info;
  }

  CoreFixture f_;
  CxRect rect_;
};

TEST_F(ScrollTest, VerticalLayoutGivesPageTrackThumbAndLineStep) {
  auto bar = MakeBar(15, 200);
  ASSERT_EQ(bar->SetRange(0, 1000), 0);
  const StScrollInfo info = Info(*bar);
  EXPECT_EQ(info.page, 200);
  EXPECT_EQ(info.track, 170);
  EXPECT_EQ(info.thumb, 34);
  EXPECT_EQ(info.lineStep, 53);
  Lay(*bar);
  const CxRect& thumb = *bar->GetPart(kSlider)->GetRect();
  EXPECT_EQ(thumb.top, 15);
  EXPECT_EQ(thumb.Height(), 34);
}

// A line never moves more than half a page, however long the content.
TEST_F(ScrollTest, TheLineStepIsCappedAtHalfAPage) {
  auto bar = MakeBar(15, 200);
  ASSERT_EQ(bar->SetRange(0, 100'000), 0);
  EXPECT_EQ(Info(*bar).lineStep, 100);
}

TEST_F(ScrollTest, RangeRefusesEmptyInvertedNonPositiveAndUnchanged) {
  struct Case {
    int min, max;
    int expected;
  };
  const std::vector<Case> cases = {{5, 5, 2},   {10, 3, 2},  {0, 0, 2},  {0, 1, 2},
                                   {-10, 0, 2}, {0, 500, 0}, {0, 500, 2}};
  auto bar = MakeBar(15, 200);
  for (const Case& c : cases) {
    EXPECT_EQ(bar->SetRange(c.min, c.max), c.expected) << c.min << " .. " << c.max;
  }
}

TEST_F(ScrollTest, AnimationEasesOverSixStepsOfTheGlobalTimer) {
  auto bar = MakeBar(15, 200);
  bar->SetRange(0, 1000);
  PositionLog log(bar.get());
  bar->SetScrollOwner(&log);
  ASSERT_EQ(bar->ScrollTo(100, true, true, true), 0);
  EXPECT_EQ(bar->GetTargetPos(), 100);
  EXPECT_FALSE(bar->IsIdle());
  ASSERT_TRUE(WaitIdle(*bar));
  EXPECT_EQ(log.positions, (std::vector<int>{25, 50, 70, 86, 96, 100}));
  EXPECT_EQ(bar->GetAnimationKey(), 0);
  EXPECT_EQ(bar->ScrollTo(100, true, true, true), 2) << "a move to the current position";
}

// Content far past 32,767 px: every position an animation reports lies between its start and
// its target, and the thumb of content of millions of pixels stays inside its track.
TEST_F(ScrollTest, PositionsAndThumbStayRightPastSixteenBitsAndMillionsOfPixels) {
  auto bar = MakeBar(15, 200);
  bar->SetRange(0, 20'000'000);
  PositionLog log(bar.get());
  bar->SetScrollOwner(&log);
  ASSERT_EQ(bar->ScrollTo(120'000, true, true, false), 0);
  ASSERT_TRUE(WaitIdle(*bar));
  ASSERT_FALSE(log.positions.empty());
  int before = 0;
  for (const int pos : log.positions) {
    EXPECT_GE(pos, before) << "positions only grow towards the target";
    EXPECT_LE(pos, 120'000);
    before = pos;
  }
  EXPECT_EQ(log.positions.back(), 120'000);

  bar->SetPosition(18'000'000, true, false, true);
  Lay(*bar);
  const StScrollInfo info = Info(*bar);
  const CxRect& thumb = *bar->GetPart(kSlider)->GetRect();
  EXPECT_GE(thumb.top, 15);
  EXPECT_LE(thumb.bottom, 15 + info.track);
  EXPECT_GT(thumb.top, 15 + (info.track - info.thumb) * 8 / 10) << "nine tenths down";
}

// Content of millions of pixels: the thumb sits exactly where position × travel / extent puts
// it, also where that product passes 32 bits (a wrapped product lands elsewhere, sometimes near).
TEST_F(ScrollTest, TheThumbOfMillionsOfPixelsSitsInProportionToThePosition) {
  auto bar = MakeBar(15, 200);
  bar->SetRange(0, 20'000'000);
  const int extent = 20'000'000 - 200;
  for (const int pos : {5'000'000, 13'700'000, 18'000'000, extent}) {
    bar->SetPosition(pos, true, false, true);
    Lay(*bar);
    const StScrollInfo info = Info(*bar);
    const int64_t travel = info.track - info.thumb;
    EXPECT_EQ(bar->GetPart(kSlider)->GetRect()->top, 15 + pos * travel / extent) << "pos " << pos;
  }
}

// Dragging the thumb of content of millions of pixels moves the content in proportion, also
// where pixels × extent passes 32 bits.
TEST_F(ScrollTest, AThumbDragOverMillionsOfPixelsMovesInProportion) {
  const int64_t extent = 20'000'000 - 200;
  for (const int moved : {60, 120}) {
    auto bar = MakeBar(15, 200);
    bar->SetRange(0, 20'000'000);
    Lay(*bar);
    const StScrollInfo info = Info(*bar);
    const int64_t travel = info.track - info.thumb;
    PressAt(*bar, 7, 17);
    ASSERT_EQ(bar->GetMode(), CxScroll::kModeThumb);
    int handled = 1;
    bar->OnMouseMove(MK_LBUTTON, At(7, 17 + moved), &handled);
    bar->OnTimer(0, 10, &handled);
    EXPECT_EQ(Info(*bar).pos, extent * moved / travel) << moved << " px";
    bar->OnLButtonUp(0, At(7, 17 + moved), &handled);
  }
}

TEST_F(ScrollTest, OverscrollSpringsBackToTheEnd) {
  auto bar = MakeBar(15, 200);
  bar->SetRange(0, 1000);
  PositionLog log(bar.get());
  bar->SetScrollOwner(&log);
  ASSERT_EQ(bar->ScrollTo(900, true, true, true), 0);
  ASSERT_TRUE(WaitIdle(*bar));
  ASSERT_GE(log.positions.size(), 7u);
  EXPECT_EQ(log.positions[5], 833) << "1000 + 200 / 6 - 200";
  EXPECT_EQ(log.positions.back(), 800);
  EXPECT_EQ(Info(*bar).pos, 800);
}

TEST_F(ScrollTest, TwoBarsAnimateUnderTheirOwnKeys) {
  auto first = MakeBar(15, 200);
  auto second = MakeBar(15, 200);
  first->SetRange(0, 1000);
  second->SetRange(0, 1000);
  first->ScrollTo(300, true, true, true);
  second->ScrollTo(300, true, true, true);
  EXPECT_EQ(first->GetAnimationKey(), CxScroll::kFirstAnimationKey);
  EXPECT_EQ(second->GetAnimationKey(), CxScroll::kFirstAnimationKey + 1);
  ASSERT_TRUE(WaitIdle(*first));
  ASSERT_TRUE(WaitIdle(*second));
  EXPECT_EQ(Info(*first).pos, 300);
  EXPECT_EQ(Info(*second).pos, 300);
}

TEST_F(ScrollTest, ABarDeletedDuringItsAnimationStopsItsTask) {
  auto bar = MakeBar(15, 200);
  bar->SetRange(0, 1000);
  bar->ScrollTo(600, true, true, true);
  uitest::PumpUntil([&] { return bar->GetScrollPos() != 0; });
  const int key = bar->GetAnimationKey();
  ASSERT_NE(key, 0);
  bar.reset();
  EXPECT_TRUE(IsGlobalTimerStopped(key, 0));
  uitest::PumpFor(60);
  EXPECT_TRUE(IsGlobalTimerFree(key, 0));
}

TEST_F(ScrollTest, HoldingTheDownArrowStepsAtOnceAndTheClickAddsOneStep) {
  auto bar = LaidOutBar();
  PressAt(*bar, 7, 190);
  int handled = 1;
  EXPECT_EQ(bar->GetMode(), CxScroll::kModeLineDown);
  for (int tick = 1; tick <= 3; ++tick) {
    bar->OnTimer(0, 10, &handled);
    EXPECT_EQ(Info(*bar).pos, 53 * tick) << "tick " << tick;
    EXPECT_TRUE(bar->IsIdle()) << "a held arrow moves without animation";
  }
  bar->OnLButtonUp(0, At(7, 190), &handled);
  EXPECT_EQ(bar->GetMode(), CxScroll::kModeIdle);
  ASSERT_TRUE(WaitIdle(*bar));
  EXPECT_EQ(Info(*bar).pos, 4 * 53);
}

TEST_F(ScrollTest, TrackPressStepsTowardsThePointUntilTheThumbCentreIsOnIt) {
  auto bar = LaidOutBar();
  PressAt(*bar, 7, 150);
  int handled = 1;
  ASSERT_EQ(bar->GetMode(), CxScroll::kModeTrack);
  bar->OnTimer(0, 200, &handled);
  EXPECT_GT(Info(*bar).pos, 0);
  EXPECT_LE(Info(*bar).pos, 200) << "one step is at most a page";
  // Position 695 puts the thumb at 133 .. 167: its centre is the press point.
  bar->SetPosition(695, true, true, true);
  Lay(*bar);
  ASSERT_EQ(bar->GetPart(kSlider)->GetRect()->top, 133);
  bar->OnTimer(0, 200, &handled);
  EXPECT_EQ(Info(*bar).pos, 695);
  bar->OnLButtonUp(0, At(7, 150), &handled);
}

// A busy loop may take the press and the release together, before the timer's first pass: the
// click still pages, and once only, however the two fall about that pass.
TEST_F(ScrollTest, TrackClickPagesOnceWhetherOrNotTheTimerPassedBeforeTheRelease) {
  for (const bool timerPasses : {false, true}) {
    auto bar = LaidOutBar();
    PressAt(*bar, 7, 150);
    int handled = 1;
    if (timerPasses) bar->OnTimer(0, 200, &handled);
    bar->OnLButtonUp(0, At(7, 150), &handled);
    EXPECT_EQ(bar->GetMode(), CxScroll::kModeIdle);
    EXPECT_EQ(g_controlTimers.count(bar.get()), 0u);
    ASSERT_TRUE(WaitIdle(*bar));
    EXPECT_EQ(Info(*bar).pos, Info(*bar).page) << "timer passed: " << timerPasses;
  }
}

TEST_F(ScrollTest, ABarExactlyAsLongAsItsArrowsDoesNotDivideByZero) {
  auto bar = MakeBar(20, 30);
  bar->SetRange(0, 1000);
  Lay(*bar);
  int handled = 1;
  // Left of the centred 15-pixel parts: a press on no part works as one on the track.
  bar->OnLButtonDown(MK_LBUTTON, At(0, 10), &handled);
  ASSERT_EQ(bar->GetMode(), CxScroll::kModeTrack);
  bar->OnTimer(0, 200, &handled);
  EXPECT_EQ(Info(*bar).pos, 0);
  bar->OnLButtonUp(0, At(0, 10), &handled);
}

TEST_F(ScrollTest, ALeaveEndsAHeldArrowSoAReleaseElsewhereLeavesTheBarFree) {
  auto bar = LaidOutBar();
  PressAt(*bar, 7, 190);
  int handled = 1;
  ASSERT_EQ(bar->GetMode(), CxScroll::kModeLineDown);
  // The pointer leaves and the button comes up outside: the bar never sees the release.
  bar->OnMouseLeave(0, 0, &handled);
  EXPECT_EQ(bar->GetMode(), CxScroll::kModeIdle);
  EXPECT_EQ(g_controlTimers.count(bar.get()), 0u) << "its control timer is gone";
  EXPECT_EQ(bar->ScrollTo(400, true, true, true), 0);
  EXPECT_FALSE(bar->IsIdle()) << "a free bar animates again";
  EXPECT_EQ(bar->SetPosition(100, true, false, true), 0) << "moves without notice are allowed";
}

TEST_F(ScrollTest, HidingResetsTheStateAndEndsAThumbDrag) {
  auto bar = MakeBar(15, 200);
  bar->SetRange(0, 1000);
  bar->SetPosition(300, true, true, true);
  Lay(*bar);
  int handled = 1;
  const CxRect thumb = *bar->GetPart(kSlider)->GetRect();
  bar->OnMouseMove(0, At(7, thumb.top + 2), &handled);
  bar->OnLButtonDown(MK_LBUTTON, At(7, thumb.top + 2), &handled);
  ASSERT_EQ(bar->GetMode(), CxScroll::kModeThumb);
  EXPECT_TRUE(CxWndCore::IsCaptured(bar.get()));
  bar->SetVisible(false);
  EXPECT_FALSE(CxWndCore::IsCaptured(bar.get()));
  EXPECT_EQ(bar->GetMode(), CxScroll::kModeIdle);
  bar->SetVisible(true);
  const StScrollInfo info = Info(*bar);
  EXPECT_EQ(info.min, 0);
  EXPECT_EQ(info.max, 1);
  EXPECT_EQ(info.pos, 0);
}

TEST_F(ScrollTest, ThumbDragFollowsThePointerWhileCaptured) {
  auto bar = LaidOutBar();
  PressAt(*bar, 7, 20);
  int handled = 1;
  ASSERT_EQ(bar->GetMode(), CxScroll::kModeThumb);
  // 68 pixels of the 136 the thumb can travel: half of the 800 positions.
  bar->OnMouseMove(MK_LBUTTON, At(7, 88), &handled);
  bar->OnMouseLeave(0, 0, &handled);
  EXPECT_EQ(bar->GetMode(), CxScroll::kModeThumb) << "the capture keeps the drag";
  bar->OnTimer(0, 10, &handled);
  EXPECT_EQ(Info(*bar).pos, 400);
  bar->OnLButtonUp(0, At(7, 88), &handled);
  EXPECT_FALSE(CxWndCore::IsCaptured(bar.get()));
  EXPECT_EQ(g_controlTimers.count(bar.get()), 0u);
}

}  // namespace

namespace {

// A horizontal bar owned by a window core; 200 x 15 once placed.
class HorizontalScrollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::BecomeUiThread();
    f_.core.SetPaintRect(CxRect(0, 0, 1000, 1000));
    bar_.SetOwnerWindow(ctrltest::FakeOwner(), &f_.core);
  }
  void Place() { bar_.SetRect(&rect_, false); }
  StScrollInfo Info() {
    StScrollInfo info;
    bar_.GetInfo(&info);
    return info;
  }

  ctrltest::CoreFixture f_;
  CxScroll bar_{kScrollHorizontal};
  const CxRect rect_{0, 0, 200, 15};
};

TEST_F(HorizontalScrollTest, LaysOutAlongItsWidthAndDrawsNothingWhenTallerThanItsRange) {
  const CxSize arrow(15, 15);
  bar_.GetPart(0)->SetFixedSize(&arrow);
  bar_.GetPart(3)->SetFixedSize(&arrow);
  bar_.SetPartImages(2, -1, L"", -1, L"", -1, L"", -1, L"");
  bar_.SetBkColors(0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00);
  Place();
  ASSERT_EQ(bar_.SetRange(0, 1000), 0);
  const StScrollInfo info = Info();
  EXPECT_EQ(info.page, 200);
  EXPECT_EQ(info.track, 170);
  EXPECT_EQ(info.thumb, 34);
  EXPECT_EQ(info.lineStep, 53);

  auto paintedCentre = [this] {
    listtest::Canvas canvas(200, 15);
    canvas.PaintControl(bar_, rect_);
    canvas.g.Flush();
    Gdiplus::Color colour;
    canvas.bitmap.GetPixel(100, 7, &colour);
    return colour.GetValue();
  };
  EXPECT_EQ(paintedCentre(), 0xFF00FF00u);
  ASSERT_EQ(bar_.SetRange(0, 10), 0);
  EXPECT_EQ(paintedCentre(), 0u) << "15 high, range 10: nothing drawn";
}

// A horizontal bar's line step is a fifteenth of its extent, uncapped; a scroll by lines still
// moves at most half a page a line.
TEST_F(HorizontalScrollTest, ScrollingByLinesMovesAtMostHalfAPageALine) {
  Place();
  ASSERT_EQ(bar_.SetRange(0, 10'000), 0);
  ASSERT_GT(Info().lineStep, Info().page / 2);
  bar_.ScrollLines(2);
  EXPECT_EQ(bar_.GetTargetPos(), 200);
  bar_.ScrollLines(-1);
  EXPECT_EQ(bar_.GetTargetPos(), 100);
  EXPECT_TRUE(listtest::WaitIdle(bar_));
}

}  // namespace
