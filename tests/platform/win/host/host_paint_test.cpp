// Painting through the back buffer, window regions, and the frames layered windows show.

#include <cairo.h>
#include <gdk/gdk.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/gdi_region.h"
#include "platform/gfx/window_dc.h"
#include "platform/win/host_surface.h"
#include "tests/platform/win/host/host_fixture.h"
#include "tests/support/backdrop.h"
#include "tests/support/desktop_services.h"
#include "tests/support/screenshot.h"
#include "tests/support/window_shape.h"

namespace hosttest {
namespace {

using std::chrono::milliseconds;

// Checks what windows put on the screen, by reading pixels back from it, and what shape they take.
// Plain windows paint in a WM_PAINT handler; layered ones are given a finished frame from a bitmap
// selected into a memory DC. Both draw with cairo on the DC's surface. A check pumps until a pixel
// changes where the delay does not matter, or syncs with the X server and reads at once where
// drawing may not wait for the loop. Screen points are the window's origin plus the client point.
class HostPaintTest : public HostTest {};

// Fills the painted area of the back buffer with one colour.
void PaintSolid(HWND hwnd, double r, double g, double b, RECT* painted) {
  // The fill is limited to rcPaint, so the pixels show what was invalid. The same bounds go out
  // through painted, which may be null.
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  ASSERT_NE(dc, nullptr);
  cairo_t* cr = cairo_create(GetDCSurface(dc));
  cairo_set_source_rgb(cr, r, g, b);
  cairo_rectangle(cr, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                  ps.rcPaint.bottom - ps.rcPaint.top);
  cairo_fill(cr);
  // Drawing must be finished before EndPaint, which closes the paint and ends the use of its DC.
  cairo_destroy(cr);
  if (painted != nullptr) *painted = ps.rcPaint;
  EndPaint(hwnd, &ps);
}

uint32_t ScreenPixel(int x, int y) {
  cairo_surface_t* shot = CaptureScreenArea(x, y, 1, 1);
  if (shot == nullptr) return 0;
  uint32_t pixel = 0;
  std::memcpy(&pixel, cairo_image_surface_get_data(shot), sizeof(pixel));
  cairo_surface_destroy(shot);
  // Dropping the top byte leaves 0xRRGGBB to compare with. A failed capture gives 0 above, the
  // same value as black.
  return pixel & 0xFFFFFF;
}

// The first paint covers the whole 160 x 120 window in blue. With green raised, the part (10,
// 20)..(50, 60) alone is invalidated: screen point (330, 240) is client (30, 40) inside it and
// turns cyan, while (400, 300) is client (100, 100) and must keep the blue of the first paint.
TEST_F(HostPaintTest, PaintedBackBufferReachesTheScreenAndInvalidationNarrowsThePaint) {
  double green = 0;
  RECT last_paint{};
  Answering() = [&](HWND h, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_PAINT) return std::nullopt;
    PaintSolid(h, 0, green, 1, &last_paint);
    return 0;
  };
  const HWND hwnd = Keep(ShowWindowAt(300, 200, 160, 120));
  ASSERT_TRUE(PumpUntil([] { return ScreenPixel(380, 260) == 0x0000FF; }));
  EXPECT_EQ(last_paint.right - last_paint.left, 160);
  green = 1;
  // Counted before the invalidation, so that the wait below is for a paint that comes after it.
  const size_t paints = Logged(WM_PAINT, hwnd).size();
  RECT part{10, 20, 50, 60};
  InvalidateRect(hwnd, &part, FALSE);
  RECT pending;
  EXPECT_TRUE(GetUpdateRect(hwnd, &pending, FALSE));
  ASSERT_TRUE(WaitForMessage(WM_PAINT, hwnd, paints + 1));
  EXPECT_EQ(last_paint.left, 10);
  EXPECT_EQ(last_paint.bottom, 60);
  ASSERT_TRUE(PumpUntil([] { return ScreenPixel(330, 240) == 0x00FFFF; }));
  EXPECT_EQ(ScreenPixel(400, 300), 0x0000FFu);  // outside the invalidated part
  EXPECT_FALSE(SaveWindowArtifact(hwnd, "platform_win/painted_window").empty());
}

TEST_F(HostPaintTest, RepaintNowIsOnTheScreenBeforeTheLoopRunsAgain) {
  // Plain windows through UpdateWindow, layered ones through UpdateLayeredWindow: neither may
  // wait for the toolkit's next frame.
  struct Case {
    const char* name;
    DWORD exStyle;
  };
  for (const Case& c : {Case{"plain", 0u}, Case{"layered", DWORD{WS_EX_LAYERED}}}) {
    SCOPED_TRACE(c.name);
    double green = 0;
    Answering() = [&](HWND h, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (message != WM_PAINT || c.exStyle != 0) return std::nullopt;
      PaintSolid(h, 0, green, 1, nullptr);
      return 0;
    };
    const HWND hwnd = Keep(ShowWindowAt(300, 200, 160, 120, WS_POPUP, c.exStyle));
    PumpFor(milliseconds(200));
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, 160, 120);
    SelectObject(memory, bitmap);
    // Puts one colour into the window by the route under test: a WM_PAINT forced at once by
    // UpdateWindow, or a frame handed over from the memory bitmap. The WM_PAINT handler reads
    // green by reference, so it must be set before UpdateWindow.
    const auto show = [&](double g) {
      green = g;
      if (c.exStyle == 0) {
        InvalidateRect(hwnd, nullptr, FALSE);
        ASSERT_TRUE(UpdateWindow(hwnd));
        return;
      }
      cairo_t* cr = cairo_create(GetDCSurface(memory));
      cairo_set_source_rgb(cr, 0, g, 1);
      cairo_paint(cr);
      cairo_destroy(cr);
      SIZE size{160, 120};
      POINT source{0, 0};
      BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
      ASSERT_TRUE(UpdateLayeredWindow(hwnd, nullptr, nullptr, &size, memory, &source, 0, &blend,
                                      ULW_ALPHA));
    };
    show(0);
    // The first frame may take its time. It makes the start blue, so the cyan read after show(1)
    // can only come from the second one.
    ASSERT_TRUE(PumpUntil([] { return ScreenPixel(380, 260) == 0x0000FF; }));
    show(1);
    // Waits for the X server to have handled what was sent, without turning the loop.
    gdk_display_sync(gdk_display_get_default());
    // There is no pumping between show(1) and this read, or a frame put off to the loop would pass
    // as well.
    EXPECT_EQ(ScreenPixel(380, 260), 0x00FFFFu);
    // The bitmap is still selected into the DC, so the DC goes first; GDI does not delete a
    // selected bitmap.
    DeleteDC(memory);
    DeleteObject(bitmap);
    DestroyWindow(hwnd);
  }
}

