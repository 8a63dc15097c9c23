// Buttons and labels in a real window under Xvfb, driven by XTest input.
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
#include "uilib/controls/static_label.h"

namespace {

using namespace std::chrono_literals;

// Screen position of the window. Input helpers take screen coordinates, so tests add these to a
// point inside the window.
constexpr int kLeft = 200;
constexpr int kTop = 150;

// Makes Create public so the fixture can call it.
class Window : public CxCoreUi {
 public:
  using CxCoreUi::Create;
};

// A warp into a window brings an enter, not a move: arrive with two moves.
bool MoveInto(int x, int y) { return test_input::MoveTo(x - 4, y) && test_input::MoveTo(x, y); }

// Shows an enabled button, a disabled one and a label in a real window, and logs the buttons'
// signals as text such as "share/click". The window is given pointers to controls that are members
// here, so the fixture keeps them alive while the window exists.
class ButtonWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_input::Available());
    SetScreenDpiForTesting(96);
    window_.SetBkColor(Gdiplus::Color(255, 250, 250, 250));
    window_.SetLayered(true);
    Style(share_, L"Share", CxRect(20, 20, 140, 56));
    Style(disabled_, L"Disabled", CxRect(160, 20, 280, 56));
    disabled_.SetEnable(false);
    // The label has no size of its own; SetText with true fits it to its text.
    const CxRect labelPos(20, 80, 0, 0);
    label_.SetPos(&labelPos, false);
    label_.SetFontSize(14);
    label_.SetTextColor(0xFF303030);
    label_.SetText(L"Label 标签", true);
    window_.AddControl(&share_, false);
    window_.AddControl(&disabled_, false);
    window_.AddControl(&label_, false);
    hwnd_ = window_.Create(nullptr, RECT{kLeft, kTop, kLeft + 300, kTop + 120}, L"buttons",
                           WS_POPUP | WS_VISIBLE, 0);
    ASSERT_NE(hwnd_, nullptr);
    // Lets the window appear before the listeners are connected, so signals raised while it opens
    // stay out of the log.
    PumpFor(300ms);
    for (CxButton* button : {&share_, &disabled_}) {
      const std::string name = button == &share_ ? "share" : "disabled";
      button->ConnectClick([this, name](CxAncestor*) { log_.push_back(name + "/click"); });
      button->ConnectLButtonDown([this, name] { log_.push_back(name + "/down"); });
      button->ConnectNoArg("id/mouse/enter/s", [this, name] { log_.push_back(name + "/enter"); });
      button->ConnectNoArg("id/mouse/leave/s", [this, name] { log_.push_back(name + "/leave"); });
      button->ConnectNoArg(kButtonHoverSignal, [this, name] { log_.push_back(name + "/hover"); });
    }
  }
  void TearDown() override {
    // TearDown also runs when SetUp failed, so the handle may still be null. The native window
    // goes first, while the controls and the log its signals write to still exist.
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
    PumpFor(100ms);
  }
  void Style(CxButton& button, const std::wstring& text, const CxRect& rect) {
    const CxRect pos(rect.left, rect.top, rect.right, rect.bottom);
    button.SetPos(&pos, false);
    button.SetBkColors(0xFFE6E6E6, 0xFFCCE4FF, 0xFF3D7CC9, 0xFFF0F0F0);
    button.SetBorderColor(0xFF8090A0, false);
    button.SetTextFormat(0x25);
    button.SetFontSize(14);
    button.SetTextColors(StStateColors{0xFF202020, 0xFF003366, 0xFFFFFFFF, 0xFFA0A0A0, true});
    button.SetText(text, false);
  }
  // Pumps messages until the entry appears and returns false if it does not come. Entries are not
  // removed, so an older one satisfies the wait at once; clear the log before waiting for a
  // repeat.
  bool Logged(const std::string& entry) {
    return PumpUntil([&] {
      for (const std::string& e : log_)
        if (e == entry) return true;
      return false;
    });
  }
  // Looks at the log as it stands without pumping, so pump first when a late signal matters.
  int Count(const std::string& entry) const {
    int n = 0;
    for (const std::string& e : log_) n += e == entry ? 1 : 0;
    return n;
  }
  void Shot(const std::string& name) {
    // Gives the window time to repaint after the last state change before it is captured.
    PumpFor(200ms);
    SaveWindowArtifact(hwnd_, "button-window/" + name);
  }

  Window window_;
  HWND hwnd_ = nullptr;
  CxButton share_;
  CxButton disabled_;
  CxStatic label_;
  std::vector<std::string> log_;
};

TEST_F(ButtonWindowTest, HoverLeaveClickAndDoubleClick) {
  Shot("normal");
  // Inside the first button, which spans 20 to 140 by 20 to 56 in the window.
  ASSERT_TRUE(MoveInto(kLeft + 60, kTop + 38));
  ASSERT_TRUE(Logged("share/enter"));
  EXPECT_EQ(share_.GetState(), kStateHover);
  // Resting on the button raises its hover signal.
  ASSERT_TRUE(Logged("share/hover"));
  Shot("hover");

  ASSERT_TRUE(test_input::Press(1));
  ASSERT_TRUE(Logged("share/down"));
  EXPECT_EQ(share_.GetState(), kStatePressed);
  Shot("pressed");
  ASSERT_TRUE(test_input::Release(1));
  ASSERT_TRUE(Logged("share/click"));
  EXPECT_EQ(share_.GetState(), kStateHover);

  // Right of the first button's edge at 140 and below both buttons, so neither is hovered.
  ASSERT_TRUE(MoveInto(kLeft + 150, kTop + 100));
  ASSERT_TRUE(Logged("share/leave"));
  EXPECT_EQ(share_.GetState(), kStateNormal);

  // Without this the click logged above would satisfy the wait below.
  log_.clear();
  ASSERT_TRUE(test_input::DoubleClick(kLeft + 60, kTop + 38));
  ASSERT_TRUE(Logged("share/click"));
  PumpFor(300ms);
  EXPECT_GE(Count("share/click"), 1);
  // The second press of a double click may or may not raise its own click, so one or two are
  // accepted.
  EXPECT_LE(Count("share/click"), 2);
}

TEST_F(ButtonWindowTest, DisabledButtonRaisesNothing) {
  ASSERT_TRUE(MoveInto(kLeft + 220, kTop + 38));
  PumpFor(400ms);
  Shot("disabled-hovered");
  ASSERT_TRUE(test_input::Click(kLeft + 220, kTop + 38));
  PumpFor(300ms);
  // Enabled at the end to show that input received while disabled is not delivered afterwards.
  disabled_.SetEnable(true);
  PumpFor(100ms);
  // rfind with position 0 returns 0 just when the entry starts with the prefix.
  for (const std::string& e : log_) EXPECT_NE(e.rfind("disabled/", 0), 0u) << e;
  EXPECT_EQ(disabled_.GetState(), kStateNormal);
}

TEST_F(ButtonWindowTest, PressOnDisabledButtonThenEnabledBeforeReleaseDoesNotClick) {
  ASSERT_TRUE(MoveInto(kLeft + 220, kTop + 38));
  PumpFor(200ms);
  ASSERT_TRUE(test_input::Press(1));
  // The press must be handled while the button is still disabled. Without this pump it could still
  // be queued and reach the button after it is enabled.
  PumpFor(200ms);
  disabled_.SetEnable(true);
  ASSERT_TRUE(test_input::Release(1));
  PumpFor(300ms);
  EXPECT_EQ(Count("disabled/click"), 0);
  EXPECT_EQ(Count("disabled/down"), 0);
}

}  // namespace
