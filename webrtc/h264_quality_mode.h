#pragma once

// The H.264 encoder's rate update with its screen-content quality mode: two updates in a row
// below 5 frames per second switch the encoder to quality-first settings, updates at 5 or
// more count back down and switch it off at zero.

#include <cstdint>
#include <optional>

namespace webrtc {

enum class VideoCodecMode { kRealtimeVideo, kScreensharing };

// OpenH264's option values as the switch sets them.
struct H264EncoderOptions {
  int profile_idc = 66;    // 66 Baseline, 100 High
  int complexity = 0;      // 0 low, 2 high
  int rate_control = 1;    // 0 quality mode, 1 bitrate mode
  bool frame_skip = true;  // skip frames to hold the bitrate
};

class H264QualityMode {
 public:
  static constexpr int kUninitialized = -7;
  static constexpr int kParameterError = -4;
  static constexpr int kOk = 0;

  // frame_dropping: the stream's frame-dropping setting, used when the mode switches off.
  H264QualityMode(VideoCodecMode mode, bool frame_dropping);

  // One rate update: total target bitrate and the new frame rate. initialized: an encoder
  // exists. Answers kOk, kUninitialized or kParameterError.
  int SetRateAllocation(uint32_t total_bitrate_bps, uint32_t framerate, bool initialized);

  bool sending() const { return sending_; }
  // The update asked for a key frame (the stream started sending again).
  bool key_frame_requested() const { return key_frame_requested_; }
  int counter() const { return counter_; }
  bool quality_mode() const { return quality_mode_; }
  // Set when the last update switched the mode; the options to apply.
  const std::optional<H264EncoderOptions>& switched_options() const { return switched_; }
  uint32_t target_bitrate_bps() const { return target_bitrate_bps_; }
  float max_framerate() const { return max_framerate_; }

 private:
  const VideoCodecMode mode_;
  const bool frame_dropping_;
  int counter_ = 0;
  bool quality_mode_ = false;
  bool sending_ = false;
  bool key_frame_requested_ = false;
  std::optional<H264EncoderOptions> switched_;
  uint32_t target_bitrate_bps_ = 0;
  float max_framerate_ = 0;
};

}  // namespace webrtc
