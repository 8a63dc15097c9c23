#pragma once

#include <cstdint>
#include <vector>

class CxImg;

// Told by an animated image that its next frame is due; controls and windows repaint.
class IGifFlushImpl {
 public:
  virtual ~IGifFlushImpl() = default;
  virtual void GifFlush() = 0;
};

// The animation state of one image handle.
struct StImgAnimation {
  uint32_t frameCount = 0;            // more than 1: animated
  int32_t currentFrame = 0;           // the frame selected at the next step
  std::vector<uint32_t> frameDelays;  // hundredths of a second per frame; may be short or empty
  uint32_t elapsed = 0;               // milliseconds since the last step
  CxImg* owner = nullptr;
  IGifFlushImpl* sink = nullptr;
};

// Animated handles step on one window-less task of the UI thread's global timer, running
// while at least one handle is registered. UI thread only.
namespace img_frame_timer {

// Registers the handle (once) and starts the timer task when it is not running.
void Add(CxImg* image);
// Unregisters the handle; the task stops once none is left.
void Remove(CxImg* image);
bool Contains(const CxImg* image);
bool IsRunning();
// One pass of the frame timer at tick `now` (ms): adds the time since the previous pass to
// every handle and steps those whose frame delay has passed. The first pass only starts the
// clock.
void Tick(uint32_t now);

}  // namespace img_frame_timer
