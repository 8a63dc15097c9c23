#pragma once

#include <string>
#include <vector>

#include "webrtc/base/ref_count.h"
#include "webrtc/media_stream_interface.h"
#include "webrtc/rtc_error.h"
#include "webrtc/rtp_parameters.h"

namespace webrtc {

// One sent track and its encoding parameters. Any thread.
class RtpSenderInterface : public rtc::RefCountInterface {
 public:
  virtual rtc::scoped_refptr<MediaStreamTrackInterface> track() const = 0;
  virtual std::vector<std::string> stream_ids() const = 0;
  virtual std::string id() const = 0;
  virtual RtpParameters GetParameters() const = 0;
  // Applies bitrate limits and the degradation preference to the running send chain.
  // INVALID_MODIFICATION when the number of encodings changes, INVALID_RANGE when a minimum
  // exceeds its maximum.
  virtual RTCError SetParameters(const RtpParameters& parameters) = 0;
};

}  // namespace webrtc
