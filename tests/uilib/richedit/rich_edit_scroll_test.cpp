// The rich edit's scroll bars following the text services, the bar's position going back to
// them in full, the wheel and its notifications at both ends.

#include <gtest/gtest.h>

#include <string>

#include "platform/win/host_surface.h"
#include "tests/support/screenshot.h"
#include "tests/uilib/richedit/rich_edit_paint_fixture.h"
#include "uilib/controls/button.h"
#include "uilib/controls/wnd_core.h"

namespace {

constexpr int kScrollStyle = kEsMultiline | kWsVScroll | kEsAutoVScroll;

std::wstring Lines(int count) {
  std::wstring text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += L'\r';
    text += L"line " + std::to_wstring(i);
  }
  return text;
}

WPARAM WheelWord(int delta) { return static_cast<WPARAM>((delta & 0xFFFF) << 16); }

class RichEditScrollTest : public RichEditWindowTest {
 protected:
  StScrollInfo Engine() {
    StScrollInfo info;
    edit_.GetScrollInfo(&info, kScrollVertical);
    return info;
  }
  StScrollInfo Bar() {
    StScrollInfo info;
    edit_.GetVScroll()->GetInfo(&info);
    return info;
  }
  // Lays the control out and paints it, as its window's next paint would.
  void PaintOnce() { canvas_.Paint(edit_, window_.GetWndCore()); }
  // The wheel's result; `handled` is set when the wheel was taken.
  int Wheel(int delta, int* handled) {
    return edit_.OnMouseWheel(WheelWord(delta), MAKELPARAM(150, 150), handled);
  }

  OffscreenPaint canvas_{400, 300};
};

TEST_F(RichEditScrollTest, TheBarFollowsTheTextServicesAsTheTextGrows) {
  ASSERT_TRUE(CreateEdit(kScrollStyle));
  edit_.SetText(L"short", false);
  EXPECT_FALSE(edit_.GetVScroll()->GetVisible());
  sink_.records.clear();
  edit_.SetText(Lines(200), false);
  EXPECT_TRUE(edit_.GetVScroll()->GetVisible());
  EXPECT_GE(sink_.Count(kRichNotifyVScrollRange), 2);  // shown, then its range
  const StScrollInfo engine = Engine();
  EXPECT_GT(engine.max, engine.page);
  EXPECT_EQ(Bar().max, engine.max);
  // The strip of the bar comes off the text area at the next layout.
  PaintOnce();
  EXPECT_LT(edit_.GetHostRect().right, kEditLeft + kEditWidth);
  const CxRect bar = *edit_.GetVScroll()->GetRect();
  EXPECT_EQ(bar.right, kEditLeft + kEditWidth);
  EXPECT_EQ(bar.left, edit_.GetHostRect().right);
  EXPECT_EQ(bar.top, kEditTop);
  EXPECT_EQ(bar.bottom, kEditTop + kEditHeight);
  EXPECT_EQ(Bar().page, Engine().page);

  edit_.SendTextMessage(WM_VSCROLL, rtx::SB_BOTTOM, 0);
  EXPECT_EQ(Engine().pos, Engine().max - Engine().page);
  EXPECT_EQ(Bar().pos, Engine().pos);
  edit_.SendTextMessage(WM_VSCROLL, rtx::SB_TOP, 0);
  EXPECT_EQ(Bar().pos, 0);

  edit_.SetText(L"short again", false);
  EXPECT_FALSE(edit_.GetVScroll()->GetVisible());
  PaintOnce();
  EXPECT_EQ(edit_.GetHostRect().right, kEditLeft + kEditWidth);
}

// A long chat log is far taller than 65535 pixels; the bar's position must reach the text
// services whole.
TEST_F(RichEditScrollTest, ABarPositionBeyondSixteenBitsReachesTheTextExactly) {
  ASSERT_TRUE(CreateEdit(kScrollStyle));
  edit_.SetText(Lines(6000), false);
  PaintOnce();
  ASSERT_GT(Engine().max - Engine().page, 70000);
  sink_.records.clear();
  struct Case {
    int pos;
  };
  for (const Case c : {Case{70000}, Case{65536 + 17}, Case{123}}) {
    SCOPED_TRACE(c.pos);
    // What a drag of the thumb does.
    edit_.GetVScroll()->SetPosition(c.pos, true, true, true);
    EXPECT_EQ(Engine().pos, c.pos);
    const LONG first = edit_.GetFirstVisibleLine();
    EXPECT_LE(edit_.PosFromChar(edit_.LineIndex(first)).y, kEditTop);
    EXPECT_GT(edit_.PosFromChar(edit_.LineIndex(first + 1)).y, kEditTop);
  }
  EXPECT_EQ(sink_.Count(rtx::EN_VSCROLL), 3);
}

