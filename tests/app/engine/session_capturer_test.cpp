// The capturer the engine hands to the video source answers for the screen capturer it wraps.

#include "app/engine/session_capturer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A capturer that announces its output size and nothing more.
class SizedCapturer : public cricket::VideoCapturer {
 public:
  SizedCapturer(int width, int height) : width_(width), height_(height) {}
  cricket::CaptureState Start(const cricket::VideoFormat&) override { return cricket::CS_FAILED; }
  void Stop() override {}
  bool IsRunning() override { return false; }
  bool IsScreencast() const override { return true; }
  bool GetPreferredFourccs(std::vector<uint32_t>*) override { return false; }
  bool GetOutputSize(int* width, int* height) const override {
    *width = width_;
    *height = height_;
    return true;
  }

 private:
  const int width_;
  const int height_;
};

// The send chain sets its encoder up from this size before the first frame; a wrapper that
// hides it leaves that set-up on the first frame's path.
TEST(SessionCapturerTest, AnnouncesTheWrappedCapturersOutputSize) {
  SessionCapturer capturer(std::make_unique<SizedCapturer>(1280, 720));
  int width = 0, height = 0;
  ASSERT_TRUE(capturer.GetOutputSize(&width, &height));
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 720);
}

}  // namespace
