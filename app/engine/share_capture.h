#pragma once

#include <chrono>

// The screen capture of a share as the main window stops it: off the UI thread, within a
// bound, before the share itself is ended. Any thread.
class ShareCapture {
 public:
  // Whether a capturer opened by a share still lives.
  virtual bool IsCapturing() = 0;
  // Asks the capturer to stop until it reports stopped or `bound` has passed.
  virtual void StopCapturing(std::chrono::milliseconds bound) = 0;

 protected:
  ~ShareCapture() = default;
};
