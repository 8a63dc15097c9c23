/*
 * Draws the mouse cursor into the frames of a wrapped capturer. CaptureFrame asks for the cursor
 * and then for the screen; the wrapped capturer reports to OnCaptureResult, which takes the
 * cursor's answer, blends the image into the frame in place and hands the result to the callback
 * given in Start. Start therefore has to come before the first CaptureFrame. The delivered frame
 * puts the covered pixels back when it is destroyed, so a buffer shared with the next capture
 * holds the bare screen again.
 */
#include "rtcscreencapture/include/desktop_and_cursor_composer.h"

#include <utility>

namespace webrtc {
namespace {

// Premultiplied source over destination, per channel.
void BlendCursor(const DesktopFrame& cursor, const DesktopVector& cursor_pos, DesktopFrame* frame,
                 const DesktopRect& rect) {
  for (int y = rect.top; y < rect.bottom; ++y) {
    // rect must lie inside both images. A cursor at x = -3 clipped to rect.left = 0 starts at its
    // own column 3.
    const uint8_t* src = cursor.GetFrameDataAtPos({rect.left - cursor_pos.x, y - cursor_pos.y});
    uint8_t* dst = frame->GetFrameDataAtPos({rect.left, y});
    for (int x = rect.left; x < rect.right; ++x, src += 4, dst += 4) {
      // With alpha 128, source 100 and destination 200: keep is 127, (200 * 127 + 127) / 255 is
      // 100, and the result is 200. Adding 127 rounds to nearest.
      const int keep = 255 - src[3];
      for (int c = 0; c < 3; ++c)
        dst[c] = static_cast<uint8_t>(src[c] + (dst[c] * keep + 127) / 255);
    }
  }
}

// A view of a captured frame with the cursor drawn in; gives the pixels under the cursor
// back when it goes.
class DesktopFrameWithCursor : public DesktopFrame {
 public:
  // The base reads the frame before the member takes it over, as bases are initialised first; the
  // pixels stay where they are.
  DesktopFrameWithCursor(std::unique_ptr<DesktopFrame> frame, const MouseCursor& cursor,
                         const DesktopRect& rect, const DesktopVector& cursor_pos)
      : DesktopFrame(frame->size(), frame->stride(), frame->data()),
        original_(std::move(frame)),
        restore_rect_(rect),
        saved_(rect.size()) {
    CopyFrameInfoFrom(*original_);
    // Saved before the blend, or the cursor itself would be put back later.
    saved_.CopyPixelsFrom(*original_, {rect.left, rect.top}, DesktopRect::MakeSize(rect.size()));
    BlendCursor(*cursor.image, cursor_pos, original_.get(), rect);
  }
  ~DesktopFrameWithCursor() override { original_->CopyPixelsFrom(saved_, {0, 0}, restore_rect_); }

 private:
  std::unique_ptr<DesktopFrame> original_;
  DesktopRect restore_rect_;
  BasicDesktopFrame saved_;
};

}  // namespace

DesktopAndCursorComposer::DesktopAndCursorComposer(
    std::unique_ptr<DesktopCapturer> desktop_capturer, const DesktopCaptureOptions& options)
    : desktop_capturer_(std::move(desktop_capturer)),
      cursor_monitor_(MouseCursorMonitorX11::Create(options)) {}

DesktopAndCursorComposer::~DesktopAndCursorComposer() = default;

void DesktopAndCursorComposer::Start(DesktopCapturer::Callback* callback) {
  callback_ = callback;
  desktop_capturer_->Start(this);
}

void DesktopAndCursorComposer::CaptureFrame() {
  // Asked before the screen and read after it: one round trip carries both.
  if (cursor_monitor_) cursor_monitor_->AskCursor();
  desktop_capturer_->CaptureFrame();
}

void DesktopAndCursorComposer::SetSharedFrames(bool share_frames) {
  desktop_capturer_->SetSharedFrames(share_frames);
}

bool DesktopAndCursorComposer::GetSourceList(SourceList* sources) {
  return desktop_capturer_->GetSourceList(sources);
}

bool DesktopAndCursorComposer::SelectSource(SourceId id) {
  return desktop_capturer_->SelectSource(id);
}

bool DesktopAndCursorComposer::FocusOnSelectedSource() {
  return desktop_capturer_->FocusOnSelectedSource();
}

void DesktopAndCursorComposer::OnCaptureResult(Result result, std::unique_ptr<DesktopFrame> frame) {
  if (cursor_monitor_) cursor_monitor_->TakeCursor();
  const MouseCursor* cursor = cursor_monitor_ ? cursor_monitor_->cursor() : nullptr;
  // A failed frame, or one with no cursor to draw, goes on as it came.
  if (result != Result::SUCCESS || !frame || !cursor || cursor->image->size().is_empty()) {
    callback_->OnCaptureResult(result, std::move(frame));
    return;
  }
  const DesktopVector& position = cursor_monitor_->position();
  // The position is that of the hotspot: position (100, 50) with hotspot (4, 2) puts the image's
  // corner at (96, 48).
  const DesktopVector top_left{position.x - cursor->hotspot.x, position.y - cursor->hotspot.y};
  DesktopRect rect = DesktopRect::MakeXYWH(top_left.x, top_left.y, cursor->image->size().width,
                                           cursor->image->size().height);
  rect.IntersectWith(DesktopRect::MakeSize(frame->size()));

  // Both places count as changed: the old one because the cursor has left it, the new one because
  // it is drawn there.
  if (!rect.equals(last_cursor_rect_) || cursor_monitor_->shape_serial() != last_shape_serial_) {
    frame->mutable_updated_region()->AddRect(last_cursor_rect_);
    frame->mutable_updated_region()->AddRect(rect);
    last_cursor_rect_ = rect;
    last_shape_serial_ = cursor_monitor_->shape_serial();
    // The old place may stem from a larger frame, so it is clipped as well.
    frame->mutable_updated_region()->IntersectWith(DesktopRect::MakeSize(frame->size()));
  }
  if (rect.is_empty()) {
    callback_->OnCaptureResult(result, std::move(frame));
    return;
  }
  callback_->OnCaptureResult(
      result, std::make_unique<DesktopFrameWithCursor>(std::move(frame), *cursor, rect, top_left));
}

}  // namespace webrtc
