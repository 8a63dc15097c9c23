/*
 * Watches and steers the test display over its own X connection, apart from the program's. A
 * search starts at the root window and walks down the tree, matching title, size and class, and
 * the window id it yields feeds the other calls. The helpers below the search set no error guard
 * themselves and rely on the one their public entry holds. Painted rectangles gather in one pixmap
 * that lives until the background is restored.
 */
#include "tests/app/shell/program/screen_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/app/shell/program/windows_may_vanish.h"

using program_testing::WindowsMayVanish;

// A failed open leaves display_ null; ok() must be checked before the queries or painting, which
// use it untested.
ScreenClient::ScreenClient() : display_(XOpenDisplay(nullptr)) {}

ScreenClient::~ScreenClient() {
  if (display_ == nullptr) return;
  RestoreRootBackground();
  XCloseDisplay(display_);
}

XWindowId ScreenClient::Find(const std::string& title, int width, int height) {
  const WindowsMayVanish guard(display_);
  // Depth 3 reaches three levels below the root, so a window inside a window manager's frame is
  // still found.
  return FindBelow(DefaultRootWindow(display_), title, width, height, 3);
}

bool ScreenClient::Viewable(XWindowId window) {
  const WindowsMayVanish guard(display_);
  XWindowAttributes attributes{};
  // Testing for 0 first lets a failed Find be passed straight in. IsViewable also needs every
  // ancestor mapped, so a window in a hidden frame counts as not shown.
  return window != 0 && XGetWindowAttributes(display_, window, &attributes) &&
         attributes.map_state == IsViewable;
}

ScreenPoint ScreenClient::Origin(XWindowId window) {
  const WindowsMayVanish guard(display_);
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  return ScreenPoint{x, y};
}

void ScreenClient::AskToClose(XWindowId window) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers to the client that created the window.
  XSendEvent(display_, window, False, NoEventMask, &ev);
  XSync(display_, False);
}

void ScreenClient::PaintRootBackground(int x, int y, int width, int height, unsigned long rgb) {
  const Window root = DefaultRootWindow(display_);
  const int screen = DefaultScreen(display_);
  if (root_picture_ == 0) {
    root_picture_ = XCreatePixmap(display_, root, DisplayWidth(display_, screen),
                                  DisplayHeight(display_, screen), DefaultDepth(display_, screen));
    // A new pixmap's contents are undefined, so it is blackened once; later calls add their
    // rectangles to it.
    GC black = XCreateGC(display_, root_picture_, 0, nullptr);
    XSetForeground(display_, black, BlackPixel(display_, screen));
    XFillRectangle(display_, root_picture_, black, 0, 0, DisplayWidth(display_, screen),
                   DisplayHeight(display_, screen));
    XFreeGC(display_, black);
  }
  GC gc = XCreateGC(display_, root_picture_, 0, nullptr);
  XSetForeground(display_, gc, rgb);
  XFillRectangle(display_, root_picture_, gc, x, y, static_cast<unsigned>(width),
                 static_cast<unsigned>(height));
  XFreeGC(display_, gc);
  // Set again after each drawing, since X leaves open whether later changes to a background pixmap
  // show.
  XSetWindowBackgroundPixmap(display_, root, root_picture_);
  XClearWindow(display_, root);
  XSync(display_, False);
}

void ScreenClient::RestoreRootBackground() {
  if (root_picture_ == 0) return;
  // None on the root brings back the server's default background.
  XSetWindowBackgroundPixmap(display_, DefaultRootWindow(display_), None);
  XClearWindow(display_, DefaultRootWindow(display_));
  XFreePixmap(display_, root_picture_);
  root_picture_ = 0;
  XSync(display_, False);
}

bool ScreenClient::IsClient(XWindowId window) {
  XClassHint hint{};
  if (!XGetClassHint(display_, window, &hint)) return false;
  XFree(hint.res_name);
  XFree(hint.res_class);
  return true;
}

std::string ScreenClient::Title(XWindowId window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  // The length 256 counts 32-bit units, so up to 1024 bytes are read. A window without the
  // property gives an empty title, which a search for "" matches.
  if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_NAME", False), 0, 256,
                         False, XInternAtom(display_, "UTF8_STRING", False), &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  return title;
}

XWindowId ScreenClient::FindBelow(XWindowId window, const std::string& title, int width, int height,
                                  int depth) {
  XWindowAttributes attributes{};
  if (Title(window) == title && XGetWindowAttributes(display_, window, &attributes) &&
      attributes.width == width && attributes.height == height && IsClient(window)) {
    return window;
  }
  if (depth == 0) return 0;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  XWindowId found = 0;
  if (XQueryTree(display_, window, &root, &parent, &children, &count)) {
    // Siblings come bottom-most first, so of two matches the lower in the stack wins.
    for (unsigned i = 0; i < count && found == 0; ++i)
      found = FindBelow(children[i], title, width, height, depth - 1);
    if (children != nullptr) XFree(children);
  }
  return found;
}
