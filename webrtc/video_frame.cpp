#include "webrtc/video_frame.h"

#include <utility>

namespace webrtc {

rtc::scoped_refptr<I420Buffer> I420Buffer::Create(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  return rtc::scoped_refptr<I420Buffer>(new rtc::RefCountedObject<I420Buffer>(width, height));
}

I420Buffer::I420Buffer(int width, int height) : width_(width), height_(height) {
  data_.reset(new uint8_t[static_cast<size_t>(width) * height +
                          2 * static_cast<size_t>((width + 1) / 2) * ((height + 1) / 2)]);
}

size_t I420Buffer::size() const {
  return static_cast<size_t>(StrideY()) * height_ +
         2 * static_cast<size_t>(StrideU()) * ChromaHeight();
}

VideoFrame::VideoFrame(rtc::scoped_refptr<I420Buffer> buffer, uint32_t rtp_timestamp,
                       int64_t render_time_ms, VideoRotation rotation)
    : buffer_(std::move(buffer)),
      rtp_timestamp_(rtp_timestamp),
      render_time_ms_(render_time_ms),
      rotation_(rotation) {}

}  // namespace webrtc
