// Owned windows stay above their owner on the screen, however the owner is brought forward.

#include <cairo.h>

#include <cstring>
#include <functional>

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/window_dc.h"
#include "tests/platform/win/host/host_fixture.h"
#include "tests/support/screenshot.h"

namespace hosttest {
namespace {

// Checks stacking by the colours that reach the screen, not by what the window calls report. The
// owner paints itself blue and its owned window red; after each way of raising the owner, one
// pixel is read where the two overlap and one where only the owner lies.
class OwnedStackingTest : public HostTest {};

uint32_t ScreenPixel(int x, int y) {
  cairo_surface_t* shot = CaptureScreenArea(x, y, 1, 1);
  // A failed capture reads as 0, which matches neither red nor blue.
  if (shot == nullptr) return 0;
  uint32_t pixel = 0;
  std::memcpy(&pixel, cairo_image_surface_get_data(shot), sizeof(pixel));
  cairo_surface_destroy(shot);
  return pixel & 0xFFFFFF;
}

struct RaiseCase {
  const char* what;
  std::function<void(HWND owner)> raise;
};

TEST_F(OwnedStackingTest, OwnedWindowStaysAboveItsOwnerBroughtForward) {
  // Captured by reference, because the handler is installed before the window exists.
  HWND owner = nullptr;
  // The owner paints blue, the window it owns red.
  Answering() = [&](HWND h, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    cairo_t* cr = cairo_create(GetDCSurface(dc));
    cairo_set_source_rgb(cr, h == owner ? 0 : 1, 0, h == owner ? 1 : 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    EndPaint(h, &ps);
    return 0;
  };
  owner = Keep(ShowWindowAt(300, 200, 300, 240));
  const HWND owned = Keep(ShowWindowAt(380, 260, 120, 100, WS_POPUP, 0, owner));
  const RaiseCase cases[] = {
      {"foreground", [](HWND w) { SetForegroundWindow(w); }},
      {"brought to the top", [](HWND w) { BringWindowToTop(w); }},
      {"placed on top",
       [](HWND w) { SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }},
      {"hidden and shown again",
       [](HWND w) {
         ShowWindow(w, SW_HIDE);
         ShowWindow(w, SW_SHOW);
       }},
  };
  // 440,310 lies inside the owned window, and red must be showing before the first raise.
  ASSERT_TRUE(PumpUntil([] { return ScreenPixel(440, 310) == 0xFF0000; }));
  for (const RaiseCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.raise(owner);
    // Gives the raise time to take effect; otherwise the red left from before would satisfy the
    // check at once.
    PumpFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(PumpUntil([] { return ScreenPixel(440, 310) == 0xFF0000; }));
    EXPECT_EQ(ScreenPixel(320, 220), 0x0000FFu);
  }
  EXPECT_TRUE(IsWindowVisible(owned));
}

}  // namespace
}  // namespace hosttest