// What a layered window shows on the screen is its frame scaled by the window's constant alpha
// and laid over what lies beneath, to the last bit, for translucent pixels too.
TEST_F(HostPaintTest, ALayeredFrameReachesTheScreenScaledByItsAlpha) {
  constexpr int kX = 300, kY = 200, kW = 64, kH = 16;
  for (BYTE alpha : {BYTE{254}, BYTE{128}, BYTE{255}}) {
    SCOPED_TRACE(static_cast<int>(alpha));
    // Taken before the window opens, since this is the backdrop onto which the expected picture is
    // blended.
    cairo_surface_t* under = CaptureScreenArea(kX, kY, kW, kH);
    ASSERT_NE(under, nullptr);
    const HWND hwnd = Keep(ShowWindowAt(kX, kY, kW, kH, WS_POPUP, WS_EX_LAYERED));
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, kW, kH);
    SelectObject(memory, bitmap);
    cairo_surface_t* frame = GetDCSurface(memory);
    // The pixels are written past cairo from here on, so it is flushed before the writes and the
    // surface marked dirty after them; otherwise cairo may work with stale contents.
    cairo_surface_flush(frame);
    // Premultiplied pixels of every opacity, from opaque at the left to clear at the right.
    for (int y = 0; y < kH; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(frame) +
                                              y * cairo_image_surface_get_stride(frame));
      for (int x = 0; x < kW; ++x) {
        // Alpha falls by 4 per column, from 255 to 7 at x = 62, and the last column is forced to
        // 0. The colours stay at or below alpha, as premultiplied pixels must: at x = 10, y = 15,
        // alpha is 215 and red, green and blue are 215, 107 and 215.
        const uint32_t a = x == kW - 1 ? 0 : 255 - 4 * x;
        row[x] = a << 24 | a << 16 | (a / 2) << 8 | (a * static_cast<uint32_t>(y) / (kH - 1));
      }
    }
    cairo_surface_mark_dirty(frame);
    SIZE size{kW, kH};
    POINT source{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    ASSERT_TRUE(
        UpdateLayeredWindow(hwnd, nullptr, nullptr, &size, memory, &source, 0, &blend, ULW_ALPHA));
    gdk_display_sync(gdk_display_get_default());
    cairo_t* cr = cairo_create(under);
    cairo_set_source_surface(cr, frame, 0, 0);
    // Cairo itself makes the expected picture, frame over backdrop with the constant alpha as a
    // fraction, so the way to the screen has to round exactly as this does.
    cairo_paint_with_alpha(cr, alpha / 255.0);
    cairo_destroy(cr);
    cairo_surface_flush(under);
    cairo_surface_t* shown = CaptureScreenArea(kX, kY, kW, kH);
    ASSERT_NE(shown, nullptr);
    int wrong = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const auto at = [&](cairo_surface_t* s) {
          uint32_t p = 0;
          std::memcpy(
              &p, cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + x * 4,
              4);
          return p & 0xFFFFFF;
        };
        // The count covers all mismatches, but the report stops after five. The && keeps equal
        // pixels from raising it.
        if (at(shown) != at(under) && wrong++ < 5) {
          ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << at(shown) << " not "
                        << at(under);
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    cairo_surface_destroy(shown);
    cairo_surface_destroy(under);
    DeleteDC(memory);
    DeleteObject(bitmap);
    DestroyWindow(hwnd);
    // The closed window must be off the screen before the next round captures its backdrop at the
    // same place.
    PumpFor(milliseconds(50));
  }
}

