// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "rtcscreencapture/include/basic_screen_capturer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "private_x_server.h"
#include "rtcscreencapture/include/desktop_capturer_factory.h"
#include "rtcscreencapture/include/frame_converter.h"
#include "rtcscreencapture/include/screencapturethread.h"
#include "webrtc/video_track.h"

namespace cricket {
namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// Generous: a loaded 2-core machine may take long for a frame, never this long.
constexpr auto kFrameWait = 20s;

class CountingSink : public rtc::VideoSinkInterface<webrtc::VideoFrame> {
 public:
  void OnFrame(const webrtc::VideoFrame& frame) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++count_;
    last_width_ = frame.width();
    last_height_ = frame.height();
    last_buffer_ = frame.video_frame_buffer();
    arrived_.notify_all();
  }

  bool WaitForFrames(int total) {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, kFrameWait, [&] { return count_ >= total; });
  }
  int count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
  }
  int last_width() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_width_;
  }
  int last_height() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_height_;
  }
  // The luma of the last frame at a point given as a fraction of its size.
  int LumaAt(double fx, double fy) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const int x = static_cast<int>(fx * last_buffer_->width());
    const int y = static_cast<int>(fy * last_buffer_->height());
    return last_buffer_->DataY()[y * last_buffer_->StrideY() + x];
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  int count_ = 0;
  int last_width_ = 0;
  int last_height_ = 0;
  rtc::scoped_refptr<webrtc::I420Buffer> last_buffer_;
};

std::unique_ptr<VideoCapturer> MakeScreenCapturer(int width, int height, int frame_rate = 30) {
  DesktopParameters parameters(DesktopParameters::kCaptureTypeScreen, 0);
  parameters.width = width;
  parameters.height = height;
  parameters.frame_rate = frame_rate;
  return CreateDesktopCapturer(parameters);
}

VideoFormat FirstFormat(VideoCapturer* capturer) {
  return capturer->GetSupportedFormats()->front();
}

class BasicScreenCapturerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.ok()) << "could not start Xvfb";
    // Left half red, right half blue.
    server_.Fill(0, 0, kWidth / 2, kHeight, 0xff0000);
    server_.Fill(kWidth / 2, 0, kWidth / 2, kHeight, 0x0000ff);
  }

  capture_test::PrivateXServer server_{kWidth, kHeight};
};

struct OutputSizeCase {
  int requested_width;
  int requested_height;
  int expected_width;
  int expected_height;
};

// The size is announced before the first frame (the encoder is set up from it) and every
// frame has it.
TEST_F(BasicScreenCapturerTest, DeliversTheScreenAtTheRequestedSize) {
  const OutputSizeCase cases[] = {
      {1280, 720, 1280, 720}, {0, 0, 1920, 1080}, {640, 360, 640, 360}, {10000, 360, 1920, 1080}};
  for (const OutputSizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.requested_width << "x" << c.requested_height);
    CountingSink sink;
    auto capturer = MakeScreenCapturer(c.requested_width, c.requested_height);
    int announced_width = 0;
    int announced_height = 0;
    ASSERT_TRUE(capturer->GetOutputSize(&announced_width, &announced_height));
    EXPECT_EQ(announced_width, c.expected_width);
    EXPECT_EQ(announced_height, c.expected_height);
    capturer->AddOrUpdateSink(&sink, rtc::VideoSinkWants());
    ASSERT_EQ(capturer->Start(FirstFormat(capturer.get())), CS_RUNNING);
    ASSERT_TRUE(sink.WaitForFrames(3));
    capturer->Stop();
    EXPECT_EQ(sink.last_width(), c.expected_width);
    EXPECT_EQ(sink.last_height(), c.expected_height);
    EXPECT_NEAR(sink.LumaAt(0.25, 0.5), 82, 3);  // red
    EXPECT_NEAR(sink.LumaAt(0.75, 0.5), 41, 3);  // blue
  }
}

size_t CountEntries(const char* folder) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

// Shared-memory segments attached to this process.
size_t CountShmSegments() {
  std::ifstream maps("/proc/self/maps");
  size_t count = 0;
  for (std::string line; std::getline(maps, line);) count += line.find("SYSV") != std::string::npos;
  return count;
}

