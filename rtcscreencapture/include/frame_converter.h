#pragma once

// Turns captured desktop frames into I420 frames of the size a device asked for, reusing its
// buffers across frames.

#include <vector>

#include "rtcscreencapture/include/desktop_frame.h"
#include "webrtc/video_frame.h"

namespace cricket {

class FrameConverter {
 public:
  // The size frames come out in when none is requested.
  static constexpr int kDefaultWidth = 1920;
  static constexpr int kDefaultHeight = 1080;

  // The capturing thread. frame's pixels to I420 straight into an output buffer of the same
  // size, or into the source buffer and box-filtered from there into an output buffer of
  // width x height (1920 by 1080 unless the size is
  // within the capture range of capture_size.h). Null for a frame with no size or no pixels
  // ("Invalid screen data"). The returned buffer is the caller's; it is written again only once
  // nobody holds it.
  rtc::scoped_refptr<webrtc::I420Buffer> Convert(const webrtc::DesktopFrame& frame, int width,
                                                 int height);

 private:
  using PooledBuffer = rtc::scoped_refptr<rtc::RefCountedObject<webrtc::I420Buffer>>;
  // Enough for the encoder to hold a frame or two while the next one is made, while
  // the capture thread keeps the last one for a still screen, the send chain the last one
  // for key-frame requests.
  static constexpr size_t kMaxPooledBuffers = 6;

  // An output buffer of the size that no delivered frame still holds.
  rtc::scoped_refptr<webrtc::I420Buffer> TakeOutputBuffer(int width, int height);

  PooledBuffer source_;
  std::vector<PooledBuffer> output_pool_;
};

}  // namespace cricket
