/*
 * Lists the top-level windows and captures the selected one through plain Xlib calls. SelectSource
 * accepts only an id found in a fresh list, and CaptureFrame copies that window's image and passes
 * it to the callback given to Start, so Start has to come first. Listing and capturing run under
 * an XErrorTrap, because a window can vanish between two requests; the error then turns into a
 * failed result instead of reaching the previous handler.
 */
#include "rtcscreencapture/include/window_capturer_x11.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rtcscreencapture/include/x_error_trap.h"
#include "webrtc/base/logging.h"

namespace webrtc {
namespace {

struct XFreeDeleter {
  void operator()(void* data) const { XFree(data); }
};
// XDestroyImage frees the pixel data along with the structure, which a plain XFree of the image
// would not.
struct ImageDeleter {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

// The window manager's client list, or the mapped children of the root without one.
std::vector<Window> TopLevelWindows(Display* display) {
  Window root = DefaultRootWindow(display);
  std::vector<Window> windows;
  Atom client_list = XInternAtom(display, "_NET_CLIENT_LIST", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so up to 65536 window ids are read.
  if (XGetWindowProperty(display, root, client_list, 0, 1 << 16, False, XA_WINDOW, &type, &format,
                         &count, &remaining, &data) == Success &&
      data) {
    std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
    // A missing property also returns Success, but with type None, and so falls through to the
    // window tree below.
    if (type == XA_WINDOW && format == 32) {
      // 32-bit properties come back as longs.
      const auto* ids = reinterpret_cast<const unsigned long*>(data);
      windows.assign(ids, ids + count);
      return windows;
    }
  }
  Window parent = 0;
  Window* children = nullptr;
  unsigned int child_count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &child_count)) return windows;
  std::unique_ptr<Window, XFreeDeleter> owned(children);
  for (unsigned int i = 0; i < child_count; ++i) {
    XWindowAttributes attributes;
    // Override-redirect windows, such as menus and tooltips, bypass the window manager and are
    // left out, as are unmapped ones.
    if (XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable && !attributes.override_redirect) {
      windows.push_back(children[i]);
    }
  }
  return windows;
}

std::string WindowTitle(Display* display, Window window) {
  Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  // 1024 units of 32 bits hold 4096 bytes, so a longer title is cut there.
  if (XGetWindowProperty(display, window, net_wm_name, 0, 1024, False, utf8, &type, &format, &count,
                         &remaining, &data) == Success &&
      data) {
    std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
    if (type == utf8 && format == 8) return std::string(reinterpret_cast<char*>(data), count);
  }
  // Without a UTF-8 title the older WM_NAME property is tried.
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    std::unique_ptr<char, XFreeDeleter> owned(name);
    return name;
  }
  return std::string();
}

}  // namespace

std::unique_ptr<WindowCapturerX11> WindowCapturerX11::Create(const DesktopCaptureOptions& options) {
  // The constructor dereferences the shared display, so options without one have to stop here.
  if (!options.x_display()) return nullptr;
  return std::unique_ptr<WindowCapturerX11>(new WindowCapturerX11(options));
}

WindowCapturerX11::WindowCapturerX11(const DesktopCaptureOptions& options)
    : options_(options), display_(options.x_display()->display()) {}

void WindowCapturerX11::Start(Callback* callback) { callback_ = callback; }

bool WindowCapturerX11::GetSourceList(SourceList* sources) {
  XErrorTrap trap(display_);
  // Filled apart from the caller's list, which stays untouched when the listing fails.
  SourceList found;
  for (Window window : TopLevelWindows(display_)) {
    found.push_back({static_cast<SourceId>(window), WindowTitle(display_, window)});
  }
  // A window that went away while it was listed made the list unreliable.
  if (trap.GetLastError() != 0) return false;
  *sources = std::move(found);
  return true;
}

bool WindowCapturerX11::SelectSource(SourceId id) {
  SourceList sources;
  if (!GetSourceList(&sources)) return false;
  if (std::none_of(sources.begin(), sources.end(),
                   [id](const Source& source) { return source.id == id; })) {
    return false;
  }
  selected_ = static_cast<Window>(id);
  return true;
}

// True means only that the request was sent; whether the window gets the focus is up to the window
// manager.
bool WindowCapturerX11::FocusOnSelectedSource() {
  if (!selected_) return false;
  Window root = DefaultRootWindow(display_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = selected_;
  event.xclient.message_type = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // a request from a pager-like tool, not an application
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  // No reply is awaited, so without the flush the request could stay in Xlib's output buffer.
  XFlush(display_);
  return true;
}

void WindowCapturerX11::CaptureFrame() {
  if (!selected_) {
    callback_->OnCaptureResult(Result::ERROR_TEMPORARY, nullptr);
    return;
  }
  std::unique_ptr<XImage, ImageDeleter> image;
  {
    // The trap ends with this block, before the callback runs: it holds a process-wide mutex, and
    // a callback that set a trap of its own would block on it.
    XErrorTrap trap(display_);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, selected_, &attributes) &&
        attributes.map_state == IsViewable) {
      image.reset(XGetImage(display_, selected_, 0, 0, attributes.width, attributes.height,
                            AllPlanes, ZPixmap));
    }
    if (trap.GetLastError() != 0) image.reset();
  }
  // Rows are copied byte for byte, so the image must have four-byte pixels with the lowest byte
  // first.
  if (!image || image->bits_per_pixel != 32 || image->byte_order != LSBFirst) {
    callback_->OnCaptureResult(Result::ERROR_TEMPORARY, nullptr);
    return;
  }
  auto frame = std::make_unique<BasicDesktopFrame>(DesktopSize{image->width, image->height});
  for (int y = 0; y < image->height; ++y) {
    // Image rows may be padded to bytes_per_line, so each row is copied by itself and only its
    // width times four bytes are taken.
    std::copy_n(reinterpret_cast<const uint8_t*>(image->data) + y * image->bytes_per_line,
                image->width * DesktopFrame::kBytesPerPixel, frame->GetFrameDataAtPos({0, y}));
  }
  // Changes are not tracked here, so the whole frame is marked; an empty region would tell a
  // consumer that nothing changed.
  frame->mutable_updated_region()->SetRect(DesktopRect::MakeSize(frame->size()));
  callback_->OnCaptureResult(Result::SUCCESS, std::move(frame));
}

}  // namespace webrtc
