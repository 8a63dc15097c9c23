#include "tests/uilib/richedit/demo/demo_window.h"

#include <cairo.h>

#include "platform/win/host_widget.h"
#include "platform/win/win.h"
#include "tests/support/screenshot.h"
#include "tests/support/xtest_input.h"
#include "uilib/richedit/txt_win_host.h"

// After the library's headers: Xlib's macros (Status, None...) would rename their names.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace {

constexpr int kTrackImage = 137;
constexpr int kThumbImage = 138;

// Without a window manager nobody hands the keyboard to a new window, and the focus may still be
// with a window of another program that has gone: ask the X server once the window is viewable.
void TakeKeyboard(HWND hwnd) {
  GtkWidget* widget = HostWidgetOf(hwnd);
  GdkWindow* window = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return;
  GdkDisplay* display = gdk_window_get_display(window);
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  const ::Window xid = gdk_x11_window_get_xid(window);
  PumpUntil([&] {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(xdisplay, xid, &attributes) != 0 &&
           attributes.map_state == IsViewable;
  });
  gdk_x11_display_error_trap_push(display);
  XSetInputFocus(xdisplay, xid, RevertToParent, CurrentTime);
  XSync(xdisplay, False);
  gdk_x11_display_error_trap_pop_ignored(display);
}

}  // namespace

RichEditDemoWindow::RichEditDemoWindow() { SetBkColor(Gdiplus::Color(255, 255, 255, 255)); }

RichEditDemoWindow::~RichEditDemoWindow() {
  if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
}

bool RichEditDemoWindow::Open(int x, int y, bool withContent) {
  if (Create(nullptr, RECT{x, y, x + kWidth, y + kHeight}, L"rich edit demo", WS_POPUP | WS_VISIBLE,
             0) == nullptr) {
    return false;
  }
  AddControl(&edit_, false);
  const CxRect rect(kEditInset, kEditInset, kWidth - kEditInset, kHeight - kEditInset);
  // Created read-only, the control keeps rich text (runs in their own formats) once editable.
  const int style = kEsMultiline | kEsAutoVScroll | kWsVScroll | kEsWantReturn | kEsReadOnly;
  if (edit_.Create(m_hWnd, rect, style) != 1) return false;
  // The bar's track and thumb are the program's own pictures.
  edit_.GetVScroll()->SetPartImages(0, kTrackImage, L"PNG", kTrackImage, L"PNG", kTrackImage,
                                    L"PNG", kTrackImage, L"PNG");
  edit_.GetVScroll()->SetPartImages(3, kThumbImage, L"PNG", kThumbImage, L"PNG", kThumbImage,
                                    L"PNG", -1, L"");
  edit_.SetBubbleTracking(true);
  if (withContent) content_ = FillDemoContent(edit_);
  edit_.GetHost()->HandleMessage(EM_SETREADONLY, FALSE, 0);
  Invalidate();
  return true;
}

void RichEditDemoWindow::FocusEdit() {
  SetFocus(m_hWnd);
  edit_.SetFocus();
  TakeKeyboard(m_hWnd);
}

RECT RichEditDemoWindow::EditScreenRect() {
  RECT window{};
  GetWindowRect(m_hWnd, &window);
  const CxRect& rect = *edit_.GetRect();
  return RECT{window.left + rect.left, window.top + rect.top, window.left + rect.right,
              window.top + rect.bottom};
}

namespace {

uint32_t ScreenPixel(int x, int y) {
  cairo_surface_t* shot = CaptureScreenArea(x, y, 1, 1);
  if (shot == nullptr) return 0;
  cairo_surface_flush(shot);
  const uint32_t pixel = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(shot));
  cairo_surface_destroy(shot);
  return pixel & 0xFFFFFF;
}

}  // namespace

bool SaveDemoScreenshot(HWND window, const std::string& path) {
  RECT rect{};
  if (!GetWindowRect(window, &rect)) return false;
  // The window's frame goes to the screen in one piece: once its white margin shows, so does
  // the control. (Its corners are rounded: the margin is probed at the middle of its top.)
  const bool painted = PumpUntil(
      [&] { return ScreenPixel((rect.left + rect.right) / 2, rect.top + 3) == 0xFFFFFF; });
  if (!painted) return false;
  cairo_surface_t* shot =
      CaptureScreenArea(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  if (shot == nullptr) return false;
  const bool written = cairo_surface_write_to_png(shot, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(shot);
  return written;
}