TEST_F(BasicScreenCapturerTest, SharesStartStopAndStartAgain) {
  size_t threads_before = 0;
  size_t fds_before = 0;
  const size_t segments_before = CountShmSegments();
  for (int share = 0; share < 6; ++share) {
    // Counted after the first share, once the process-wide pieces exist.
    if (share == 1) {
      threads_before = CountEntries("/proc/self/task");
      fds_before = CountEntries("/proc/self/fd");
    }
    SCOPED_TRACE(share);
    CountingSink sink;
    auto capturer = MakeScreenCapturer(640, 360);
    capturer->AddOrUpdateSink(&sink, rtc::VideoSinkWants());
    ASSERT_EQ(capturer->Start(FirstFormat(capturer.get())), CS_RUNNING);
    EXPECT_TRUE(capturer->IsRunning());
    ASSERT_TRUE(sink.WaitForFrames(2));
    capturer->Stop();
    EXPECT_FALSE(capturer->IsRunning());
    const int after_stop = sink.count();
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(sink.count(), after_stop) << "a frame arrived after Stop returned";
    capturer->RemoveSink(&sink);
  }
  // Every share's thread ended and its X connection closed.
  EXPECT_EQ(CountEntries("/proc/self/task"), threads_before);
  EXPECT_EQ(CountEntries("/proc/self/fd"), fds_before);
  EXPECT_EQ(CountShmSegments(), segments_before);
}

TEST_F(BasicScreenCapturerTest, EachShareGetsAFreshCaptureThread) {
  auto first = MakeScreenCapturer(640, 360);
  ASSERT_EQ(first->Start(FirstFormat(first.get())), CS_RUNNING);
  first->Stop();
  auto second = MakeScreenCapturer(640, 360);
  CountingSink sink;
  second->AddOrUpdateSink(&sink, rtc::VideoSinkWants());
  ASSERT_EQ(second->Start(FirstFormat(second.get())), CS_RUNNING);
  // The instance was destroyed by the stop; the second share captures with a new chain.
  EXPECT_TRUE(sink.WaitForFrames(2));
  second->Stop();
}

TEST_F(BasicScreenCapturerTest, PreviousCapturerNeverStopsTheNextShare) {
  CountingSink old_sink;
  auto previous = MakeScreenCapturer(640, 360);
  previous->AddOrUpdateSink(&old_sink, rtc::VideoSinkWants());
  ASSERT_EQ(previous->Start(FirstFormat(previous.get())), CS_RUNNING);
  ASSERT_TRUE(old_sink.WaitForFrames(1));
  previous->Stop();

  // The next share is set up before the previous capturer's owner lets it go.
  CountingSink sink;
  auto next = MakeScreenCapturer(640, 360);
  next->AddOrUpdateSink(&sink, rtc::VideoSinkWants());
  // Asked to stop before the next share starts (its capture thread is made, not started).
  previous->Stop();
  ASSERT_EQ(next->Start(FirstFormat(next.get())), CS_RUNNING);
  ASSERT_TRUE(sink.WaitForFrames(1));

  // Asked while the next share runs, then destroyed.
  EXPECT_FALSE(previous->IsRunning());
  previous->Stop();
  previous.reset();
  EXPECT_TRUE(next->IsRunning());
  const int before = sink.count();
  EXPECT_TRUE(sink.WaitForFrames(before + 3));
  next->Stop();
}

TEST_F(BasicScreenCapturerTest, SecondStartFailsAndCaptureGoesOn) {
  CountingSink sink;
  auto capturer = MakeScreenCapturer(640, 360);
  capturer->AddOrUpdateSink(&sink, rtc::VideoSinkWants());
  ASSERT_EQ(capturer->Start(FirstFormat(capturer.get())), CS_RUNNING);
  EXPECT_EQ(capturer->Start(FirstFormat(capturer.get())), CS_FAILED);
  ASSERT_TRUE(sink.WaitForFrames(1));
  const int before = sink.count();
  EXPECT_TRUE(sink.WaitForFrames(before + 2));
  capturer->Stop();
}

TEST_F(BasicScreenCapturerTest, FrameRateSetsThePace) {
  const struct {
    int frame_rate;
    int interval_ms;
  } cases[] = {{30, 33}, {15, 66}, {0, 33}};
  for (const auto& c : cases) {
    auto capturer = MakeScreenCapturer(640, 360, c.frame_rate);
    EXPECT_EQ(ScreenCaptureThread::Instance()->capture_interval_ms(), c.interval_ms)
        << c.frame_rate;
  }
}

