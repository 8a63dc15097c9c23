#pragma once

// The retry rule of desktop frame allocation: memory for a screen-sized frame can be short for
// a moment (another program freeing a large buffer), so an allocation is retried rather than
// dropping the frame at once.

#include <functional>

namespace webrtc {

// One allocation attempt: true on success; on failure sets *error (an errno value).
using FrameAllocationAttempt = std::function<bool(int* error)>;

// Calling thread (the capture thread); may block for up to five seconds.
// Runs attempt; after a failure retries every 20 ms while no more than 4999 ms have passed
// since the first attempt, as long as each failure is ENOMEM; any other failure is retried
// exactly once. Each failed retry (not the first failure) prints its error to standard output.
// True when an attempt succeeded; false with *last_error set when it gave up.
bool AllocateWithRetries(const FrameAllocationAttempt& attempt, int* last_error);

}  // namespace webrtc
