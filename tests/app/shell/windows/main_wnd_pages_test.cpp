// The main window's nothing-found page as it shows on screen.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "app/shell/main_wnd.h"
#include "platform/win/dialog.h"
#include "tests/app/shell/windows/shell_window_fixture.h"
#include "tests/support/screenshot.h"
#include "uilib/controls/button.h"

namespace {

using namespace std::chrono_literals;

class MainWndPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_input::Available());
    SetScreenDpiForTesting(96);
    window_ = std::make_unique<MainWnd>(nullptr);
    ASSERT_NE(window_->CreateMainWindow(), nullptr);
  }
  void TearDown() override {
    if (window_->m_hWnd != nullptr) DestroyWindow(window_->m_hWnd);
    PumpFor(100ms);
    window_.reset();
    // The window's final message asked the loop to end; the next test's loop must not see it.
    MSG quit;
    while (PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    // Taking it ended the thread's loop; a loop entered again serves other threads' sends again.
    RunModalLoop([] { return true; });
  }
  std::unique_ptr<MainWnd> window_;
};

// Every control of the page, its hint lines above all, lies inside the page: a line wider than
// the page is cut off on the right.
TEST_F(MainWndPagesTest, NothingFoundPageKeepsItsPictureAndHintsInsideThePage) {
  // Without an engine the start-up search finds nothing: after the splash and the search's
  // time the window shows the page.
  CxTab& page = window_->page(2);
  // The picture and the hints' three lines.
  ASSERT_EQ(page.GetChildCount(), 4);
  ASSERT_TRUE(PumpUntil(
      [&] { return page.IsVisible() && page.GetChild(3)->GetRect()->top > page.GetRect()->top; },
      15s));
  const CxRect& inside = *page.GetRect();
  for (int index = 0; index < page.GetChildCount(); ++index) {
    SCOPED_TRACE(index);
    const CxRect& rect = *page.GetChild(index)->GetRect();
    EXPECT_GE(rect.left, inside.left);
    EXPECT_LE(rect.right, inside.right);
    EXPECT_GE(rect.top, inside.top);
    EXPECT_LE(rect.bottom, inside.bottom);
  }
  PumpFor(200ms);
  SaveWindowArtifact(window_->m_hWnd, "shell-windows/nothing-found");
}

}  // namespace
