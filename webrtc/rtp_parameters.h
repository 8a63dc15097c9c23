/*
 * Plain value types with no checks of their own. An empty optional means that no value was given,
 * which is not the same as zero; RtpSender::SetParameters checks the encoding bitrates before it
 * keeps them.
 */
#pragma once

// The sender's RTP parameters and the connection-wide bitrate settings.

#include <optional>
#include <vector>

namespace webrtc {

enum class DegradationPreference {
  DISABLED,
  MAINTAIN_FRAMERATE,
  MAINTAIN_RESOLUTION,
  BALANCED,
};

struct RtpEncodingParameters {
  bool active = true;
  std::optional<int> min_bitrate_bps;
  std::optional<int> max_bitrate_bps;
  std::optional<double> max_framerate;
};

struct RtpParameters {
  std::vector<RtpEncodingParameters> encodings;
  DegradationPreference degradation_preference = DegradationPreference::BALANCED;
};

struct BitrateSettings {
  std::optional<int> min_bitrate_bps;
  std::optional<int> start_bitrate_bps;
  std::optional<int> max_bitrate_bps;
};

}  // namespace webrtc
