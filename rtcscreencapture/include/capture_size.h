#pragma once

// The range of capture sizes the sender makes. A size comes from the device's report, so it is
// checked before it reaches any allocation: 8K UHD at most, whose I420 planes stay far inside
// int offsets.

namespace cricket {

inline constexpr int kMaxCaptureWidth = 7680;
inline constexpr int kMaxCaptureHeight = 4320;
inline constexpr int kDefaultCaptureWidth = 1920;
inline constexpr int kDefaultCaptureHeight = 1080;

constexpr bool IsCaptureSizeInRange(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxCaptureWidth && height <= kMaxCaptureHeight;
}

}  // namespace cricket
