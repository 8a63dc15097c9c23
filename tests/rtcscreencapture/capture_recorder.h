#pragma once

// What a desktop capturer reported, kept for a test to look at after the frame has gone.

#include <cstdint>
#include <memory>
#include <vector>

#include "rtcscreencapture/include/desktop_capturer.h"

namespace capture_test {

// Keeps what the frame showed and its details; the frame itself is only valid in the call.
struct CaptureRecorder : webrtc::DesktopCapturer::Callback {
  struct Result {
    webrtc::DesktopCapturer::Result result;
    webrtc::DesktopSize size;
    webrtc::DesktopRegion updated;
    const uint8_t* data = nullptr;
    std::vector<uint32_t> pixels;  // 0xRRGGBB per pixel
    webrtc::DesktopVector dpi;
    uint32_t capturer_id = 0;
  };

  void OnCaptureResult(webrtc::DesktopCapturer::Result result,
                       std::unique_ptr<webrtc::DesktopFrame> frame) override {
    Result r{result, {}, {}, nullptr, {}, {}, 0};
    if (frame) r.updated = frame->updated_region();
    if (frame && keep_pixels) {
      r.dpi = frame->dpi();
      r.capturer_id = frame->capturer_id();
      r.size = frame->size();
      r.data = frame->data();
      r.pixels.resize(static_cast<size_t>(r.size.width) * r.size.height);
      for (int y = 0; y < r.size.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(frame->GetFrameDataAtPos({0, y}));
        for (int x = 0; x < r.size.width; ++x) r.pixels[y * r.size.width + x] = row[x] & 0xffffff;
      }
    }
    results.push_back(std::move(r));
  }

  uint32_t PixelAt(int x, int y) const {
    const Result& r = results.back();
    return r.pixels[y * r.size.width + x];
  }

  std::vector<Result> results;
  // Off: only the result and the changed region are kept, as fast as a capture goes.
  bool keep_pixels = true;
};

}  // namespace capture_test