TEST_F(HostPaintTest, WindowRegionShapesInputAndIsKept) {
  const HWND hwnd = Keep(ShowWindowAt(300, 200, 200, 150));
  // The window takes over the region handle, so it is not deleted here. The copy below stays with
  // the test, and must exist before GetWindowRgn can fill it.
  ASSERT_EQ(SetWindowRgn(hwnd, CreateRectRgn(0, 0, 100, 80), TRUE), 1);
  EXPECT_EQ(WindowFromPoint(POINT{350, 250}), hwnd);
  // This is client (150, 120), inside the 200 x 150 window but outside the 100 x 80 region, so it
  // hits nothing.
  EXPECT_EQ(WindowFromPoint(POINT{450, 320}), nullptr);
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(hwnd, copy), SIMPLEREGION);
  RECT box;
  GetRgnBox(copy, &box);
  EXPECT_EQ(box.right, 100);
  EXPECT_EQ(box.bottom, 80);
  DeleteObject(copy);
  PumpFor(milliseconds(100));
  ASSERT_TRUE(test_input::Click(450, 320));  // outside the shape
  // This later click shows that the first was dropped and not just late: one press is logged, and
  // its x of 20 belongs to (320, 220).
  ASSERT_TRUE(test_input::Click(320, 220));  // inside
  ASSERT_TRUE(WaitForMessage(WM_LBUTTONDOWN, hwnd));
  PumpFor(milliseconds(100));
  ASSERT_EQ(Logged(WM_LBUTTONDOWN, hwnd).size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(Logged(WM_LBUTTONDOWN, hwnd).front().lParam), 20);
  ASSERT_EQ(SetWindowRgn(hwnd, nullptr, TRUE), 1);
  EXPECT_EQ(WindowFromPoint(POINT{450, 320}), hwnd);
}

