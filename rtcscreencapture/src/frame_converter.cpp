/*
 * Converts ARGB frames to I420 at a requested size. When the sizes match, a pooled output buffer
 * gets just what changed since it was last written; otherwise the whole frame is converted into
 * source_ and scaled from there. frame_number_ counts the calls, changes_ keeps the regions of the
 * latest ones, and holds tells which frame a pooled buffer contains. Callers must therefore report
 * the changes of each frame in order, or pass null when they are unknown.
 */
#include "rtcscreencapture/include/frame_converter.h"

#include <libyuv/convert.h>
#include <libyuv/scale.h>

#include "rtcscreencapture/include/capture_size.h"
#include "webrtc/base/logging.h"

namespace cricket {
namespace {

bool SizeIs(const webrtc::I420Buffer* buffer, int width, int height) {
  return buffer && buffer->width() == width && buffer->height() == height;
}

// Converts what lies in rect (widened to whole 2x2 chroma blocks) into the same place of an
// output buffer of the frame's size: the result equals that part of a whole-frame conversion.
void ConvertRect(const webrtc::DesktopFrame& frame, webrtc::DesktopRect rect,
                 webrtc::I420Buffer* output) {
  // Columns 5 to 9 become 4 to 10, so no chroma sample is computed from half a block. At the edge
  // of an odd-sized frame the clip below takes the extra column or row off again.
  rect.left &= ~1;
  rect.top &= ~1;
  rect.right += rect.right & 1;
  rect.bottom += rect.bottom & 1;
  rect.IntersectWith(webrtc::DesktopRect::MakeSize(frame.size()));
  if (rect.is_empty()) return;
  const int chroma = (rect.top / 2) * output->StrideU() + rect.left / 2;
  libyuv::ARGBToI420(frame.GetFrameDataAtPos({rect.left, rect.top}), frame.stride(),
                     output->MutableDataY() + rect.top * output->StrideY() + rect.left,
                     output->StrideY(), output->MutableDataU() + chroma, output->StrideU(),
                     output->MutableDataV() + chroma, output->StrideV(), rect.width(),
                     rect.height());
}

}  // namespace

rtc::scoped_refptr<webrtc::I420Buffer> FrameConverter::Convert(
    const webrtc::DesktopFrame& frame, int width, int height,
    const webrtc::DesktopRegion* changed) {
  const webrtc::DesktopSize& size = frame.size();
  // Counted before the checks can fail, so that numbers and regions stay in step.
  ++frame_number_;
  if (changed) {
    changes_.push_back(*changed);
    if (changes_.size() > kMaxPooledBuffers) changes_.pop_front();
  } else {
    // Unknown changes break the chain: ChangedSince then finds no history for older buffers, and
    // they are converted in full.
    changes_.clear();
  }
  if (size.is_empty() || !frame.data()) {
    RTC_LOG(LS_ERROR) << "Invalid screen data";
    changes_.clear();
    return nullptr;
  }
  if (!IsCaptureSizeInRange(width, height)) {
    width = kDefaultWidth;
    height = kDefaultHeight;
  }

  auto [output, pooled] = TakeOutputBuffer(width, height);
  if (size.width == width && size.height == height) {
    // Same size: straight into the output buffer; a copy through the source buffer would only
    // move the same 3 MB once more per frame.
    webrtc::DesktopRegion update = pooled ? ChangedSince(pooled->holds) : webrtc::DesktopRegion();
    int64_t area = 0;
    for (const webrtc::DesktopRect& rect : update.rects())
      area += int64_t{rect.width()} * rect.height();
    // Past half the screen, one pass over all of it costs no more.
    if (update.is_empty() || 2 * area >= int64_t{size.width} * size.height) {
      update.SetRect(webrtc::DesktopRect::MakeSize(size));
    }
    for (const webrtc::DesktopRect& rect : update.rects()) {
      ConvertRect(frame, rect, output.get());
    }
    if (pooled) pooled->holds = frame_number_;
    source_ = nullptr;
    return output;
  }
  // A scaled picture cannot be updated in parts, so the buffer is marked as holding no known
  // frame.
  if (pooled) pooled->holds = 0;
  if (!SizeIs(source_.get(), size.width, size.height)) {
    RTC_LOG(LS_VERBOSE) << "Allocate new memory for frame buffer.";
    source_ = new rtc::RefCountedObject<webrtc::I420Buffer>(size.width, size.height);
  }
  webrtc::I420Buffer* src = source_.get();
  libyuv::ARGBToI420(frame.data(), frame.stride(), src->MutableDataY(), src->StrideY(),
                     src->MutableDataU(), src->StrideU(), src->MutableDataV(), src->StrideV(),
                     size.width, size.height);
  libyuv::I420Scale(src->DataY(), src->StrideY(), src->DataU(), src->StrideU(), src->DataV(),
                    src->StrideV(), size.width, size.height, output->MutableDataY(),
                    output->StrideY(), output->MutableDataU(), output->StrideU(),
                    output->MutableDataV(), output->StrideV(), width, height, libyuv::kFilterBox);
  return output;
}

// Joins the changes after frame holds, or returns an empty region when they are not all known.
// With frame_number_ 10 and three regions kept, known_from is 8: a buffer holding 8 starts at
// index 1 and gets frames 9 and 10, while one holding 6 would need 7 and gets nothing.
webrtc::DesktopRegion FrameConverter::ChangedSince(uint64_t holds) const {
  webrtc::DesktopRegion region;
  const uint64_t known_from = frame_number_ - changes_.size() + 1;
  if (holds == 0 || holds + 1 < known_from || holds >= frame_number_) return region;
  for (size_t i = holds + 1 - known_from; i < changes_.size(); ++i) region.AddRegion(changes_[i]);
  return region;
}

std::pair<rtc::scoped_refptr<webrtc::I420Buffer>, FrameConverter::Pooled*>
FrameConverter::TakeOutputBuffer(int width, int height) {
  // The pooled buffers share one size, so the first speaks for all.
  if (output_pool_.empty() || !SizeIs(output_pool_.front().buffer.get(), width, height)) {
    RTC_LOG(LS_VERBOSE) << "Allocate new memory for frame buffer.";
    output_pool_.clear();
  }
  for (Pooled& pooled : output_pool_) {
    // One reference means the pool's own: no receiver still reads the buffer, and it may be
    // overwritten.
    if (pooled.buffer->HasOneRef()) {
      return {rtc::scoped_refptr<webrtc::I420Buffer>(pooled.buffer.get()), &pooled};
    }
  }
  PooledBuffer buffer(new rtc::RefCountedObject<webrtc::I420Buffer>(width, height));
  if (output_pool_.size() >= kMaxPooledBuffers) {
    // With the pool full and in use, the caller gets a buffer of its own; the null entry makes
    // Convert fill it completely.
    return {rtc::scoped_refptr<webrtc::I420Buffer>(buffer.get()), nullptr};
  }
  output_pool_.push_back({buffer, 0});
  return {rtc::scoped_refptr<webrtc::I420Buffer>(buffer.get()), &output_pool_.back()};
}

}  // namespace cricket