// A still screen is neither converted nor encoded again: its last frame goes out once a second,
// the very same buffer; a change goes out at once.
TEST_F(BasicScreenCapturerTest, StillScreenSendsItsLastFrameOnceASecondAndChangesAtOnce) {
  struct BufferSink : rtc::VideoSinkInterface<webrtc::VideoFrame> {
    void OnFrame(const webrtc::VideoFrame& frame) override {
      std::lock_guard<std::mutex> lock(mutex);
      buffers.push_back(frame.video_frame_buffer());
    }
    std::vector<rtc::scoped_refptr<webrtc::I420Buffer>> Take() {
      std::lock_guard<std::mutex> lock(mutex);
      return std::move(buffers);
    }
    std::mutex mutex;
    std::vector<rtc::scoped_refptr<webrtc::I420Buffer>> buffers;
  } sink;
  auto capturer = MakeScreenCapturer(640, 360);
  capturer->AddOrUpdateSink(&sink, rtc::VideoSinkWants());
  ASSERT_EQ(capturer->Start(FirstFormat(capturer.get())), CS_RUNNING);
  std::this_thread::sleep_for(500ms);
  sink.Take();

  std::this_thread::sleep_for(3500ms);
  std::vector<rtc::scoped_refptr<webrtc::I420Buffer>> still = sink.Take();
  // About one a second (a loaded machine may stretch the pace, never add frames).
  EXPECT_GE(still.size(), 2u);
  EXPECT_LE(still.size(), 4u);
  for (const auto& buffer : still) EXPECT_EQ(buffer.get(), still.front().get());

  server_.Fill(0, 0, kWidth / 2, kHeight, 0x00ff00);
  const auto changed = std::chrono::steady_clock::now();
  rtc::scoped_refptr<webrtc::I420Buffer> green;
  while (!green && std::chrono::steady_clock::now() - changed < kFrameWait) {
    std::this_thread::sleep_for(10ms);
    for (const auto& buffer : sink.Take()) {
      if (buffer->DataY()[180 * buffer->StrideY() + 160] > 120) green = buffer;
    }
  }
  capturer->Stop();
  // The refresh of a still screen sends the old picture: only a conversion of the change
  // brings the new one.
  ASSERT_TRUE(green) << "the change never went out";
  EXPECT_NE(green.get(), still.front().get());
}