TEST_F(HostPaintTest, LayeredWindowKeepsTheFrameItShowsPixelForPixel) {
  const HWND hwnd = Keep(ShowWindowAt(100, 100, 10, 10, WS_POPUP, WS_EX_LAYERED));
  // A 40 x 30 frame: each pixel distinct, alpha varying, premultiplied.
  BITMAPINFO info{};
  info.bmiHeader.biWidth = 48;
  // A negative height makes the rows run from the top down, so pixel (x, y) is found at y * 48 +
  // x.
  info.bmiHeader.biHeight = -36;
  void* bits = nullptr;
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  SelectObject(memory, bitmap);
  auto* pixels = static_cast<uint32_t*>(bits);
  const auto expected = [](int x, int y) -> uint32_t {
    // Alpha stays within 0x40..0xFF, and the modulo a + 1 keeps the colours at or below it. For
    // (47, 35), 223 % 192 = 31 gives a = 95, then r = 235 % 96 = 43, g = 245 % 96 = 53 and b = 246
    // % 96 = 54.
    const uint32_t a = 0x40 + (x * 4 + y) % 0xC0;
    const uint32_t r = (x * 5) % (a + 1);
    const uint32_t g = (y * 7) % (a + 1);
    const uint32_t b = ((x + y) * 3) % (a + 1);
    return a << 24 | r << 16 | g << 8 | b;
  };
  for (int y = 0; y < 36; ++y) {
    for (int x = 0; x < 48; ++x) pixels[y * 48 + x] = expected(x, y);
  }
  cairo_surface_mark_dirty(GetDCSurface(memory));
  POINT position{220, 180};
  SIZE size{40, 30};
  // The frame is cut from the 48 x 36 bitmap at (8, 6), which uses it to its last row and column.
  // Its pixel (0, 0) must therefore equal expected(8, 6), which catches a source point that is
  // ignored.
  POINT source{8, 6};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 254, AC_SRC_ALPHA};
  ASSERT_TRUE(
      UpdateLayeredWindow(hwnd, nullptr, &position, &size, memory, &source, 0, &blend, ULW_ALPHA));
  cairo_surface_t* frame = GetLayeredWindowFrame(hwnd);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(cairo_image_surface_get_width(frame), 40);
  ASSERT_EQ(cairo_image_surface_get_height(frame), 30);
  const int stride = cairo_image_surface_get_stride(frame);
  int mismatches = 0;
  for (int y = 0; y < 30; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(frame) + y * stride);
    for (int x = 0; x < 40; ++x) mismatches += row[x] != expected(x + 8, y + 6);
  }
  // The kept frame holds the source pixels unscaled; the constant alpha of 254 is reported apart
  // from it.
  EXPECT_EQ(mismatches, 0);
  cairo_surface_destroy(frame);
  EXPECT_EQ(GetLayeredWindowFrameAlpha(hwnd), 254);
  RECT r;
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.left, 220);
  EXPECT_EQ(r.top, 180);
  EXPECT_EQ(r.right - r.left, 40);
  // No WM_PAINT for a layered window, and the frame source must be large enough.
  PumpFor(milliseconds(100));
  EXPECT_TRUE(Logged(WM_PAINT, hwnd).empty());
  // Starting at x = 8, a width of 60 would reach column 68 of a bitmap 48 wide, so the call must
  // fail.
  SIZE too_big{60, 30};
  EXPECT_FALSE(
      UpdateLayeredWindow(hwnd, nullptr, nullptr, &too_big, memory, &source, 0, &blend, ULW_ALPHA));
  // Without the layered style there is nothing to present.
  SetWindowLongW(hwnd, GWL_EXSTYLE, 0);
  EXPECT_FALSE(
      UpdateLayeredWindow(hwnd, nullptr, nullptr, &size, memory, &source, 0, &blend, ULW_ALPHA));
  DeleteDC(memory);
  DeleteObject(bitmap);
}

