/*
 * Holds the parameters of one sent track and reports each accepted change through a callback. One
 * mutex guards both the parameters and the callback, and Detach clears the callback so that later
 * changes are stored silently.
 */
#include "webrtc/rtp_sender.h"

#include <utility>

namespace webrtc {

rtc::scoped_refptr<RtpSender> RtpSender::Create(rtc::scoped_refptr<MediaStreamTrackInterface> track,
                                                std::vector<std::string> stream_ids,
                                                std::function<void()> on_changed) {
  return rtc::scoped_refptr<RtpSender>(new rtc::RefCountedObject<RtpSender>(
      std::move(track), std::move(stream_ids), std::move(on_changed)));
}

RtpSender::RtpSender(rtc::scoped_refptr<MediaStreamTrackInterface> track,
                     std::vector<std::string> stream_ids, std::function<void()> on_changed)
    : track_(std::move(track)),
      stream_ids_(std::move(stream_ids)),
      on_changed_(std::move(on_changed)) {
  // One encoding from the start; SetParameters then refuses a list of any other length.
  parameters_.encodings.resize(1);
}

RtpParameters RtpSender::GetParameters() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return parameters_;
}

RTCError RtpSender::SetParameters(const RtpParameters& parameters) {
  std::function<void()> notify;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (parameters.encodings.size() != parameters_.encodings.size()) {
      return RTCError(RTCErrorType::INVALID_MODIFICATION, "The number of encodings is fixed.");
    }
    for (const RtpEncodingParameters& encoding : parameters.encodings) {
      // A minimum of 0 is allowed but a maximum of 0 is not, and equal limits pass. One bad
      // encoding refuses the whole set and leaves the old parameters in place.
      if ((encoding.min_bitrate_bps && *encoding.min_bitrate_bps < 0) ||
          (encoding.max_bitrate_bps && *encoding.max_bitrate_bps <= 0) ||
          (encoding.min_bitrate_bps && encoding.max_bitrate_bps &&
           *encoding.min_bitrate_bps > *encoding.max_bitrate_bps)) {
        return RTCError(RTCErrorType::INVALID_RANGE, "Bad bitrate limits.");
      }
    }
    parameters_ = parameters;
    notify = on_changed_;
  }
  // Called without the lock, so the callback can use GetParameters without deadlock. A Detach that
  // comes after the copy does not stop this call.
  if (notify) notify();
  return RTCError::OK();
}

void RtpSender::Detach() {
  std::lock_guard<std::mutex> lock(mutex_);
  on_changed_ = nullptr;
}

}  // namespace webrtc
