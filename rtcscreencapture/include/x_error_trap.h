#pragma once

// Catches the X protocol errors of one display for a scope, so that a window that went away
// or a screen that changed size mid-read fails the call instead of ending the process (Xlib's
// default handler exits). Errors of other displays go to the handler that was there before.

#include <X11/Xlib.h>

#include <mutex>

namespace webrtc {

class XErrorTrap {
 public:
  // The calling thread. One trap at a time in the process; a second waits for the first.
  explicit XErrorTrap(Display* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // Waits for the server to answer what the trap's requests have not had answered yet; the
  // error code of the last error of a request sent under the trap (0 for none).
  int GetLastError();

 private:
  void SyncIfUnanswered();

  std::unique_lock<std::mutex> lock_;
  Display* display_;
  unsigned long first_serial_;
  XErrorHandler previous_;
};

}  // namespace webrtc