TEST_F(RichEditScrollTest, TheWheelScrollsByLinesAndReportsBothEnds) {
  ASSERT_TRUE(CreateEdit(kScrollStyle));
  edit_.SetText(Lines(100), false);
  PaintOnce();
  struct Case {
    int delta;
    int startLine;  // -1: the end
    int result;
    int linesMoved;
    uint32_t notice;  // 0: none
  };
  const Case cases[] = {
      {120, 0, 1, 0, kRichNotifyWheelAtTop},
      {-120, 0, 1, 1, 0},
      {-360, 0, 1, 3, 0},
      {-60, 0, 1, 0, 0},
      {120, 10, 1, -1, 0},
      {-120, -1, 1, 0, kRichNotifyWheelAtEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delta);
    if (c.startLine < 0) {
      edit_.SendTextMessage(WM_VSCROLL, rtx::SB_BOTTOM, 0);
    } else {
      edit_.SendTextMessage(WM_VSCROLL, rtx::SB_TOP, 0);
      edit_.SendTextMessage(rtx::EM_LINESCROLL, 0, c.startLine);
    }
    const LONG before = edit_.GetFirstVisibleLine();
    const int posBefore = Engine().pos;
    sink_.records.clear();
    int handled = -1;
    EXPECT_EQ(Wheel(c.delta, &handled), c.result);
    EXPECT_EQ(handled, c.result);
    EXPECT_EQ(edit_.GetFirstVisibleLine() - before, c.linesMoved);
    if (c.notice != 0) {
      ASSERT_EQ(sink_.Count(c.notice), 1);
      EXPECT_EQ(sink_.Last(c.notice)->wParam, WheelWord(c.delta));
      EXPECT_EQ(sink_.Last(c.notice)->lParam, MAKELPARAM(150, 150));
      EXPECT_EQ(Engine().pos, posBefore);
    } else {
      EXPECT_EQ(sink_.Count(kRichNotifyWheelAtTop) + sink_.Count(kRichNotifyWheelAtEnd), 0);
    }
  }
}

// A touchpad turns the wheel in small steps: they add up to whole lines in one direction, and
// a turn the other way starts again.
TEST_F(RichEditScrollTest, SmallWheelStepsAddUpToLines) {
  ASSERT_TRUE(CreateEdit(kScrollStyle));
  edit_.SetText(Lines(100), false);
  PaintOnce();
  edit_.SendTextMessage(rtx::EM_LINESCROLL, 0, 10);
  struct Case {
    int delta;
    int linesMoved;
  };
  const Case steps[] = {{-60, 0}, {-60, 1}, {-100, 0}, {-100, 1}, {-40, 1},
                        {-90, 0}, {60, 0},  {60, -1},  {-30, 0}};
  for (const Case& c : steps) {
    SCOPED_TRACE(c.delta);
    const LONG before = edit_.GetFirstVisibleLine();
    int handled = 0;
    EXPECT_EQ(Wheel(c.delta, &handled), 1);
    EXPECT_EQ(edit_.GetFirstVisibleLine() - before, c.linesMoved);
  }
}

TEST_F(RichEditScrollTest, WithoutAVisibleBarTheWheelIsNotHandled) {
  ASSERT_TRUE(CreateEdit(kEsMultiline));  // no vertical bar style
  edit_.SetText(Lines(100), false);
  EXPECT_FALSE(edit_.GetVScroll()->GetVisible());
  int handled = -1;
  EXPECT_EQ(Wheel(-120, &handled), 0);
  EXPECT_EQ(handled, -1);
  EXPECT_EQ(edit_.GetFirstVisibleLine(), 0);
  CxRichEdit idle;  // no text services
  EXPECT_EQ(idle.OnMouseWheel(WheelWord(-120), 0, &handled), 0);
}

