#pragma once

// Captured desktop pictures: 32-bit pixels (blue, green, red, alpha in memory order), top-down
// rows of a given stride, with the changed region and the capture details.

#include <cstdint>
#include <memory>

#include "rtcscreencapture/include/desktop_geometry.h"
#include "rtcscreencapture/include/desktop_region.h"

namespace webrtc {

class DesktopFrame {
 public:
  static constexpr int kBytesPerPixel = 4;

  virtual ~DesktopFrame() = default;
  DesktopFrame(const DesktopFrame&) = delete;
  DesktopFrame& operator=(const DesktopFrame&) = delete;

  const DesktopSize& size() const { return size_; }
  int stride() const { return stride_; }
  uint8_t* data() const { return data_; }
  uint8_t* GetFrameDataAtPos(const DesktopVector& pos) const {
    return data_ + static_cast<ptrdiff_t>(stride_) * pos.y + kBytesPerPixel * pos.x;
  }

  const DesktopRegion& updated_region() const { return updated_region_; }
  DesktopRegion* mutable_updated_region() { return &updated_region_; }
  const DesktopVector& dpi() const { return dpi_; }
  void set_dpi(const DesktopVector& dpi) { dpi_ = dpi; }
  int64_t capture_time_ms() const { return capture_time_ms_; }
  void set_capture_time_ms(int64_t ms) { capture_time_ms_ = ms; }
  uint32_t capturer_id() const { return capturer_id_; }
  void set_capturer_id(uint32_t id) { capturer_id_ = id; }

  // Copies the capture details (region, DPI, time, capturer id) of other, not its pixels.
  void CopyFrameInfoFrom(const DesktopFrame& other);
  // Copies the rectangle of dest's size at src_pos of src to dest of this frame; both must
  // lie inside their frames.
  void CopyPixelsFrom(const DesktopFrame& src, const DesktopVector& src_pos,
                      const DesktopRect& dest);

 protected:
  DesktopFrame(DesktopSize size, int stride, uint8_t* data)
      : size_(size), stride_(stride), data_(data) {}

 private:
  const DesktopSize size_;
  const int stride_;
  uint8_t* const data_;
  DesktopRegion updated_region_;
  DesktopVector dpi_;
  int64_t capture_time_ms_ = 0;
  uint32_t capturer_id_ = 0;
};

// A frame over memory of its own, zero-filled.
class BasicDesktopFrame : public DesktopFrame {
 public:
  explicit BasicDesktopFrame(DesktopSize size);

 private:
  std::unique_ptr<uint8_t[]> pixels_;
  BasicDesktopFrame(DesktopSize size, std::unique_ptr<uint8_t[]> pixels);
};

// One of several views of the same underlying frame; the pixels live while any view does.
// Views are used on one thread at a time (the capture thread).
class SharedDesktopFrame : public DesktopFrame {
 public:
  static std::unique_ptr<SharedDesktopFrame> Wrap(std::unique_ptr<DesktopFrame> frame);

  // Another view of the same pixels, with this view's capture details.
  std::unique_ptr<SharedDesktopFrame> Share();
  // Whether another view exists.
  bool IsShared() const { return core_.use_count() > 1; }
  // Whether both views show the same underlying frame.
  bool ShareFrameWith(const SharedDesktopFrame& other) const { return core_ == other.core_; }
  DesktopFrame* GetUnderlyingFrame() const { return core_.get(); }

 private:
  explicit SharedDesktopFrame(std::shared_ptr<DesktopFrame> core);

  std::shared_ptr<DesktopFrame> core_;
};

}  // namespace webrtc
