/*
 * Keeps the rate state across updates and leaves the outcome of the latest one, a mode switch or
 * key frame request, for the caller to read.
 */
#include "webrtc/h264_quality_mode.h"

namespace webrtc {

H264QualityMode::H264QualityMode(VideoCodecMode mode, bool frame_dropping)
    : mode_(mode), frame_dropping_(frame_dropping) {}

int H264QualityMode::SetRateAllocation(uint32_t total_bitrate_bps, uint32_t framerate,
                                       bool initialized) {
  // Cleared before the checks, so a failed update leaves no earlier outcome behind.
  switched_.reset();
  key_frame_requested_ = false;
  if (!initialized) return kUninitialized;
  if (framerate == 0) return kParameterError;
  // A zero bitrate pauses sending but keeps the last target, frame rate and mode.
  if (total_bitrate_bps == 0) {
    sending_ = false;
    return kOk;
  }
  target_bitrate_bps_ = total_bitrate_bps;
  max_framerate_ = static_cast<float>(framerate);
  if (!sending_) key_frame_requested_ = true;
  sending_ = true;

  if (mode_ == VideoCodecMode::kScreensharing) {
    if (max_framerate_ < 5.0f) {
      if (counter_ < 2) ++counter_;
    } else {
      --counter_;
    }
  }
  // At a count of 1 neither branch runs and the mode holds.
  if (quality_mode_ && counter_ == 0) {
    switched_ = H264EncoderOptions{66, 0, 1, frame_dropping_};
    quality_mode_ = false;
  } else if (!quality_mode_ && counter_ >= 2) {
    switched_ = H264EncoderOptions{100, 2, 0, true};
    quality_mode_ = true;
  }
  return kOk;
}

}  // namespace webrtc