TEST_F(HostPaintTest, LayeredWindowShowsItsFrameOnTheScreen) {
  const HWND hwnd = Keep(ShowWindowAt(100, 100, 10, 10, WS_POPUP, WS_EX_LAYERED));
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(memory, 60, 40);
  SelectObject(memory, bitmap);
  cairo_t* cr = cairo_create(GetDCSurface(memory));
  cairo_set_source_rgb(cr, 1, 0.5, 0);  // opaque orange; no compositor is needed to see it
  cairo_paint(cr);
  cairo_destroy(cr);
  POINT position{500, 400};
  SIZE size{60, 40};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(
      UpdateLayeredWindow(hwnd, nullptr, &position, &size, memory, &source, 0, &blend, ULW_ALPHA));
  EXPECT_TRUE(PumpUntil([] { return (ScreenPixel(530, 420) & 0xFFFF00) == 0xFF8000; }))
      << std::hex << ScreenPixel(530, 420);
  EXPECT_FALSE(SaveWindowArtifact(hwnd, "platform_win/layered_window").empty());
  DeleteDC(memory);
  DeleteObject(bitmap);
}

// Presents a frame that `draw` paints (onto clear pixels) at `at`, with a constant alpha.
bool PresentFrame(HWND hwnd, POINT at, SIZE size, const std::function<void(cairo_t*)>& draw,
                  BYTE alpha = 255) {
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(memory, size.cx, size.cy);
  SelectObject(memory, bitmap);
  cairo_t* cr = cairo_create(GetDCSurface(memory));
  // Clearing first makes whatever draw leaves untouched fully transparent, and OVER is then set
  // again for draw. The DC and bitmap are freed before the return, while tests look at the screen
  // afterwards, so the window has to keep its own copy of the frame.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  draw(cr);
  cairo_destroy(cr);
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
  const BOOL ok =
      UpdateLayeredWindow(hwnd, nullptr, &at, &size, memory, &source, 0, &blend, ULW_ALPHA);
  DeleteDC(memory);
  DeleteObject(bitmap);
  return ok != FALSE;
}

// Presents an opaque frame of one colour at `at`.
bool PresentSolidFrame(HWND hwnd, POINT at, SIZE size, double r, double g, double b) {
  return PresentFrame(hwnd, at, size, [&](cairo_t* cr) {
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
  });
}

TEST_F(HostPaintTest, HiddenLayeredWindowShownAgainShowsItsFrameAndTakesInput) {
  struct Case {
    int command;
    bool new_frame_while_hidden;  // a popup placed and painted anew before it shows
  };
  for (const Case c : {Case{SW_SHOW, false}, Case{SW_SHOWNOACTIVATE, false},
                       Case{SW_SHOWNOACTIVATE, true}, Case{SW_SHOW, true}}) {
    SCOPED_TRACE(testing::Message() << c.command << " " << c.new_frame_while_hidden);
    const HWND hwnd = Keep(ShowWindowAt(100, 100, 10, 10, WS_POPUP, WS_EX_LAYERED));
    ASSERT_TRUE(PresentSolidFrame(hwnd, POINT{700, 300}, SIZE{60, 40}, 0, 0.5, 1));
    // Gives back a predicate for PumpUntil, so an immediate check needs a second pair of
    // parentheses. A green of 0.5 lands on 0x80, hence 0x0080FF.
    const auto blue_at = [](int x, int y) {
      return [x, y] { return (ScreenPixel(x, y) & 0xFFFFFF) == 0x0080FF; };
    };
    ASSERT_TRUE(PumpUntil(blue_at(730, 320)));
    ShowWindow(hwnd, SW_HIDE);
    // The blue must be seen to go, or the check after showing the window again could pass on
    // pixels left from before.
    ASSERT_TRUE(PumpUntil([&] { return !blue_at(730, 320)(); }));
    POINT centre{730, 320};
    if (c.new_frame_while_hidden) {
      ASSERT_TRUE(PresentSolidFrame(hwnd, POINT{900, 500}, SIZE{80, 60}, 0, 0.5, 1));
      centre = POINT{940, 530};
      PumpFor(milliseconds(100));
      EXPECT_FALSE(blue_at(centre.x, centre.y)()) << "a hidden window shows nothing";
    }
    ShowWindow(hwnd, c.command);
    EXPECT_TRUE(PumpUntil(blue_at(centre.x, centre.y)))
        << std::hex << ScreenPixel(centre.x, centre.y);
    const size_t presses = Logged(WM_LBUTTONDOWN, hwnd).size();
    ASSERT_TRUE(test_input::Click(centre.x, centre.y));
    EXPECT_TRUE(WaitForMessage(WM_LBUTTONDOWN, hwnd, presses + 1));
    DestroyWindow(hwnd);
    PumpFor(milliseconds(100));
  }
}

