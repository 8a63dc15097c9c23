#pragma once

// Turns captured desktop frames into I420 frames of the size a device asked for, reusing its
// buffers across frames.

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "rtcscreencapture/include/desktop_frame.h"
#include "rtcscreencapture/include/desktop_region.h"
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
  // `changed`, when given, is what changed since the frame last passed in; an output buffer that
  // already holds an earlier frame of the same size then gets only what changed since that frame
  // converted again. Null when unknown: the whole frame is converted.
  rtc::scoped_refptr<webrtc::I420Buffer> Convert(const webrtc::DesktopFrame& frame, int width,
                                                 int height,
                                                 const webrtc::DesktopRegion* changed = nullptr);

 private:
  using PooledBuffer = rtc::scoped_refptr<rtc::RefCountedObject<webrtc::I420Buffer>>;
  // A pooled buffer and the frame (by its number) whose whole picture it holds; 0 for none.
  struct Pooled {
    PooledBuffer buffer;
    uint64_t holds = 0;
  };
  // Enough for the encoder to hold a frame or two while the next one is made, while
  // the capture thread keeps the last one for a still screen, the send chain the last one
  // for key-frame requests.
  static constexpr size_t kMaxPooledBuffers = 6;

  // An output buffer of the size that no delivered frame still holds, and the pool's record of
  // it (null for a buffer beyond the pool).
  std::pair<rtc::scoped_refptr<webrtc::I420Buffer>, Pooled*> TakeOutputBuffer(int width,
                                                                              int height);
  // What must be converted into a buffer holding frame `holds` to make it frame_number_; empty
  // when the changes since then are not all known.
  webrtc::DesktopRegion ChangedSince(uint64_t holds) const;

  PooledBuffer source_;
  std::vector<Pooled> output_pool_;
  // Frames are numbered from 1 as they pass in; changes_ holds what each of the latest
  // changed, the newest last, as far back as it is known.
  uint64_t frame_number_ = 0;
  std::deque<webrtc::DesktopRegion> changes_;
};

}  // namespace cricket
