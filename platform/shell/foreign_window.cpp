/*
 * Searches the X11 window tree for a client by class and title and sends it a close request. The
 * search starts at the root window and descends through window manager frames; the message goes
 * out only when the window found lists WM_DELETE_WINDOW among its protocols. The search and the
 * sending share one GDK error trap, because the window may vanish between any two requests.
 */
#include "platform/shell/foreign_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/win/host_window_record.h"

namespace {

// Window managers put one or two frames between the root and a client window.
constexpr int kFrameDepth = 3;

// Memory that Xlib hands out must go back through XFree, not delete; XOwned does so on every
// return path.
struct XFreeDeleter {
  void operator()(void* data) const {
    if (data != nullptr) XFree(data);
  }
};
template <typename T>
using XOwned = std::unique_ptr<T, XFreeDeleter>;

// _NET_WM_NAME when the window has it, else WM_NAME; empty with neither.
std::string TitleOf(Display* display, Window window) {
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so 4096 reads at most 16384 bytes of the title.
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 4096,
                         False, utf8, &type, &format, &count, &after, &data) == Success) {
    XOwned<unsigned char> owned(data);
    // The call also gives Success when the property is absent or has another type, so both type
    // and format are checked before the bytes are used. Otherwise WM_NAME is tried.
    if (type == utf8 && format == 8 && data != nullptr) {
      return std::string(reinterpret_cast<const char*>(data), count);
    }
  }
  char* name = nullptr;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) {
    XOwned<char> owned(name);
    // The returned string is built before owned frees the Xlib buffer.
    return name;
  }
  return {};
}

bool TakesDeleteWindow(Display* display, Window window, Atom delete_window) {
  Atom* protocols = nullptr;
  int count = 0;
  if (XGetWMProtocols(display, window, &protocols, &count) == 0) return false;
  XOwned<Atom> owned(protocols);
  for (int i = 0; i < count; ++i) {
    if (protocols[i] == delete_window) return true;
  }
  return false;
}

// The first client window (one with WM_CLASS) below `parent` of that class and title; frames
// without WM_CLASS are searched through, a client's own children are not top-level.
Window FindClient(Display* display, Window parent, const char* window_class, const char* title,
                  int depth) {
  Window root = None, above = None;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, parent, &root, &above, &children, &count) == 0) return None;
  XOwned<Window> owned(children);
  for (unsigned i = 0; i < count; ++i) {
    XClassHint hint{};
    if (XGetClassHint(display, children[i], &hint) != 0) {
      // Both strings are taken over so that they are freed whether or not the window matches; only
      // the class part is compared.
      XOwned<char> name(hint.res_name), klass(hint.res_class);
      if (klass != nullptr && std::strcmp(klass.get(), window_class) == 0 &&
          TitleOf(display, children[i]) == title) {
        return children[i];
      }
      continue;
    }
    if (depth > 0) {
      // Each level down uses up one step of depth. Starting at the root with 3, the windows tested
      // lie one to four levels below it.
      const Window found = FindClient(display, children[i], window_class, title, depth - 1);
      if (found != None) return found;
    }
  }
  return None;
}

}  // namespace

bool AskForeignWindowToClose(const char* window_class, const char* title) {
  if (window_class == nullptr || title == nullptr || !EnsureToolkit()) return false;
  GdkDisplay* gdk_display = gdk_display_get_default();
  // On another GDK backend, such as Wayland, there is no Xlib display to search.
  if (gdk_display == nullptr || !GDK_IS_X11_DISPLAY(gdk_display)) return false;
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
  // Another client's window may go at any moment: its errors are expected, not fatal.
  gdk_x11_display_error_trap_push(gdk_display);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  const Window window =
      FindClient(display, DefaultRootWindow(display), window_class, title, kFrameDepth);
  bool asked = false;
  if (window != None && TakesDeleteWindow(display, window, delete_window)) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    // Format 32 data is passed to Xlib as longs, with the protocol atom first and the timestamp
    // second.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(delete_window);
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window. A non-zero result means the request was accepted for sending, not that the window
    // has closed.
    asked = XSendEvent(display, window, False, NoEventMask, &event) != 0;
    // No reply is awaited, so the buffered request is pushed out now.
    XFlush(display);
  }
  gdk_x11_display_error_trap_pop_ignored(gdk_display);
  return asked;
}