// Without a compositor the server shows a layered frame's pixels as they are, the clear ones
// black: the window takes the shape of its frame's alpha, so what lies beneath shows there. The
// shape follows each new frame and goes with the layering.
TEST_F(HostPaintTest, WithoutACompositorALayeredWindowTakesTheShapeOfItsAlpha) {
  ASSERT_FALSE(gdk_screen_is_composited(gdk_screen_get_default()));
  constexpr int kX = 600, kY = 300, kSize = 40;
  constexpr uint32_t kGreen = 0x00FF00, kOrange = 0xFF8000;
  // The green area reaches 10 px beyond the window on all sides, so a point outside the shape
  // shows a known colour.
  Backdrop backdrop(kX - 10, kY - 10, kSize + 20, kSize + 20, kGreen);
  ASSERT_TRUE(backdrop.ok());
  // 128 / 255 lands on 0x80, which the exact comparison with kOrange needs.
  const auto orange = [](cairo_t* cr) { cairo_set_source_rgb(cr, 1, 128 / 255.0, 0); };
  const auto disc = [&](cairo_t* cr) {
    orange(cr);
    cairo_arc(cr, kSize / 2.0, kSize / 2.0, kSize / 2.0, 0, 2 * G_PI);
    cairo_fill(cr);
  };
  const auto whole = [&](cairo_t* cr) {
    orange(cr);
    cairo_paint(cr);
  };
  const auto ring = [&](cairo_t* cr) {
    whole(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_arc(cr, kSize / 2.0, kSize / 2.0, 8, 0, 2 * G_PI);
    cairo_fill(cr);
  };
  // One-pixel dots 2 px apart: too scattered to shape pixel by pixel.
  const auto dots = [&](cairo_t* cr) {
    orange(cr);
    // The dots sit at even coordinates from 2 to 36. (3, 3) lies between them yet inside their
    // box, so it stays in the shape and shows black, while (0, 0) and (39, 1) lie outside the box
    // and show the backdrop.
    for (int y = 2; y < kSize - 2; y += 2) {
      for (int x = 2; x < kSize - 2; x += 2) cairo_rectangle(cr, x, y, 1, 1);
    }
    cairo_fill(cr);
  };
  struct Case {
    const char* name;
    std::function<void(cairo_t*)> draw;
    BYTE alpha;
    std::vector<POINT> shown, beneath;  // window coordinates
    std::vector<POINT> black;           // clear, but inside the box of a scattered frame
  };
  // One pixel in from the edges, these points are about 26 px from the middle, well outside the
  // disc's radius of 20.
  const std::vector<POINT> corners{{1, 1}, {kSize - 2, 1}, {1, kSize - 2}, {kSize - 2, kSize - 2}};
  const std::vector<POINT> centre{{kSize / 2, kSize / 2}};
  const Case cases[] = {
      {"a disc", disc, 255, centre, corners, {}},
      {"opaque", whole, 255, {{0, 0}, {kSize - 1, kSize - 1}, {kSize / 2, kSize / 2}}, {}, {}},
      {"a hole", ring, 255, corners, centre, {}},
      {"constant alpha 0", whole, 0, {}, {{0, 0}, {kSize / 2, kSize / 2}}, {}},
      {"scattered dots",
       dots,
       255,
       {{2, 2}, {kSize - 4, kSize - 4}},
       {{0, 0}, {kSize - 1, 1}},
       {{3, 3}}},
  };
  // One window serves all cases in turn, so a shape left over from the former frame is caught: the
  // opaque frame, for one, must win back the corners that the disc gave up.
  const HWND hwnd = Keep(ShowWindowAt(kX, kY, 10, 10, WS_POPUP, WS_EX_LAYERED));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(PresentFrame(hwnd, POINT{kX, kY}, SIZE{kSize, kSize}, c.draw, c.alpha));
    gdk_display_sync(gdk_display_get_default());
    PumpFor(milliseconds(50));
    SaveWindowArtifact(hwnd, std::string("platform_win/layered_shape_") + c.name);
    for (const POINT& p : c.shown) {
      EXPECT_TRUE(BoundingShapeHolds(hwnd, p.x, p.y)) << p.x << "," << p.y;
      EXPECT_EQ(ScreenPixel(kX + p.x, kY + p.y), kOrange) << p.x << "," << p.y;
    }
    for (const POINT& p : c.beneath) {
      EXPECT_FALSE(BoundingShapeHolds(hwnd, p.x, p.y)) << p.x << "," << p.y;
      EXPECT_EQ(ScreenPixel(kX + p.x, kY + p.y), kGreen) << p.x << "," << p.y;
    }
    for (const POINT& p : c.black) {
      EXPECT_TRUE(BoundingShapeHolds(hwnd, p.x, p.y)) << p.x << "," << p.y;
      EXPECT_EQ(ScreenPixel(kX + p.x, kY + p.y), 0u) << p.x << "," << p.y;
    }
  }
  // Layering off: the window is whole again and paints through WM_PAINT.
  ASSERT_TRUE(PresentFrame(hwnd, POINT{kX, kY}, SIZE{kSize, kSize}, disc));
  // The last frame was the disc, which leaves the corners out, so finding them in the shape shows
  // that dropping the style removed it.
  SetWindowLongW(hwnd, GWL_EXSTYLE, 0);
  for (const POINT& p : corners) EXPECT_TRUE(BoundingShapeHolds(hwnd, p.x, p.y));
}

