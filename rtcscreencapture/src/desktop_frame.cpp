/*
 * Implements frames that differ in who owns the pixels: the base works on a pointer,
 * BasicDesktopFrame owns its array, and SharedDesktopFrame keeps another frame alive by reference
 * count. Views made by Share see the same pixels but carry their own region, DPI and capture time.
 */
#include "rtcscreencapture/include/desktop_frame.h"

#include <cstring>
#include <utility>

namespace webrtc {

void DesktopFrame::CopyFrameInfoFrom(const DesktopFrame& other) {
  updated_region_ = other.updated_region_;
  dpi_ = other.dpi_;
  capture_time_ms_ = other.capture_time_ms_;
  capturer_id_ = other.capturer_id_;
}

// Nothing is clipped: dest must fit this frame, and an area of its size at src_pos must fit src.
// Going row by row lets the strides differ.
void DesktopFrame::CopyPixelsFrom(const DesktopFrame& src, const DesktopVector& src_pos,
                                  const DesktopRect& dest) {
  const uint8_t* from = src.GetFrameDataAtPos(src_pos);
  uint8_t* to = GetFrameDataAtPos({dest.left, dest.top});
  const size_t row_bytes = static_cast<size_t>(dest.width()) * kBytesPerPixel;
  for (int y = 0; y < dest.height(); ++y) {
    std::memcpy(to, from, row_bytes);
    from += src.stride();
    to += stride();
  }
}

BasicDesktopFrame::BasicDesktopFrame(DesktopSize size)
    : BasicDesktopFrame(size, std::make_unique<uint8_t[]>(static_cast<size_t>(size.width) *
                                                          kBytesPerPixel * size.height)) {}

BasicDesktopFrame::BasicDesktopFrame(DesktopSize size, std::unique_ptr<uint8_t[]> pixels)
    : DesktopFrame(size, size.width * kBytesPerPixel, pixels.get()), pixels_(std::move(pixels)) {}

std::unique_ptr<SharedDesktopFrame> SharedDesktopFrame::Wrap(std::unique_ptr<DesktopFrame> frame) {
  // Null passes through, so a failed frame creation can be wrapped unchecked.
  if (!frame) return nullptr;
  return std::unique_ptr<SharedDesktopFrame>(
      new SharedDesktopFrame(std::shared_ptr<DesktopFrame>(std::move(frame))));
}

SharedDesktopFrame::SharedDesktopFrame(std::shared_ptr<DesktopFrame> core)
    : DesktopFrame(core->size(), core->stride(), core->data()), core_(std::move(core)) {
  CopyFrameInfoFrom(*core_);
}

std::unique_ptr<SharedDesktopFrame> SharedDesktopFrame::Share() {
  std::unique_ptr<SharedDesktopFrame> view(new SharedDesktopFrame(core_));
  // This view's info may have changed since wrapping, so it replaces the core's.
  view->CopyFrameInfoFrom(*this);
  return view;
}

}  // namespace webrtc
