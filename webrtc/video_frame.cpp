#include "webrtc/video_frame.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

namespace webrtc {

rtc::scoped_refptr<I420Buffer> I420Buffer::Create(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  return rtc::scoped_refptr<I420Buffer>(new rtc::RefCountedObject<I420Buffer>(width, height));
}

I420Buffer::I420Buffer(int width, int height) : width_(width), height_(height) {
  const size_t bytes = static_cast<size_t>(width) * height +
                       2 * static_cast<size_t>((width + 1) / 2) * ((height + 1) / 2);
  data_.reset(new uint8_t[bytes]);
  // A large frame's pages in one call rather than a fault per page on its first write (the
  // first frame of a share; buffers are pooled afterwards). Best effort: whole pages only.
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data_.get()) + page - 1) / page * page;
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data_.get()) + bytes) / page * page;
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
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