// A compositor blends the frame with what lies beneath by itself: while one runs, the window
// keeps its whole rectangle, and when it ends, the shape of the frame's alpha comes back.
TEST_F(HostPaintTest, ALayeredWindowIsShapedOnlyWhileNoCompositorRuns) {
  constexpr int kSize = 40;
  const HWND hwnd = Keep(ShowWindowAt(600, 300, 10, 10, WS_POPUP, WS_EX_LAYERED));
  ASSERT_TRUE(PresentFrame(hwnd, POINT{600, 300}, SIZE{kSize, kSize}, [](cairo_t* cr) {
    cairo_set_source_rgb(cr, 1, 0.5, 0);
    cairo_arc(cr, kSize / 2.0, kSize / 2.0, kSize / 2.0, 0, 2 * G_PI);
    cairo_fill(cr);
  }));
  GdkScreen* screen = gdk_screen_get_default();
  ASSERT_FALSE(gdk_screen_is_composited(screen));
  // (1, 1) lies outside the disc but inside the 40 x 40 window, so it tells a shaped window from a
  // whole one.
  EXPECT_FALSE(BoundingShapeHolds(hwnd, 1, 1));
  {
    // The block bounds the manager's life, and leaving it ends the compositor. GDK learns of
    // either change through events, so the test pumps for both before it looks at the shape.
    CompositingManager compositor;
    ASSERT_TRUE(compositor.running()) << "no compositing manager";
    ASSERT_TRUE(PumpUntil([&] { return gdk_screen_is_composited(screen) != FALSE; }));
    EXPECT_TRUE(BoundingShapeHolds(hwnd, 1, 1)) << "shaped while a compositor runs";
  }
  ASSERT_TRUE(PumpUntil([&] { return gdk_screen_is_composited(screen) == FALSE; }));
  // No frame was presented since the start, so the shape has to be made again from the one the
  // window kept.
  EXPECT_FALSE(BoundingShapeHolds(hwnd, 1, 1)) << "not shaped again once it ended";
  EXPECT_TRUE(BoundingShapeHolds(hwnd, kSize / 2, kSize / 2));
}

