#pragma once

#include "webrtc/rtp_parameters.h"

namespace webrtc {

// The encoder's target without congestion control: the connection's start bitrate (2 Mbit/s
// when unset) held inside the encoding's limits, or else the connection's limits.
int TargetSendBitrate(const BitrateSettings& connection, const RtpEncodingParameters* encoding);

}  // namespace webrtc
