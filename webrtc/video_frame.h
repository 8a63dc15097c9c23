#pragma once

// Video frames as the capturers deliver them: an I420 buffer and its timing.

#include <cstdint>
#include <memory>

#include "webrtc/base/ref_count.h"

namespace webrtc {

// A planar I420 picture of width W and height H; strides W for Y and (W + 1) / 2 for U and V.
// Shared by reference: a capturer may reuse a buffer only while it alone holds it.
class I420Buffer : public rtc::RefCountInterface {
 public:
  // Any thread. Null for a non-positive size.
  static rtc::scoped_refptr<I420Buffer> Create(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  int StrideY() const { return width_; }
  int StrideU() const { return (width_ + 1) / 2; }
  int StrideV() const { return (width_ + 1) / 2; }
  int ChromaHeight() const { return (height_ + 1) / 2; }

  const uint8_t* DataY() const { return data_.get(); }
  const uint8_t* DataU() const { return DataY() + StrideY() * height_; }
  const uint8_t* DataV() const { return DataU() + StrideU() * ChromaHeight(); }
  uint8_t* MutableDataY() { return data_.get(); }
  uint8_t* MutableDataU() { return MutableDataY() + StrideY() * height_; }
  uint8_t* MutableDataV() { return MutableDataU() + StrideU() * ChromaHeight(); }
  // Bytes of all three planes.
  size_t size() const;

 protected:
  I420Buffer(int width, int height);
  ~I420Buffer() override = default;

 private:
  const int width_;
  const int height_;
  std::unique_ptr<uint8_t[]> data_;
};

enum VideoRotation {
  kVideoRotation_0 = 0,
  kVideoRotation_90 = 90,
  kVideoRotation_180 = 180,
  kVideoRotation_270 = 270,
};

class VideoFrame {
 public:
  VideoFrame(rtc::scoped_refptr<I420Buffer> buffer, uint32_t rtp_timestamp, int64_t render_time_ms,
             VideoRotation rotation);

  int width() const { return buffer_ ? buffer_->width() : 0; }
  int height() const { return buffer_ ? buffer_->height() : 0; }
  const rtc::scoped_refptr<I420Buffer>& video_frame_buffer() const { return buffer_; }
  uint32_t timestamp() const { return rtp_timestamp_; }
  int64_t render_time_ms() const { return render_time_ms_; }
  VideoRotation rotation() const { return rotation_; }

 private:
  rtc::scoped_refptr<I420Buffer> buffer_;
  uint32_t rtp_timestamp_;
  int64_t render_time_ms_;
  VideoRotation rotation_;
};

}  // namespace webrtc