// Small changes and cursor moves spread over many captures, the pool handing out buffers that
// hold older frames: once the screen rests, the frame sent is exactly the whole picture.
TEST_F(BasicScreenCapturerTest, AScreenChangedBitByBitEndsAsItsWholePicture) {
  struct LastFramesSink : rtc::VideoSinkInterface<webrtc::VideoFrame> {
    void OnFrame(const webrtc::VideoFrame& frame) override {
      std::lock_guard<std::mutex> lock(mutex);
      buffers.push_back(frame.video_frame_buffer());
      if (buffers.size() > 2) buffers.erase(buffers.begin());
    }
    rtc::scoped_refptr<webrtc::I420Buffer> Last() {
      std::lock_guard<std::mutex> lock(mutex);
      return buffers.empty() ? nullptr : buffers.back();
    }
    std::mutex mutex;
    std::vector<rtc::scoped_refptr<webrtc::I420Buffer>> buffers;
  } sink;
  constexpr int kCursor = 12;
  constexpr unsigned long kCursorColour = 0x10e010;
  server_.SetSolidCursor(kCursor, kCursorColour);
  server_.MovePointer(700, 300);
  webrtc::BasicDesktopFrame expected({kWidth, kHeight});
  auto fill = [&](int x, int y, int width, int height, unsigned long rgb) {
    for (int row = y; row < y + height; ++row) {
      auto* pixels = reinterpret_cast<uint32_t*>(expected.GetFrameDataAtPos({x, row}));
      for (int column = 0; column < width; ++column) pixels[column] = 0xff000000u | rgb;
    }
  };
  fill(0, 0, kWidth / 2, kHeight, 0xff0000);
  fill(kWidth / 2, 0, kWidth / 2, kHeight, 0x0000ff);

  auto capturer = MakeScreenCapturer(kWidth, kHeight);
  capturer->AddOrUpdateSink(&sink, rtc::VideoSinkWants());
  ASSERT_EQ(capturer->Start(FirstFormat(capturer.get())), CS_RUNNING);
  std::mt19937 random(3);
  int pointer_x = 700, pointer_y = 300;
  for (int step = 0; step < 60; ++step) {
    // Odd places and sizes, so that chroma blocks are cut through.
    const int x = 1 + static_cast<int>(random() % 1800), y = 1 + static_cast<int>(random() % 1000);
    const int width = 3 + static_cast<int>(random() % 117),
              height = 3 + static_cast<int>(random() % 77);
    const unsigned long rgb = random() & 0xffffff;
    server_.Fill(x, y, width, height, rgb);
    fill(x, y, width, height, rgb);
    if (step % 7 == 0) {
      pointer_x = 1 + static_cast<int>(random() % 1800);
      pointer_y = 1 + static_cast<int>(random() % 1000);
      server_.MovePointer(pointer_x, pointer_y);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
  }
  fill(pointer_x, pointer_y, kCursor, kCursor, kCursorColour);
  FrameConverter whole;
  auto picture = whole.Convert(expected, kWidth, kHeight);
  // A frame may race the last change and miss part of it; the change then goes out with the
  // next one. What is never drawn again is a part left stale for good.
  auto same = [&picture](const webrtc::I420Buffer& frame) {
    const int chroma = (kWidth / 2) * (kHeight / 2);
    return std::equal(frame.DataY(), frame.DataY() + kWidth * kHeight, picture->DataY()) &&
           std::equal(frame.DataU(), frame.DataU() + chroma, picture->DataU()) &&
           std::equal(frame.DataV(), frame.DataV() + chroma, picture->DataV());
  };
  bool matched = false;
  for (auto start = std::chrono::steady_clock::now();
       !matched && std::chrono::steady_clock::now() - start < kFrameWait;) {
    std::this_thread::sleep_for(20ms);
    auto last = sink.Last();
    matched = last && same(*last);
  }
  EXPECT_TRUE(matched) << "the frames sent never showed the screen as it ended";
  capturer->Stop();
}

// The video source reports the rate frames really come at, which the sender's adaptation counts
// down from; the source asks for 30 whatever the capturer's pace.
TEST_F(BasicScreenCapturerTest, SourceReportsTheCapturePace) {
  for (int frame_rate : {15, 30}) {
    auto source = webrtc::VideoTrackSource::Create(MakeScreenCapturer(640, 360, frame_rate));
    CountingSink sink;
    source->AddOrUpdateSink(&sink, rtc::VideoSinkWants());
    EXPECT_EQ(source->framerate(), frame_rate);
    source->RemoveSink(&sink);
  }
}

TEST_F(BasicScreenCapturerTest, OptionsFollowTheCaptureMode) {
  const struct {
    int mode;
    bool detect;
  } cases[] = {{0, true}, {1, false}, {2, false}, {4, true}, {8, false}, {3, true}};
  for (const auto& c : cases) {
    webrtc::DesktopCaptureOptions options = DesktopCaptureOptionsForMode(c.mode);
    EXPECT_EQ(options.detect_updated_region(), c.detect) << c.mode;
    EXPECT_FALSE(options.allow_magnification_api()) << c.mode;
    EXPECT_FALSE(options.allow_directx_capturer()) << c.mode;
    EXPECT_FALSE(options.disable_effects()) << c.mode;
  }
}

TEST_F(BasicScreenCapturerTest, OffersOneRgbaFormat) {
  auto capturer = MakeScreenCapturer(1280, 720);
  ASSERT_TRUE(capturer);
  EXPECT_TRUE(capturer->IsScreencast());
  EXPECT_FALSE(capturer->ApplyVideoCaptureResolution(1280, 720));
  ASSERT_EQ(capturer->GetSupportedFormats()->size(), 1u);
  const VideoFormat& format = capturer->GetSupportedFormats()->front();
  EXPECT_EQ(format.width, 0);
  EXPECT_EQ(format.height, 0);
  EXPECT_EQ(format.interval, 100000);
  EXPECT_EQ(format.fourcc, FOURCC('R', 'G', 'B', 'A'));
  EXPECT_FALSE(capturer->GetPreferredFourccs(nullptr));
  std::vector<uint32_t> fourccs;
  EXPECT_TRUE(capturer->GetPreferredFourccs(&fourccs));
  EXPECT_EQ(fourccs, std::vector<uint32_t>{FOURCC_RGBA});
}

}  // namespace
}  // namespace cricket
