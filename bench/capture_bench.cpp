// Per-frame cost of the screen capture path at 1080p: the X11 read with the cursor drawn in
// (on the screen of DISPLAY, e.g. under xvfb-run), and the conversion to I420 with a copy or
// a scale. At 30 frames per second the whole path has 33 ms per frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "rtcscreencapture/include/desktop_and_cursor_composer.h"
#include "rtcscreencapture/include/frame_converter.h"
#include "rtcscreencapture/include/screen_capturer_x11.h"

namespace {

struct DropFrames : webrtc::DesktopCapturer::Callback {
  void OnCaptureResult(webrtc::DesktopCapturer::Result result,
                       std::unique_ptr<webrtc::DesktopFrame> frame) override {
    ok = result == webrtc::DesktopCapturer::Result::SUCCESS && frame;
  }
  bool ok = false;
};

// detect: damage-based changed regions (a still screen is not read again) or a full read.
void BM_CaptureScreen(benchmark::State& state) {
  // One connection for every run: Xvfb resets when its last client goes, and refuses
  // connections meanwhile.
  static const std::shared_ptr<webrtc::SharedXDisplay> x_display =
      webrtc::SharedXDisplay::CreateDefault();
  webrtc::DesktopCaptureOptions options;
  options.set_x_display(x_display);
  if (!options.x_display()) {
    state.SkipWithError("no X display");
    return;
  }
  options.set_detect_updated_region(state.range(0) != 0);
  webrtc::DesktopAndCursorComposer capturer(webrtc::ScreenCapturerX11::Create(options), options);
  DropFrames callback;
  capturer.Start(&callback);
  for (auto _ : state) {
    capturer.CaptureFrame();
    if (!callback.ok) {
      state.SkipWithError("capture failed");
      return;
    }
  }
}
BENCHMARK(BM_CaptureScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Output width and height; 1920 by 1080 is a plain copy after the conversion.
void BM_ConvertFrame(benchmark::State& state) {
  webrtc::BasicDesktopFrame frame({1920, 1080});
  for (int y = 0; y < 1080; ++y) {
    uint8_t* row = frame.GetFrameDataAtPos({0, y});
    for (int x = 0; x < 1920 * 4; ++x) row[x] = static_cast<uint8_t>(x * 7 + y);
  }
  cricket::FrameConverter converter;
  for (auto _ : state) {
    auto buffer = converter.Convert(frame, static_cast<int>(state.range(0)),
                                    static_cast<int>(state.range(1)));
    benchmark::DoNotOptimize(buffer.get());
  }
}
BENCHMARK(BM_ConvertFrame)->Args({1920, 1080})->Args({1280, 720})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
