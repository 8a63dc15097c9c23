#pragma once

#include "app/engine/session_capturer.h"

// The screen capturer the engine opened last, process-wide: empty until the first share opened
// its capture device. The handle is weak: whoever locks it (to ask whether it runs, or to stop
// it) keeps the capturer alive for that long and never sees a freed one. Any thread.
SessionCapturer::Hold LastScreenCapturer();
void SetLastScreenCapturer(SessionCapturer::Hold capturer);
