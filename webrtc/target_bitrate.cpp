/*
 * Picks one bitrate from optional settings; a null encoding leaves the connection's limits in
 * force.
 */
#include "webrtc/target_bitrate.h"

#include <algorithm>

namespace webrtc {

int TargetSendBitrate(const BitrateSettings& connection, const RtpEncodingParameters* encoding) {
  constexpr int kDefaultStart = 2000000;
  int target = connection.start_bitrate_bps.value_or(kDefaultStart);
  std::optional<int> min = connection.min_bitrate_bps;
  std::optional<int> max = connection.max_bitrate_bps;
  if (encoding && encoding->min_bitrate_bps) min = encoding->min_bitrate_bps;
  if (encoding && encoding->max_bitrate_bps) max = encoding->max_bitrate_bps;
  if (max) target = std::min(target, *max);
  // Applied last, so the minimum wins a conflict: minimum 3000000 with maximum 1000000 gives
  // 3000000.
  if (min) target = std::max(target, *min);
  return std::max(target, 1);
}

}  // namespace webrtc
