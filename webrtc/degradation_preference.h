#pragma once

#include <string_view>

#include "webrtc/rtp_parameters.h"

namespace webrtc {

// The preference the send stream works with: the sender's own unless it is BALANCED; then
// DISABLED without CPU overuse detection, BALANCED when the balanced-degradation trial value
// begins with "Enabled", else MAINTAIN_FRAMERATE. Screen content gets no special case.
DegradationPreference GetDegradationPreference(DegradationPreference from_parameters,
                                               bool cpu_overuse_detection,
                                               std::string_view balanced_trial_value);

}  // namespace webrtc