TEST_F(RichEditScrollTest, AScrollToTheEndWaitsForTheNextPaintAndForTheUsersHand) {
  ASSERT_TRUE(CreateEdit(kScrollStyle));
  edit_.SetText(Lines(40), false);
  PaintOnce();
  ASSERT_EQ(Engine().pos, 0);
  CxWndCore::SetCapture(edit_.GetVScroll());
  edit_.ScrollToEndLater();
  CxWndCore::ReleaseCapture(edit_.GetVScroll());
  PaintOnce();
  EXPECT_EQ(Engine().pos, 0);
  edit_.ScrollToEndLater();
  EXPECT_EQ(Engine().pos, 0);
  PaintOnce();
  EXPECT_EQ(Engine().pos, Engine().max - Engine().page);
  EXPECT_EQ(Bar().pos, Engine().pos);
}

TEST_F(RichEditScrollTest, AHorizontalBarTakesTheBottomStripAndShortensTheVerticalOne) {
  ASSERT_TRUE(CreateEdit(kScrollStyle));
  edit_.SetText(Lines(100), false);
  ASSERT_TRUE(edit_.GetVScroll()->GetVisible());
  // As text services with a horizontal bar would ask.
  edit_.ShowScrollBar(rtx::SB_HORZ, true);
  PaintOnce();
  const CxRect host = edit_.GetHostRect();
  const CxRect vertical = *edit_.GetVScroll()->GetRect();
  const CxRect horizontal = *edit_.GetHScroll()->CalcLayout(edit_.GetRect());
  EXPECT_EQ(host.bottom, horizontal.top);
  EXPECT_EQ(horizontal.bottom, kEditTop + kEditHeight);
  EXPECT_EQ(horizontal.left, kEditLeft);
  EXPECT_EQ(horizontal.right, vertical.left);
  EXPECT_EQ(vertical.bottom, horizontal.top);
  EXPECT_EQ(host.right, vertical.left);
  edit_.ShowScrollBar(rtx::SB_HORZ, false);
  PaintOnce();
  EXPECT_EQ(edit_.GetHostRect().bottom, kEditTop + kEditHeight);
  EXPECT_EQ(edit_.GetVScroll()->GetRect()->bottom, kEditTop + kEditHeight);
}

TEST_F(RichEditScrollTest, RangesTheBarRefusesRaiseNothing) {
  ASSERT_TRUE(CreateEdit(kScrollStyle));
  sink_.records.clear();
  EXPECT_EQ(edit_.SetScrollRange(rtx::SB_VERT, 0, 500), 0);
  EXPECT_EQ(sink_.Count(kRichNotifyVScrollRange), 1);
  EXPECT_NE(edit_.SetScrollRange(rtx::SB_VERT, 0, 500), 0);  // unchanged
  EXPECT_NE(edit_.SetScrollRange(rtx::SB_VERT, 10, 5), 0);   // inverted
  EXPECT_EQ(sink_.Count(kRichNotifyVScrollRange), 1);
  EXPECT_EQ(edit_.SetScrollRange(rtx::SB_HORZ, 0, 300), 0);
  EXPECT_EQ(sink_.Count(kRichNotifyHScrollRange), 1);
  EXPECT_EQ(edit_.SetScrollRange(7, 0, 300), 7);
}

TEST_F(RichEditScrollTest, EnablingTheVerticalBarShowsItAndDisablingHidesIt) {
  ASSERT_TRUE(CreateEdit(kScrollStyle));
  CxScroll* bar = edit_.GetVScroll();
  struct Case {
    int bar;
    int arrows;
    bool visible;
    bool enabled;
  };
  const Case cases[] = {
      {rtx::SB_VERT, 0, true, true},
      {rtx::SB_VERT, static_cast<int>(rtx::ESB_DISABLE_BOTH), false, false},
      {3, 0, true, true},                                                   // both bars
      {rtx::SB_HORZ, static_cast<int>(rtx::ESB_DISABLE_BOTH), true, true},  // changes nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bar * 10 + c.arrows);
    edit_.EnableScrollBar(c.bar, c.arrows);
    EXPECT_EQ(bar->GetVisible(), c.visible);
    EXPECT_EQ(bar->IsEnabled(), c.enabled);
  }
}

