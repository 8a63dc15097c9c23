#include "rtcscreencapture/include/x_error_trap.h"

#include <atomic>

namespace webrtc {
namespace {

std::mutex g_trap_mutex;
std::atomic<Display*> g_trapped_display{nullptr};
std::atomic<unsigned long> g_first_serial{0};
std::atomic<int> g_last_error{0};
std::atomic<XErrorHandler> g_previous_handler{nullptr};

int TrapHandler(Display* display, XErrorEvent* event) {
  // Only errors of requests sent under the trap are its own.
  if (display == g_trapped_display.load() && event->serial >= g_first_serial.load()) {
    g_last_error = event->error_code;
    return 0;
  }
  XErrorHandler previous = g_previous_handler.load();
  return previous ? previous(display, event) : 0;
}

}  // namespace

XErrorTrap::XErrorTrap(Display* display)
    : lock_(g_trap_mutex), display_(display), first_serial_(NextRequest(display)) {
  g_last_error = 0;
  g_first_serial = first_serial_;
  g_trapped_display = display_;
  previous_ = XSetErrorHandler(&TrapHandler);
  g_previous_handler = previous_;
}

XErrorTrap::~XErrorTrap() {
  // An error still on its way would reach the previous handler, which may end the process.
  SyncIfUnanswered();
  XSetErrorHandler(previous_);
  g_trapped_display = nullptr;
  g_previous_handler = nullptr;
}

int XErrorTrap::GetLastError() {
  SyncIfUnanswered();
  return g_last_error;
}

void XErrorTrap::SyncIfUnanswered() {
  // The server answers in order: once the reply to the last request sent has been read, any
  // error of the trap's requests has been read before it, and a round trip would add nothing.
  const unsigned long last_sent = NextRequest(display_) - 1;
  if (last_sent >= first_serial_ && LastKnownRequestProcessed(display_) < last_sent)
    XSync(display_, False);
}

}  // namespace webrtc
