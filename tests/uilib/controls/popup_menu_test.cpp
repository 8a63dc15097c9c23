/*
 * Checks popup menus, and the tooltip a button opens, by creating real windows, sending them mouse
 * input and reading back their screen rectangles. The fixture builds a self-deleting popup, and
 * its pointer turning null is how a test learns that the popup has closed. Window work happens
 * only as messages are pumped, so each step that depends on a result first pumps for a fixed time
 * or until a condition holds. The order matters: configure the popup, create its window, set text
 * that should resize it, show it, then move the mouse.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/win/win.h"
#include "tests/support/screenshot.h"
#include "tests/support/xtest_input.h"
#include "uilib/base/dpi.h"
#include "uilib/controls/button.h"
#include "uilib/windows/core_ui.h"
#include "uilib/controls/popup_menu.h"

using namespace std::chrono_literals;

namespace {

constexpr DWORD kTipStyle = WS_POPUP | WS_CLIPCHILDREN;
// WS_EX_NOACTIVATE keeps the popup from taking activation. Neither constant holds WS_VISIBLE, so a
// created popup stays hidden until Show.
constexpr DWORD kTipExStyle = WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;

// A popup that counts the close commands it gets and clears the test's pointer when it is gone.
class CountingPopup : public CxPoPupMenu {
 public:
  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override {
    // Counted before the base class handles the command, since handling it may end in the popup
    // deleting itself.
    if (msg == WM_SYSCOMMAND && wParam == SC_CLOSE) ++*closes;
    return CxPoPupMenu::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
  }
  // Points at the fixture's counter and is dereferenced without a check, so it must be set before
  // a close command can arrive.
  int* closes = nullptr;
};

// A button that lets the test see its tooltip popup.
class TipButton : public CxButton {
 public:
  CxToolTipWindow* Tip() const { return toolTipPopup_; }
};

RECT WindowRect(HWND hwnd) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  return rect;
}

class PopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // At 96 DPI one logical unit is one pixel, so the sizes below can be compared exactly.
    SetScreenDpiForTesting(96);
    // A skip here bypasses the test body but TearDown still runs, which is why alive_ may be null
    // there.
    if (!test_input::Available()) GTEST_SKIP() << "no XTest";
  }
  void TearDown() override {
    if (alive_ != nullptr && IsWindow(alive_->m_hWnd)) DestroyWindow(alive_->m_hWnd);
    // Gives messages left over from the destroyed window time to run before the next test starts.
    PumpFor(150ms);
  }
  // A popup deleting itself when its window is gone; alive_ is cleared then.
  CountingPopup* Make() {
    auto* popup = new CountingPopup();
    popup->closes = &closes_;
    alive_ = popup;
    popup->SetAutoDelete(&alive_, true);
    return popup;
  }
  // The tooltip's set-up.
  void MakeTip(CountingPopup* popup, bool lines) {
    popup->SetCloseOnMouseLeave(false);
    popup->SetFlags(0);
    popup->SetMode(kPopupLabel | 1);
    // The last value, 30, is the height of a one-line tip. The first, 12, appears on both sides of
    // the text, and the 6 is added only for text of several lines.
    popup->SetMargins(12, lines ? 6 : 0, 0, 30);
  }
  HWND Create(CountingPopup* popup, int x, int y) {
    popup->SetDpiScale(false);
    // The 200 x 80 size is a starting value that SetText replaces once the window exists.
    return popup->Create(nullptr, RECT{x, y, x + 200, y + 80}, L"", kTipStyle, kTipExStyle);
  }
  void Show(CountingPopup* popup) {
    ShowWindow(popup->m_hWnd, SW_SHOWNOACTIVATE);
    PumpUntil([&] { return IsWindowVisible(popup->m_hWnd) != FALSE; });
    PumpFor(150ms);
  }

  // Typed as the base class because SetAutoDelete takes its address. Null means the popup object
  // is gone, so a test must not use its own popup pointer after that.
  CxCoreUi* alive_ = nullptr;
  int closes_ = 0;
};

TEST_F(PopupTest, TipHoldsOnlyItsLabelAndIsSizedToTheText) {
  CountingPopup* popup = Make();
  MakeTip(popup, false);
  ASSERT_NE(Create(popup, 300, 300), nullptr);
  EXPECT_EQ(popup->GetCount(), 1u);
  EXPECT_TRUE(popup->Contains(&popup->GetLabel()));
  EXPECT_EQ(popup->GetLabel().GetTextFormat(), 0x8024u);
  popup->SetText(L"投屏到这台设备");
  CxStatic& label = popup->GetLabel();
  EXPECT_EQ(label.GetHeight(), 30);
  const RECT rect = WindowRect(popup->m_hWnd);
  EXPECT_EQ(rect.bottom - rect.top, 30);
  // 24 is the margin of 12 on the left and again on the right.
  EXPECT_EQ(rect.right - rect.left, label.GetWidth() + 24);
  EXPECT_EQ(rect.left, 300) << "sizing never moves the window";
  EXPECT_GT(label.GetWidth(), 30);
}

TEST_F(PopupTest, ALineFeedLaysTheLabelOutOverSeveralLines) {
  CountingPopup* popup = Make();
  MakeTip(popup, true);
  ASSERT_NE(Create(popup, 300, 300), nullptr);
  popup->SetText(L"第一行\n第二行");
  CxStatic& label = popup->GetLabel();
  EXPECT_EQ(label.GetTextFormat(), 0u);
  const RECT rect = WindowRect(popup->m_hWnd);
  // The window takes its height from the measured label here, not from the fixed 30 of a one-line
  // tip.
  EXPECT_EQ(rect.bottom - rect.top, label.GetHeight());
  EXPECT_GT(label.GetHeight(), 30) << "two lines and the 6 pixels they get";
}

TEST_F(PopupTest, TextSetBeforeTheWindowLeavesTheCreatedSize) {
  CountingPopup* popup = Make();
  MakeTip(popup, false);
  // There is no window to resize yet, so the text is stored and the later Create keeps its own 200
  // x 80.
  popup->SetText(L"提示");
  EXPECT_EQ(popup->GetLabel().GetText(), L"提示");
  ASSERT_NE(Create(popup, 300, 300), nullptr);
  const RECT rect = WindowRect(popup->m_hWnd);
  EXPECT_EQ(rect.right - rect.left, 200);
  EXPECT_EQ(rect.bottom - rect.top, 80);
}

TEST_F(PopupTest, LeavingClosesOnceOrNotAtAllForATip) {
  struct Case {
    bool closeOnLeave;
    int closes;
  };
  for (const Case& c : {Case{true, 1}, Case{false, 0}}) {
    // Both cases run in one fixture, so the count of the first must not carry into the second.
    closes_ = 0;
    CountingPopup* popup = Make();
    MakeTip(popup, false);
    popup->SetCloseOnMouseLeave(c.closeOnLeave);
    // The pointer starts outside, so that the moves below really enter the popup.
    test_input::MoveTo(100, 100);
    ASSERT_NE(Create(popup, 400, 300), nullptr);
    popup->SetText(L"离开测试");
    Show(popup);
    // Sizing to the text leaves the popup only 30 pixels high, so both moves stay near its corner:
    // 5, 10 and then 10, 12 from the top left. The popup has to see the mouse inside before it can
    // notice it leaving.
    test_input::MoveTo(405, 310);
    PumpFor(100ms);
    test_input::MoveTo(410, 312);
    PumpFor(150ms);
    test_input::MoveTo(100, 100);
    if (c.closeOnLeave) {
      EXPECT_TRUE(PumpUntil([&] { return alive_ == nullptr; }));
    } else {
      // Nothing signals that a close did not happen, so the test waits long enough for a wrong one
      // to show up.
      PumpFor(400ms);
      EXPECT_NE(alive_, nullptr) << "a tip stays while the mouse is outside";
    }
    EXPECT_EQ(closes_, c.closes) << c.closeOnLeave;
    // The surviving tip must go now, because the next Make overwrites alive_ and TearDown would no
    // longer find it.
    if (alive_ != nullptr) DestroyWindow(alive_->m_hWnd);
    PumpFor(100ms);
  }
}

TEST_F(PopupTest, AnItemClickReportsItsTextAndClosesWithOrWithoutACallback) {
  for (bool withCallback : {true, false}) {
    CountingPopup* popup = Make();
    popup->SetMode(kPopupLabel | 1);
    popup->SetFlags(1);
    popup->SetMargins(0, 0, 0, 30);
    popup->SetCloseOnMouseLeave(false);
    std::vector<std::wstring> clicked;
    if (withCallback) popup->SetClickCallback([&](const std::wstring& t) { clicked.push_back(t); });
    CxButton& button = popup->GetButton(0);
    button.SetFixedWidth(80);
    button.SetText(L"确定", false);
    ASSERT_NE(Create(popup, 400, 300), nullptr);
    popup->GetLabel().SetText(L"选择", false);
    Show(popup);
    const CxRect* rect = button.GetRect();
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->top, 30);
    // The button is 80 wide and starts 30 down, so 40, 50 lies on its middle column, 20 below its
    // top. Arriving 3 pixels short first gives it a hover before the click.
    test_input::MoveTo(400 + 40 - 3, 300 + 50);
    PumpFor(50ms);
    test_input::Click(400 + 40, 300 + 50);
    EXPECT_TRUE(PumpUntil([&] { return alive_ == nullptr; })) << withCallback;
    if (withCallback) {
      // Comparing the whole vector also proves that one click reports once.
      EXPECT_EQ(clicked, std::vector<std::wstring>{L"确定"});
    }
    // The next popup opens at the same place and should not appear under the pointer.
    test_input::MoveTo(100, 100);
    PumpFor(100ms);
  }
}

TEST_F(PopupTest, AClickOnTheBareSurfaceReportsAnEmptyText) {
  CountingPopup* popup = Make();
  popup->SetMode(1);
  popup->SetFlags(0);
  popup->SetCloseOnMouseLeave(false);
  std::vector<std::wstring> clicked;
  popup->SetClickCallback([&](const std::wstring& t) { clicked.push_back(t); });
  ASSERT_NE(Create(popup, 400, 300), nullptr);
  Show(popup);
  test_input::MoveTo(447, 340);
  PumpFor(50ms);
  test_input::Click(450, 340);
  ASSERT_TRUE(PumpUntil([&] { return !clicked.empty(); }));
  EXPECT_EQ(clicked, std::vector<std::wstring>{L""});
  EXPECT_NE(alive_, nullptr) << "a surface click does not close the popup";
}

TEST_F(PopupTest, AControlsTipShowsAfterHoverAndGoesOnLeave) {
  CxCoreUi window;
  auto* button = new TipButton();
  button->SetText(L"共享", false);
  const CxRect pos(20, 20, 140, 60, true);
  button->SetPos(&pos, false);
  button->SetBkColors(0xFFE0E8F0, 0xFFC8D8F0, 0xFFB0C8F0, 0xFFEEEEEE);
  button->SetToolTip(L"把桌面投到所选设备");
  window.AddControl(button, true);
  test_input::MoveTo(50, 50);
  ASSERT_NE(
      window.Create(nullptr, RECT{300, 300, 500, 400}, L"tip-owner", WS_POPUP | WS_VISIBLE, 0),
      nullptr);
  window.LayoutControls();
  PumpFor(300ms);
  const CxRect* rect = button->GetRect();
  // Control rectangles are relative to the window, whose origin is 300, 300 and which has no
  // frame. If the button keeps 20..140 by 20..60, its centre is 380, 340 on the screen.
  const int x = 300 + (rect->left + rect->right) / 2;
  const int y = 300 + (rect->top + rect->bottom) / 2;
  test_input::MoveTo(x - 3, y);
  PumpFor(50ms);
  test_input::MoveTo(x, y);
  ASSERT_TRUE(PumpUntil([&] { return button->Tip() != nullptr; })) << "the hover opens the tip";
  // The handle is copied because the tooltip object is gone by the time the test asks whether its
  // window still exists.
  const HWND tip = button->Tip()->GetToolTipHwnd();
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }));
  PumpFor(200ms);
  const RECT tipRect = WindowRect(tip);
  // The tip opens at the pointer's x and 20 pixels below it, so for a pointer at 380, 340 it
  // starts at 380, 360.
  EXPECT_EQ(tipRect.left, x);
  EXPECT_EQ(tipRect.top, y + 20);
  EXPECT_EQ(tipRect.bottom - tipRect.top, 30);
  EXPECT_NE(GetFocus(), tip) << "a tip never takes the focus";
  SaveScreenArtifact(300, 300, tipRect.right - 300 + 10, tipRect.bottom - 300 + 10,
                     "tooltip-shown");
  test_input::MoveTo(100, 100);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(tip); })) << "leaving closes the tip";
  EXPECT_EQ(button->Tip(), nullptr);
  DestroyWindow(window.m_hWnd);
  PumpFor(100ms);
}

}  // namespace
