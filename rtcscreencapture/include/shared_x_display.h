#pragma once

// One X display connection shared by the pieces of a capture chain (screen reads, changed
// regions, cursor). The chain uses it from one thread at a time.

#include <X11/Xlib.h>

#include <memory>
#include <string>

namespace webrtc {

class SharedXDisplay {
 public:
  // Opens a connection of its own to display_name (the DISPLAY environment value when empty).
  // Null when the display cannot be opened.
  static std::shared_ptr<SharedXDisplay> Create(const std::string& display_name);
  static std::shared_ptr<SharedXDisplay> CreateDefault() { return Create(std::string()); }

  Display* display() const { return display_.get(); }

 private:
  struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
  };

  explicit SharedXDisplay(Display* display) : display_(display) {}

  std::unique_ptr<Display, DisplayCloser> display_;
};

}  // namespace webrtc
