#pragma once

// Bounds the NACK entries the RTP session reads. An entry names a lost packet and up to 16 after
// it; the session turns each packet named into a resend request upstream, so a receiver that
// packs hundreds of entries into each NACK costs the sender far more than the packets it sends.
// A lossy link needs a few dozen entries a second.

#include <gst/gst.h>

#include "webrtc/window_rate_limit.h"

namespace webrtc {

constexpr int kMaxNackEntriesPerSecond = 300;

// Cuts the generic NACKs of a compound RTCP packet down to the entries budget grants, and
// removes those left with none. Returns false when no packet of the compound is left. *buffer
// may become a writable copy. Any thread.
bool TrimNackEntries(GstBuffer** buffer, WindowRateLimit& budget,
                     WindowRateLimit::Clock::time_point now);

}  // namespace webrtc
