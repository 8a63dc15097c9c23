#pragma once

#include <chrono>
#include <functional>

// The display's connection lost (the X server gone, the desktop ended): Xlib would end the
// process from inside whichever call met the loss, on any thread, with no chance to end what
// the program holds open. Once set, `handler` runs instead, once, on a thread of its own, for
// at most `bound`; then the process ends with 0. Set it after the toolkit's display is open
// (the toolkit sets its own reaction when it opens the display). UI thread.
void SetDisplayLostHandler(std::function<void()> handler, std::chrono::milliseconds bound);