// While the user drags the bar, the text services' echo of the drag leaves the bar where the
// user holds it.
TEST_F(RichEditScrollTest, ABarHeldByTheUserIsLeftAlone) {
  ASSERT_TRUE(CreateEdit(kScrollStyle));
  edit_.SetText(Lines(100), false);
  PaintOnce();
  CxScroll* bar = edit_.GetVScroll();
  edit_.SendTextMessage(WM_VSCROLL, rtx::SB_BOTTOM, 0);
  const int held = Bar().pos;
  CxWndCore::SetCapture(bar);
  edit_.SendTextMessage(WM_VSCROLL, rtx::SB_TOP, 0);
  EXPECT_EQ(Engine().pos, 0);
  EXPECT_EQ(Bar().pos, held);
  CxWndCore::ReleaseCapture(bar);
  edit_.SendTextMessage(rtx::EM_LINESCROLL, 0, 5);
  EXPECT_GT(Engine().pos, 0);
  EXPECT_EQ(Bar().pos, Engine().pos);
}

// A position the text services report inside the bar's last page, or past its end, puts the bar
// at its end, and the text follows the bar there; an ordinary position is taken as it comes.
TEST_F(RichEditScrollTest, APositionIntoTheLastPageBringsTheTextToTheBarsEnd) {
  ASSERT_TRUE(CreateEdit(kScrollStyle));
  edit_.SetText(Lines(100), false);
  PaintOnce();
  const StScrollInfo bar = Bar();
  ASSERT_GT(bar.page, 2);
  const int end = bar.max - bar.page;
  const struct {
    const char* what;
    int reported;
    int expected;
    bool textFollows;
  } cases[] = {
      {"inside the last page", end + bar.page / 2, end, true},
      {"past the end", bar.max + 10, end, true},
      {"before the last page", end - 10, end - 10, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    edit_.SendTextMessage(WM_VSCROLL, rtx::SB_TOP, 0);
    ASSERT_EQ(Engine().pos, 0);
    edit_.SetScrollPos(rtx::SB_VERT, c.reported);
    EXPECT_EQ(Bar().pos, c.expected);
    EXPECT_EQ(Engine().pos, c.textFollows ? c.expected : 0);
  }
}

TEST_F(RichEditScrollTest, TheContentHeightFollowsTheText) {
  ASSERT_TRUE(CreateEdit(kScrollStyle));
  edit_.SetText(L"one", false);
  const int one = edit_.GetHeight();
  EXPECT_GT(one, 0);
  edit_.SetText(Lines(10), false);
  EXPECT_GT(edit_.GetHeight(), 9 * one);
  CxRichEdit idle;
  EXPECT_EQ(idle.GetHeight(), 0);
}

// The real wheel under the pointer, from the X server through the window to the control.
TEST_F(RichEditScrollTest, AWheelTurnedOverTheControlScrollsItsText) {
  if (!test_input::Available()) GTEST_SKIP() << "no XTest";
  ASSERT_TRUE(CreateEdit(kScrollStyle));
  edit_.SetBkColors(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
  edit_.SetText(Lines(100), false);
  CxScroll* bar = edit_.GetVScroll();
  bar->SetBkColors(0xFFE0E0E0, 0xFFE0E0E0, 0xFFE0E0E0, 0xFFE0E0E0);
  bar->GetPart(1)->SetBkColors(0xFF606060, 0xFF404040, 0xFF202020, 0xFF606060);
  // Away from where other tests' windows open, and drawn into its layered frame.
  SetWindowPos(hwnd_, nullptr, 1480, 720, 400, 300, SWP_NOZORDER);
  window_.SetLayered(true);
  window_.Invalidate();
  RECT window{};
  ASSERT_TRUE(PumpUntil([&] {
    GetWindowRect(hwnd_, &window);
    return window.left == 1480 && window.top == 720;
  }));
  test_input::MoveTo(window.left + kEditLeft + 50, window.top + kEditTop + 50);
  ASSERT_TRUE(PumpUntil([&] { return window_.GetWndCore()->GetHover() == &edit_; }));
  test_input::Wheel(-2);
  ASSERT_TRUE(PumpUntil([&] { return edit_.GetFirstVisibleLine() == 2; }));
  PumpFor(std::chrono::milliseconds(100));
  cairo_surface_t* frame = GetLayeredWindowFrame(hwnd_);
  EXPECT_FALSE(SaveArtifactPng(frame, "rich_edit_scrolled").empty());
  if (frame != nullptr) cairo_surface_destroy(frame);
  test_input::Wheel(3);
  ASSERT_TRUE(PumpUntil([&] { return sink_.Count(kRichNotifyWheelAtTop) == 1; }));
  EXPECT_EQ(edit_.GetFirstVisibleLine(), 0);
}

}  // namespace
