#pragma once

// Bounds the RTCP from the receiver that the RTP session reads: its reports, key-frame requests
// and NACKs. A receiver sends a few packets a second and a burst of feedback now and then; a
// storm beyond the limit is dropped before the session parses it and turns every request into
// work upstream. The NACK entries within the packets are bounded too (nack_entry_budget.h).

#include <gst/gst.h>

#include <memory>

#include "webrtc/window_rate_limit.h"

namespace webrtc {

constexpr int kMaxRtcpPacketsPerSecond = 100;

// Signalling thread, once the transport is up (webrtcbin has made its RTP session's RTCP
// inputs). limit (packets a second) is shared with the probes added, which live as long as the
// pads.
void LimitRtcpIntake(GstElement* webrtcbin, std::shared_ptr<WindowRateLimit> limit);

}  // namespace webrtc
