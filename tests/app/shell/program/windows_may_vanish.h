#pragma once

#include <X11/Xlib.h>

namespace program_testing {

// The program makes and destroys windows while the test looks at them: a window gone between
// listing and asking is no failure of the test. Ignores X errors on `display` while it lives.
class WindowsMayVanish {
 public:
  explicit WindowsMayVanish(Display* display)
      : display_(display), previous_(XSetErrorHandler(&Ignore)) {}
  ~WindowsMayVanish() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }
  WindowsMayVanish(const WindowsMayVanish&) = delete;
  WindowsMayVanish& operator=(const WindowsMayVanish&) = delete;

 private:
  static int Ignore(Display*, XErrorEvent*) { return 0; }
  Display* display_;
  XErrorHandler previous_;
};

}  // namespace program_testing
