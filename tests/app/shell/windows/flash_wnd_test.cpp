// The splash window as a user meets it at start-up, under Xvfb.
#include "app/shell/flash_wnd.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <map>

#include "tests/app/shell/windows/shell_window_fixture.h"
#include "tests/support/screenshot.h"
#include "uilib/windows/ancestor.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;

HWND g_splash = nullptr;
// The main window's start-up timer: closes the splash once, after 2000 ms.
void CloseSplash(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  PostMessageW(g_splash, WM_CLOSE, 0, 0);
}

// The ARGB pixel (x, y) of a captured surface.
uint32_t Pixel(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  return reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface))[x];
}

class FlashWndTest : public ShellWindowTest {};

// The top-level windows' places as the X server reports them to a client of its own: where each
// stood when it was mapped, and whether it moved once shown.
class TopLevelPlaces {
 public:
  TopLevelPlaces() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) return;
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
  }
  ~TopLevelPlaces() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  bool ok() const { return display_ != nullptr; }

  struct Place {
    int x = 0, y = 0, width = 0, height = 0;
    bool mapped = false;
    POINT mapped_at{};
    bool moved_after_map = false;
  };
  // Reads what the server reported so far.
  const std::map<Window, Place>& Read() {
    XSync(display_, False);
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == CreateNotify) {
        places_[event.xcreatewindow.window] =
            Place{event.xcreatewindow.x, event.xcreatewindow.y, event.xcreatewindow.width,
                  event.xcreatewindow.height};
      } else if (event.type == ConfigureNotify) {
        Place& place = places_[event.xconfigure.window];
        if (place.mapped && (place.x != event.xconfigure.x || place.y != event.xconfigure.y)) {
          place.moved_after_map = true;
        }
        place.x = event.xconfigure.x;
        place.y = event.xconfigure.y;
        place.width = event.xconfigure.width;
        place.height = event.xconfigure.height;
      } else if (event.type == MapNotify) {
        Place& place = places_[event.xmap.window];
        place.mapped = true;
        place.mapped_at = POINT{place.x, place.y};
      }
    }
    return places_;
  }

 private:
  Display* display_;
  std::map<Window, Place> places_;
};

// The splash is shown where it stays: mapped anywhere else first, it would be drawn there and
// again at its place, and its first picture would come late.
TEST_F(FlashWndTest, IsMappedAtItsCentredPlace) {
  ShowWindow(owner_.m_hWnd, SW_HIDE);
  TopLevelPlaces places;
  ASSERT_TRUE(places.ok());
  FlashWnd splash(nullptr);
  ASSERT_NE(splash.CreateSplash(owner_.m_hWnd), nullptr);
  PumpFor(300ms);
  int splashes = 0;
  for (const auto& [window, place] : places.Read()) {
    if (!place.mapped || place.width != 300 || place.height != 180) continue;
    ++splashes;
    EXPECT_EQ(place.mapped_at.x, 810);
    EXPECT_EQ(place.mapped_at.y, 450);
    EXPECT_FALSE(place.moved_after_map);
  }
  EXPECT_EQ(splashes, 1);
}

TEST_F(FlashWndTest, ShowsCentredWithItsPicturesThenGoesOnClose) {
  // At start-up the main window exists but is hidden: the splash centres on the work area.
  ShowWindow(owner_.m_hWnd, SW_HIDE);
  FlashWnd splash(nullptr);
  g_splash = splash.CreateSplash(owner_.m_hWnd);
  ASSERT_NE(g_splash, nullptr);
  const auto shownAt = std::chrono::steady_clock::now();
  const UINT_PTR timer = SetTimer(nullptr, 0, 2000, &CloseSplash);
  PumpFor(500ms);

  EXPECT_TRUE(IsWindowVisible(g_splash));
  RECT rect{};
  GetWindowRect(g_splash, &rect);
  EXPECT_EQ(rect.right - rect.left, 300);
  EXPECT_EQ(rect.bottom - rect.top, 180);
  EXPECT_NEAR((rect.left + rect.right) / 2, 960, 2);
  EXPECT_NEAR((rect.top + rect.bottom) / 2, 540, 2);
  EXPECT_EQ(GetWindow(g_splash, GW_OWNER), owner_.m_hWnd);

  // The two pictures stand where the layout puts them.
  CxAncestor* mark = splash.ControlAt(POINT{20, 20}, false, false);
  CxAncestor* name = splash.ControlAt(POINT{100, 90}, false, false);
  ASSERT_NE(mark, nullptr);
  ASSERT_NE(name, nullptr);
  ASSERT_NE(mark, name);
  const auto expectRect = [](CxAncestor* control, RECT want) {
    const CxRect* got = control->GetRect();
    EXPECT_EQ(got->left, want.left);
    EXPECT_EQ(got->top, want.top);
    EXPECT_EQ(got->right, want.right);
    EXPECT_EQ(got->bottom, want.bottom);
  };
  expectRect(mark, RECT{10, 15, 64, 48});
  expectRect(name, RECT{65, 73, 240, 108});

  const std::string saved = SaveWindowArtifact(g_splash, "shell-windows/splash");
  EXPECT_FALSE(saved.empty());
  // What the screen shows is the artwork, not an empty window: the background corner and the
  // middle of the name picture differ.
  cairo_surface_t* shot = CaptureScreenArea(rect.left, rect.top, 300, 180);
  ASSERT_NE(shot, nullptr);
  EXPECT_NE(Pixel(shot, 2, 170) & 0xFFFFFF, Pixel(shot, 150, 90) & 0xFFFFFF);
  cairo_surface_destroy(shot);

  // Closed by the start-up timer: gone after about 2 s, the object still alive.
  ASSERT_TRUE(PumpUntil([&] { return splash.m_hWnd == nullptr; }));
  KillTimer(nullptr, timer);
  EXPECT_GE(std::chrono::steady_clock::now() - shownAt, 1900ms);
  EXPECT_FALSE(IsWindow(g_splash));
  g_splash = nullptr;
}

}  // namespace
