/*
 * Checks how the text engine keeps its scroll range and position in step with the text, and what
 * it tells the host about them. The tests change text, selection or host settings, then compare
 * the answers of TxGetVScroll and TxGetHScroll with the calls the fake host recorded. Those
 * records pile up, so tests that look at a single step clear them just before it.
 */
#include "tests/platform/text/engine_fixture.h"

namespace rtx::testing {
namespace {

using TextScroll = EngineTest;

// Ends each line in a carriage return, the paragraph mark of rich edit text, so an empty line
// follows the last numbered one.
std::wstring Lines(int n) {
  std::wstring text;
  for (int i = 0; i < n; ++i) text += L"line " + std::to_wstring(i) + L"\r";
  return text;
}

TEST_F(TextScroll, GrowingPastTheViewShowsTheBarAndSetsTheRangeOnce) {
  SetText(L"short");
  EXPECT_EQ(host_.scroll_log, std::vector<std::string>{});  // still fits: the bar stays hidden
  // Puts the caret behind the five letters, so the new lines are appended rather than inserted in
  // front.
  Select(5, 5);
  host_.scroll_log.clear();
  ReplaceSel(Lines(20).c_str());
  LONG min = -1, max = -1, pos = -1, page = -1;
  BOOL enabled = FALSE;
  services_->TxGetVScroll(&min, &max, &pos, &page, &enabled);
  EXPECT_EQ(min, 0);
  EXPECT_EQ(page, 100);
  EXPECT_GT(max, page);
  EXPECT_TRUE(enabled);
  // The whole log is compared, so order and number both count: show the bar, then set its range,
  // then its position, each once. The first number is the bar, SB_VERT being 1.
  const std::vector<std::string> expected = {"show 1 1", "range 1 0 " + std::to_string(max),
                                             "pos 1 " + std::to_string(pos)};
  EXPECT_EQ(host_.scroll_log, expected);
  EXPECT_EQ(pos, max - page);  // the caret at the end was scrolled into view
  host_.scroll_log.clear();
  Select(0, 0);  // focus is off: selection does not scroll
  EXPECT_EQ(host_.scroll_log, std::vector<std::string>{});
  SetText(L"");
  // Hiding the bar has to be the first thing the host hears once the text fits again.
  EXPECT_EQ(host_.scroll_log.front(), "show 1 0");
}

TEST_F(TextScroll, DisableNoScrollKeepsTheBarAndDisablesIt) {
  host_.scroll_bars = WS_VSCROLL | ES_DISABLENOSCROLL;
  // The running engine was activated with the old style, so another takes its place. The log is
  // cleared in between to keep out whatever the first one reports while going away.
  services_->Release();
  host_.scroll_log.clear();
  services_ = host_.Create();  // activation hands the bar state over
  SetText(L"a");
  ASSERT_GE(host_.scroll_log.size(), 2u);
  EXPECT_EQ(host_.scroll_log[0], "show 1 1");
  // 3 is ESB_DISABLE_BOTH: the single letter fits, so the bar stays visible with both arrows
  // disabled.
  EXPECT_EQ(host_.scroll_log[1], "enable 1 3");
}

TEST_F(TextScroll, PropertyChangeHandsTheBarStateOverAgain) {
  SetText(Lines(20).c_str());
  host_.scroll_log.clear();
  services_->OnTxPropertyBitsChange(TXTBIT_SCROLLBARCHANGE, TXTBIT_SCROLLBARCHANGE);
  ASSERT_EQ(host_.scroll_log.size(), 3u);
  EXPECT_EQ(host_.scroll_log[0], "show 1 1");
}

TEST_F(TextScroll, ScrollMessagesClampAndNotify) {
  SetText(Lines(40).c_str());
  Send(EM_SETEVENTMASK, 0, ENM_SCROLL);
  LONG max = 0, page = 0;
  services_->TxGetVScroll(nullptr, &max, nullptr, &page, nullptr);
  // Thumb positions travel in the high word of wParam, so 50 is shifted left by 16; 60000 lies
  // past the end and must be cut to max - page. The cases share one engine and build on each
  // other: SB_LINEUP starts from the bottom that SB_BOTTOM reached, where it has room to move.
  const struct {
    WPARAM w;
    int expect;
  } cases[] = {
      {SB_THUMBPOSITION | (50u << 16), 50},
      {SB_THUMBPOSITION | (60000u << 16), static_cast<int>(max - page)},
      {SB_TOP, 0},
      {SB_BOTTOM, static_cast<int>(max - page)},
      {SB_LINEUP, -1},
  };
  for (const auto& c : cases) {
    host_.notifications.clear();
    Send(WM_VSCROLL, c.w);
    LONG pos = -1;
    services_->TxGetVScroll(nullptr, nullptr, &pos, nullptr, nullptr);
    // A negative expectation means the exact position depends on the line height, so just the
    // upper limit and the notification are checked.
    if (c.expect >= 0) {
      EXPECT_EQ(pos, c.expect);
    }
    EXPECT_LT(pos, max - page + 1);
    EXPECT_EQ(host_.Count(EN_VSCROLL), 1);
  }
}

TEST_F(TextScroll, ShrinkingTextPullsTheScrollBack) {
  SetText(Lines(40).c_str());
  Send(WM_VSCROLL, SB_BOTTOM);
  Select(0, -1);
  ReplaceSel(L"one line");
  LONG pos = -1;
  services_->TxGetVScroll(nullptr, nullptr, &pos, nullptr, nullptr);
  // Engine, host scroll bar and the drawn position of the first character must agree that the view
  // is back at the top.
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(host_.scroll_pos[SB_VERT], 0);
  EXPECT_EQ(PosFromChar(0).y, 0);
}

TEST_F(TextScroll, LineScrollMovesTheFirstVisibleLine) {
  SetText(Lines(40).c_str());
  EXPECT_EQ(Send(EM_GETFIRSTVISIBLELINE), 0);
  EXPECT_EQ(Send(EM_LINESCROLL, 0, 5), TRUE);
  EXPECT_EQ(Send(EM_GETFIRSTVISIBLELINE), 5);
  EXPECT_EQ(Send(EM_LINESCROLL, 0, -2), TRUE);
  EXPECT_EQ(Send(EM_GETFIRSTVISIBLELINE), 3);
  EXPECT_EQ(Send(EM_LINESCROLL, 0, 0), TRUE);
  EXPECT_EQ(Send(EM_GETFIRSTVISIBLELINE), 3);
  Send(EM_LINESCROLL, 0, -100);
  EXPECT_EQ(Send(EM_GETFIRSTVISIBLELINE), 0);
  // Scrolled lines move on screen.
  Send(EM_LINESCROLL, 0, 2);
  EXPECT_LT(PosFromChar(static_cast<LONG>(Send(EM_LINEINDEX, 2))).y, 2);
}

TEST_F(TextScroll, FullPrecisionScrollReachesBeyondSixteenBits) {
  SetText(Lines(5000).c_str());
  LONG max = 0, page = 0;
  services_->TxGetVScroll(nullptr, &max, nullptr, &page, nullptr);
  ASSERT_GT(max, 70000);
  // WM_VSCROLL has 16 bits for a position, at most 65535, so 70000 has to go through the POINT of
  // EM_SETSCROLLPOS.
  POINT target{0, 70000};
  EXPECT_EQ(Send(EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&target)), 1);
  LONG pos = 0;
  services_->TxGetVScroll(nullptr, nullptr, &pos, nullptr, nullptr);
  EXPECT_EQ(pos, 70000);
  EXPECT_EQ(host_.scroll_pos[SB_VERT], 70000);
  const LONG first = static_cast<LONG>(Send(EM_GETFIRSTVISIBLELINE));
  EXPECT_GT(first, 3000);
}

TEST_F(TextScroll, CaretFollowsTypingWhileFocused) {
  // Needed first, because a selection change does not scroll the view without the focus.
  Send(WM_SETFOCUS);
  SetText(Lines(30).c_str());
  Select(0, -1);
  Select(-1, 0);  // collapse to the end: focused, so it scrolls
  LONG pos = 0;
  services_->TxGetVScroll(nullptr, nullptr, &pos, nullptr, nullptr);
  EXPECT_GT(pos, 0);
  EXPECT_EQ(host_.caret_w, 1);
  EXPECT_GT(host_.caret_h, 10);
  EXPECT_TRUE(host_.caret_visible);
  Select(0, 3);
  EXPECT_FALSE(host_.caret_visible);  // hidden over a selection
  Send(WM_KILLFOCUS);
  EXPECT_FALSE(host_.caret_visible);
}

TEST_F(TextScroll, NoWrapScrollsSideways) {
  host_.bits &= ~TXTBIT_WORDWRAP;
  host_.scroll_bars = WS_HSCROLL | ES_AUTOHSCROLL;
  Make();
  Send(WM_SETFOCUS);
  SetText(L"");
  Type(L"a long line that goes on well past the right edge of the view");
  EXPECT_EQ(Send(EM_GETLINECOUNT), 1);
  LONG pos = 0, max = 0, page = 0;
  services_->TxGetHScroll(nullptr, &max, &pos, &page, nullptr);
  EXPECT_GT(max, page);
  // The caret is at the end of the typed line, so keeping it in view takes the position as far
  // right as it goes.
  EXPECT_EQ(pos, max - page);
  // SB_TOP has the same value as SB_LEFT, so it also means the left end.
  Send(WM_HSCROLL, SB_TOP);
  services_->TxGetHScroll(nullptr, nullptr, &pos, nullptr, nullptr);
  EXPECT_EQ(pos, 0);
}

TEST_F(TextScroll, AScrollMovesTheViewInsteadOfRedrawingIt) {
  // Each scroll hands the host the move of the view's pixels (the text going the other way)
  // with the view as scroll and clip rectangle; the view is not invalidated as a whole.
  struct Case {
    const char* name;
    bool wrap;
    UINT message;
    WPARAM code;
    // Signs of the expected pixel move: -1 is up or left, because scrolling forward moves the text
    // back.
    int dx_sign, dy_sign;
  };
  const Case cases[] = {
      {"line down", true, WM_VSCROLL, SB_LINEDOWN, 0, -1},
      {"page down", true, WM_VSCROLL, SB_PAGEDOWN, 0, -1},
      {"to the end", true, WM_VSCROLL, SB_BOTTOM, 0, -1},
      {"right", false, WM_HSCROLL, SB_LINEDOWN, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.wrap) {
      host_.bits |= TXTBIT_WORDWRAP;
      host_.scroll_bars = WS_VSCROLL | ES_AUTOVSCROLL;
    } else {
      host_.bits &= ~TXTBIT_WORDWRAP;
      host_.scroll_bars = WS_HSCROLL | ES_AUTOHSCROLL;
    }
    Make();
    SetText(c.wrap ? Lines(40).c_str()
                   : L"a long line that goes on well past the right edge of the view, and on");
    // Cleared after the text is set, so its own layout and drawing do not count.
    host_.invalidated.clear();
    host_.scrolls.clear();
    Send(c.message, c.code);
    ASSERT_EQ(host_.scrolls.size(), 1u);
    const auto& scroll = host_.scrolls.front();
    EXPECT_EQ(scroll.dx == 0 ? 0 : (scroll.dx < 0 ? -1 : 1), c.dx_sign);
    EXPECT_EQ(scroll.dy == 0 ? 0 : (scroll.dy < 0 ? -1 : 1), c.dy_sign);
    LONG pos = 0;
    if (c.wrap) {
      services_->TxGetVScroll(nullptr, nullptr, &pos, nullptr, nullptr);
      // The view starts at 0, so the distance moved equals the new position with its sign turned:
      // a position of 16 means a dy of -16.
      EXPECT_EQ(-scroll.dy, pos);
    } else {
      services_->TxGetHScroll(nullptr, nullptr, &pos, nullptr, nullptr);
      EXPECT_EQ(-scroll.dx, pos);
    }
    EXPECT_EQ(scroll.scroll.top, host_.client.top);
    EXPECT_EQ(scroll.scroll.bottom, host_.client.bottom);
    EXPECT_EQ(scroll.clip.left, scroll.scroll.left);
    EXPECT_EQ(scroll.clip.bottom, scroll.scroll.bottom);
    EXPECT_EQ(scroll.flags, SW_INVALIDATE);
    EXPECT_TRUE(host_.invalidated.empty());
    // Gets to the end first, since most cases stop short of it; the second send then has no
    // distance left to cover.
    Send(c.message, SB_BOTTOM);
    host_.scrolls.clear();
    Send(c.message, SB_BOTTOM);  // already there: nothing moves
    EXPECT_TRUE(host_.scrolls.empty());
  }
}

TEST_F(TextScroll, PropertyChangeRereadsTheClientRectAndRewraps) {
  SetText(L"alpha beta gamma delta epsilon zeta eta theta");
  const LRESULT before = Send(EM_GETLINECOUNT);
  host_.client = RECT{0, 0, 80, 100};  // the host moved its rect without naming it
  services_->OnTxPropertyBitsChange(TXTBIT_EXTENTCHANGE, TXTBIT_EXTENTCHANGE);
  EXPECT_GT(Send(EM_GETLINECOUNT), before);
  host_.bits &= ~TXTBIT_WORDWRAP;
  // The notice names the view inset alone, so the single line counted next shows that wrapping is
  // read again as well.
  services_->OnTxPropertyBitsChange(TXTBIT_VIEWINSETCHANGE, 0);  // wrap changed, unreported
  EXPECT_EQ(Send(EM_GETLINECOUNT), 1);
}

}  // namespace
}  // namespace rtx::testing
