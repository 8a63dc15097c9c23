// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "rtcscreencapture/include/desktop_frame_x11.h"

#include <cstdint>

#include "private_x_server.h"

namespace webrtc {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

class DesktopFrameX11Test : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.ok()) << "could not start Xvfb";
    x_display_ = SharedXDisplay::CreateDefault();
    ASSERT_TRUE(x_display_);
  }

  capture_test::PrivateXServer server_{kWidth, kHeight};
  std::shared_ptr<SharedXDisplay> x_display_;
};

TEST_F(DesktopFrameX11Test, ReadsThePixelsOfTheRootWindow) {
  server_.Fill(0, 0, kWidth, kHeight, 0x102030);
  server_.Fill(5, 7, 1, 1, 0xff8000);
  auto frame = DesktopFrameX11::Create(x_display_, {kWidth, kHeight});
  ASSERT_TRUE(frame);
  Display* display = x_display_->display();
  ASSERT_TRUE(frame->FinishRead(frame->StartRead(DefaultRootWindow(display))));
  auto pixel = [&](int x, int y) {
    return *reinterpret_cast<const uint32_t*>(frame->GetFrameDataAtPos({x, y})) & 0xffffff;
  };
  EXPECT_EQ(pixel(5, 7), 0xff8000u);
  EXPECT_EQ(pixel(6, 7), 0x102030u);
  EXPECT_EQ(pixel(kWidth - 1, kHeight - 1), 0x102030u);
}

// After a resolution change the frame can be larger than the screen: the server refuses the
// read, which must fail the read and not reach the process's error handler (Xlib's default
// one ends the process).
TEST_F(DesktopFrameX11Test, AReadTheServerRefusesFailsAndTheNextOneWorks) {
  Display* display = x_display_->display();
  Pixmap small = XCreatePixmap(display, DefaultRootWindow(display), 16, 16,
                               static_cast<unsigned>(DefaultDepth(display, 0)));
  auto frame = DesktopFrameX11::Create(x_display_, {kWidth, kHeight});
  ASSERT_TRUE(frame);
  EXPECT_FALSE(frame->FinishRead(frame->StartRead(small)));
  // A read asked and dropped unread leaves nothing behind for the next one.
  frame->StartRead(DefaultRootWindow(display));
  EXPECT_TRUE(frame->FinishRead(frame->StartRead(DefaultRootWindow(display))));
  XFreePixmap(display, small);
  XSync(display, False);
}

}  // namespace
}  // namespace webrtc
