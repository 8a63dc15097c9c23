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

}  // namespace

rtc::scoped_refptr<webrtc::I420Buffer> FrameConverter::Convert(const webrtc::DesktopFrame& frame,
                                                               int width, int height) {
  const webrtc::DesktopSize& size = frame.size();
  if (size.is_empty() || !frame.data()) {
    RTC_LOG(LS_ERROR) << "Invalid screen data";
    return nullptr;
  }
  if (!IsCaptureSizeInRange(width, height)) {
    width = kDefaultWidth;
    height = kDefaultHeight;
  }

  rtc::scoped_refptr<webrtc::I420Buffer> output = TakeOutputBuffer(width, height);
  if (size.width == width && size.height == height) {
    // Same size: straight into the output buffer; a copy through the source buffer would only
    // move the same 3 MB once more per frame.
    libyuv::ARGBToI420(frame.data(), frame.stride(), output->MutableDataY(), output->StrideY(),
                       output->MutableDataU(), output->StrideU(), output->MutableDataV(),
                       output->StrideV(), width, height);
    source_ = nullptr;
    return output;
  }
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

rtc::scoped_refptr<webrtc::I420Buffer> FrameConverter::TakeOutputBuffer(int width, int height) {
  if (output_pool_.empty() || !SizeIs(output_pool_.front().get(), width, height)) {
    RTC_LOG(LS_VERBOSE) << "Allocate new memory for frame buffer.";
    output_pool_.clear();
  }
  for (const PooledBuffer& buffer : output_pool_) {
    if (buffer->HasOneRef()) return rtc::scoped_refptr<webrtc::I420Buffer>(buffer.get());
  }
  PooledBuffer buffer(new rtc::RefCountedObject<webrtc::I420Buffer>(width, height));
  if (output_pool_.size() < kMaxPooledBuffers) output_pool_.push_back(buffer);
  return rtc::scoped_refptr<webrtc::I420Buffer>(buffer.get());
}

}  // namespace cricket
