// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "rtcscreencapture/include/basic_window_capturer.h"

#include <X11/Xutil.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "private_x_server.h"
#include "rtcscreencapture/include/desktop_capturer_factory.h"

namespace cricket {
namespace {

using namespace std::chrono_literals;

// Passes the newest frame from the capturer to the waiting test. Only a reference to the buffer is
// kept, which keeps the pixels alive after the frame itself is gone.
class LastFrameSink : public rtc::VideoSinkInterface<webrtc::VideoFrame> {
 public:
  void OnFrame(const webrtc::VideoFrame& frame) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++count_;
    buffer_ = frame.video_frame_buffer();
    arrived_.notify_all();
  }
  // Generous: a loaded machine may be slow, never this slow.
  rtc::scoped_refptr<webrtc::I420Buffer> WaitForFrame() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate also covers a frame that came before the wait began. If none comes in time,
    // buffer_ is still null, so the caller has to check it.
    arrived_.wait_for(lock, 20s, [&] { return count_ > 0; });
    return buffer_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  int count_ = 0;
  rtc::scoped_refptr<webrtc::I420Buffer> buffer_;
};

TEST(BasicWindowCapturerTest, ListsSelectsAndCapturesAWindow) {
  capture_test::PrivateXServer server(800, 600);
  ASSERT_TRUE(server.ok());
  Display* display = server.display();
  Window window = XCreateSimpleWindow(display, server.root(), 50, 60, 320, 200, 0, 0, 0x00ff00);
  XStoreName(display, window, "capture me");
  XMapWindow(display, window);
  // XSync returns once the server has handled the requests above, so the window exists, named and
  // mapped, before the capturer looks for it.
  XSync(display, False);

  DesktopParameters parameters(2, 0);
  auto capturer = CreateDesktopCapturer(parameters);
  auto* window_capturer = dynamic_cast<BasicWindowCapturer*>(capturer.get());
  ASSERT_NE(window_capturer, nullptr);
  EXPECT_TRUE(capturer->IsScreencast());
  ASSERT_EQ(capturer->GetSupportedFormats()->size(), 1u);
  EXPECT_EQ(capturer->GetSupportedFormats()->front().fourcc, FOURCC_I420);

  // The leftover entry shows that GetWindowList replaces what the map held rather than adding to
  // it.
  std::map<intptr_t, std::string> windows{{1, "stale"}};
  ASSERT_TRUE(window_capturer->GetWindowList(&windows));
  ASSERT_EQ(windows.count(static_cast<intptr_t>(window)), 1u);
  EXPECT_EQ(windows[static_cast<intptr_t>(window)], "capture me");
  EXPECT_EQ(windows.count(1), 0u);

  EXPECT_FALSE(window_capturer->SetCaptureWindow(12345));
  LastFrameSink sink;
  capturer->AddOrUpdateSink(&sink, rtc::VideoSinkWants());
  ASSERT_EQ(capturer->Start(capturer->GetSupportedFormats()->front()), CS_RUNNING);
  EXPECT_EQ(capturer->Start(capturer->GetSupportedFormats()->front()), CS_FAILED);
  // The window is picked while capturing already runs, after a refused id and a refused second
  // Start, neither of which may get in its way.
  ASSERT_TRUE(window_capturer->SetCaptureWindow(static_cast<intptr_t>(window)));

  auto buffer = sink.WaitForFrame();
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->width(), 320);
  EXPECT_EQ(buffer->height(), 200);
  // Row 100, column 160 is the middle of the 320x200 window; full green has a luma of about 145 in
  // limited-range BT.601.
  EXPECT_NEAR(buffer->DataY()[100 * buffer->StrideY() + 160], 145, 3);  // green
  capturer->Stop();
  EXPECT_FALSE(capturer->IsRunning());
}

}  // namespace
}  // namespace cricket
