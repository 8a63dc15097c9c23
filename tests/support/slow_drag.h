#pragma once

// A drag by the real pointer (XTest) on a thread of its own, so that the calling thread can
// serve the drag meanwhile (a drag source's loop, a drop target's answers): press, small steps
// with pauses, a few wiggles over the end point, release. Screen pixels.

#include <memory>
#include <thread>

class SlowDrag {
 public:
  // With press false the button is taken as already down.
  SlowDrag(int fromX, int fromY, int toX, int toY, bool press = true);
  // Waits for the thread.
  ~SlowDrag();
  SlowDrag(const SlowDrag&) = delete;
  SlowDrag& operator=(const SlowDrag&) = delete;
  // Whether the button has been released.
  bool done() const { return *done_; }

 private:
  std::shared_ptr<bool> done_ = std::make_shared<bool>(false);
  std::thread thread_;
};
