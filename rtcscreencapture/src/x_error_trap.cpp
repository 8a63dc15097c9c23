#include "rtcscreencapture/include/x_error_trap.h"

#include <atomic>

namespace webrtc {
namespace {

std::mutex g_trap_mutex;
std::atomic<Display*> g_trapped_display{nullptr};
std::atomic<int> g_last_error{0};
std::atomic<XErrorHandler> g_previous_handler{nullptr};

int TrapHandler(Display* display, XErrorEvent* event) {
  if (display == g_trapped_display.load()) {
    g_last_error = event->error_code;
    return 0;
  }
  XErrorHandler previous = g_previous_handler.load();
  return previous ? previous(display, event) : 0;
}

}  // namespace

XErrorTrap::XErrorTrap(Display* display) : lock_(g_trap_mutex), display_(display) {
  // Requests already sent belong to no trap.
  XSync(display_, False);
  g_last_error = 0;
  g_trapped_display = display_;
  previous_ = XSetErrorHandler(&TrapHandler);
  g_previous_handler = previous_;
}

XErrorTrap::~XErrorTrap() {
  XSync(display_, False);
  XSetErrorHandler(previous_);
  g_trapped_display = nullptr;
  g_previous_handler = nullptr;
}

int XErrorTrap::GetLastError() {
  XSync(display_, False);
  return g_last_error;
}

}  // namespace webrtc