TEST_F(HostPaintTest, ScrollWindowExMovesThePixelsAndRepaintsOnlyWhatItUncovered) {
  // A green band at rows 50..60 of a blue window; scrolled up by 10 with a part already invalid
  // at rows 80..90: the band shows at rows 40..50 without a repaint, the invalid part moves to
  // rows 70..80, and the next paint draws the strip at the bottom and that part, in red.
  struct Case {
    const char* name;
    bool shown;
    DWORD exStyle;
    // False where the scroll must move no pixels and has to report the whole client area for
    // painting instead.
    bool moves;
  };
  const Case cases[] = {{"plain", true, 0u, true},
                        {"hidden", false, 0u, false},
                        {"layered", true, DWORD{WS_EX_LAYERED}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double red = 0;
    std::vector<RECT> paints;
    Answering() = [&](HWND h, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (message != WM_PAINT || c.exStyle != 0) return std::nullopt;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      cairo_t* cr = cairo_create(GetDCSurface(dc));
      // Blue with a green band while red is 0, plain red after that. Green found on the screen
      // after the scroll can therefore come from moved pixels alone.
      cairo_set_source_rgb(cr, red, 0, 1 - red);
      cairo_rectangle(cr, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                      ps.rcPaint.bottom - ps.rcPaint.top);
      cairo_fill(cr);
      if (red == 0) {
        cairo_set_source_rgb(cr, 0, 1, 0);
        cairo_rectangle(cr, 0, 50, 160, 10);
        cairo_fill(cr);
      }
      cairo_destroy(cr);
      paints.push_back(ps.rcPaint);
      EndPaint(h, &ps);
      return 0;
    };
    const HWND hwnd = Keep(ShowWindowAt(300, 200, 160, 120, WS_POPUP, c.exStyle));
    if (c.shown && c.exStyle == 0) {
      ASSERT_TRUE(PumpUntil([] { return ScreenPixel(380, 255) == 0x00FF00; }));
    }
    if (!c.shown) ShowWindow(hwnd, SW_HIDE);
    red = 1;
    paints.clear();
    RECT invalid{20, 80, 40, 90};
    InvalidateRect(hwnd, &invalid, FALSE);
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    RECT bounds{};
    const int kind = ScrollWindowEx(hwnd, 0, -10, nullptr, nullptr, update, &bounds, SW_INVALIDATE);
    EXPECT_EQ(kind, SIMPLEREGION);
    // Moving up by 10 uncovers rows 110..120. The returned region holds that strip alone; the part
    // that was invalid before moves within the window's own update region, which is read below as
    // pending.
    const RECT strip = c.moves ? RECT{0, 110, 160, 120} : RECT{0, 0, 160, 120};
    EXPECT_EQ(bounds.top, strip.top);
    EXPECT_EQ(bounds.bottom, strip.bottom);
    HRGN expected = CreateRectRgnIndirect(&strip);
    EXPECT_TRUE(EqualRgn(update, expected));
    DeleteObject(expected);
    DeleteObject(update);
    HRGN pending = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetUpdateRgn(hwnd, pending, FALSE), RGN_ERROR);
    if (c.moves) {
      EXPECT_TRUE(PtInRegion(pending, 25, 75));   // the invalid part moved with its pixels
      EXPECT_FALSE(PtInRegion(pending, 25, 85));  // and left its old place
      EXPECT_TRUE(PtInRegion(pending, 80, 115));
      EXPECT_FALSE(PtInRegion(pending, 80, 45));
      ASSERT_TRUE(UpdateWindow(hwnd));
      gdk_display_sync(gdk_display_get_default());
      ASSERT_FALSE(paints.empty());
      EXPECT_EQ(paints.back().top, 70);             // the moved part to the strip, not the window
      EXPECT_EQ(ScreenPixel(380, 245), 0x00FF00u);  // the band moved up on the screen
      // Row 55 held the band before the scroll; it now shows what was at row 65, which is blue.
      EXPECT_EQ(ScreenPixel(380, 255), 0x0000FFu);
      EXPECT_EQ(ScreenPixel(380, 315), 0xFF0000u);  // the strip painted anew
    } else if (c.exStyle == 0) {
      EXPECT_TRUE(PtInRegion(pending, 80, 45));  // nothing moved: all of it is to paint
    }
    DeleteObject(pending);
    DestroyWindow(hwnd);
  }
}

}  // namespace
}  // namespace hosttest
