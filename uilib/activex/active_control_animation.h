#pragma once

#include <cstdint>

class CxActiveControl;

// The image objects with animated pictures, stepped by one window-less timer (number 1282,
// 50 ms) of the UI thread, made with the first animated object and kept for the process's
// life. UI thread only.
namespace active_control_animation {

void Add(CxActiveControl* control);
void Remove(CxActiveControl* control);
bool Contains(const CxActiveControl* control);
// One pass at tick `now` (ms): advances the due objects and repaints their rects. The first
// pass only starts the clock.
void Tick(uint32_t now);

}  // namespace active_control_animation
