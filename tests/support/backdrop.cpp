/*
 * Puts up a borderless window of one colour over its own connection to the display that DISPLAY
 * names. The closing XSync means the server has handled the requests once the constructor returns.
 */
#include "tests/support/backdrop.h"

#include <X11/Xlib.h>

Backdrop::Backdrop(int x, int y, int width, int height, unsigned long rgb)
    : display_(XOpenDisplay(nullptr)) {
  if (display_ == nullptr) return;
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  // A 24-bit true-colour screen: the pixel is the colour.
  attributes.background_pixel = rgb;
  window_ = XCreateWindow(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapWindow(display_, window_);
  // A new window starts on top of its siblings, so it is sent to the bottom.
  XLowerWindow(display_, window_);
  XSync(display_, False);
}

Backdrop::~Backdrop() {
  if (display_ == nullptr) return;
  XDestroyWindow(display_, window_);
  XCloseDisplay(display_);
}
