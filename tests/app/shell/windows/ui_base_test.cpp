// The application's window base: messages reach the library's window, hooks run in order.
#include "app/shell/ui_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/window_dc.h"
#include "tests/app/shell/windows/shell_window_fixture.h"
#include "uilib/render/cx_graphics.h"

namespace {

// Records the name of each paint hook as it is called, so a test can compare the whole order at
// once.
class HookedWindow : public UiBase {
 public:
  void OnPaintDC(HDC* dc) override { calls.push_back(dc != nullptr ? "dc" : "no dc"); }
  void OnPaintGraphics(CxGraphics&) override { calls.push_back("graphics"); }
  void OnPaintOverlay(CxGraphics&) override { calls.push_back("overlay"); }

  std::vector<std::string> calls;
};

using UiBaseTest = ShellWindowTest;

TEST_F(UiBaseTest, OtherMapsAreNotHandled) {
  // Starts at a non-zero value so that a write to the result would be noticed.
  LRESULT result = 7;
  EXPECT_FALSE(owner_.ProcessWindowMessage(owner_.m_hWnd, WM_CLOSE, 0, 0, result, 1));
  EXPECT_EQ(result, 7);
}

TEST_F(UiBaseTest, ACreatedWindowBehavesAsTheLibrarysWindow) {
  // The library's window subclasses itself at WM_CREATE and sizes its core: both happened.
  RECT client{};
  GetClientRect(owner_.m_hWnd, &client);
  // The owner is 1000 - 400 = 600 wide, and a plain popup has no frame to take from its client
  // area.
  EXPECT_EQ(client.right, 600);
  EXPECT_EQ(owner_.GetHwnd(), owner_.m_hWnd);
  // Copied first, because destroying the window clears m_hWnd; TearDown then finds null and skips
  // its own destroy.
  HWND window = owner_.m_hWnd;
  DestroyWindow(window);
  EXPECT_EQ(owner_.m_hWnd, nullptr);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(UiBaseTest, PaintHooksRunInOrder) {
  // No window is created: the hooks are called directly on a 10 x 10 memory bitmap.
  HookedWindow window;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 10, 10);
  HGDIOBJ old = SelectObject(memory, bitmap);
  window.PaintHooks(&memory, RECT{0, 0, 10, 10});
  // The bitmap must be selected out of the device context before it can be deleted.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(window.calls, (std::vector<std::string>{"dc", "graphics", "overlay"}));
}

}  // namespace
