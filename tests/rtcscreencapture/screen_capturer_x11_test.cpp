// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "rtcscreencapture/include/screen_capturer_x11.h"

#include <memory>
#include <vector>

#include "capture_recorder.h"
#include "private_x_server.h"
#include "rtcscreencapture/include/desktop_and_cursor_composer.h"

namespace webrtc {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Each test gets a fresh server. server_ is declared first, so DISPLAY is set before SetUp creates
// the options, and the options are destroyed while the server still runs.
class ScreenCapturerX11Test : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.ok()) << "could not start Xvfb";
    options_ = DesktopCaptureOptions::CreateDefault();
    ASSERT_TRUE(options_.x_display());
    options_.set_detect_updated_region(true);
    // The tests count on black wherever they have drawn nothing.
    server_.Fill(0, 0, kWidth, kHeight, 0x000000);
  }

  capture_test::PrivateXServer server_{kWidth, kHeight};
  DesktopCaptureOptions options_;
  capture_test::CaptureRecorder recorder_;
};

TEST_F(ScreenCapturerX11Test, FrameShowsTheColoursOnTheScreen) {
  // Four quadrants of 960x540, each in its own colour, so swapped colour channels or a flipped
  // picture would show up in the samples taken 10 pixels in from the corners.
  server_.Fill(0, 0, kWidth / 2, kHeight / 2, 0xff0000);
  server_.Fill(kWidth / 2, 0, kWidth / 2, kHeight / 2, 0x00ff00);
  server_.Fill(0, kHeight / 2, kWidth / 2, kHeight / 2, 0x0000ff);
  server_.Fill(kWidth / 2, kHeight / 2, kWidth / 2, kHeight / 2, 0xffffff);
  auto capturer = ScreenCapturerX11::Create(options_);
  capturer->Start(&recorder_);
  capturer->CaptureFrame();

  ASSERT_EQ(recorder_.results.size(), 1u);
  ASSERT_EQ(recorder_.results[0].result, DesktopCapturer::Result::SUCCESS);
  EXPECT_TRUE(recorder_.results[0].size.equals({kWidth, kHeight}));
  // No Xft.dpi on this server: the default.
  EXPECT_EQ(recorder_.results[0].dpi.x, 96);
  // From the lowest byte up: 0x58 'X', 0x31 '1', 0x31 '1', 0x20 space.
  EXPECT_EQ(recorder_.results[0].capturer_id, 0x20313158u);  // "X11 "
  EXPECT_EQ(recorder_.PixelAt(10, 10), 0xff0000u);
  EXPECT_EQ(recorder_.PixelAt(kWidth - 10, 10), 0x00ff00u);
  EXPECT_EQ(recorder_.PixelAt(10, kHeight - 10), 0x0000ffu);
  EXPECT_EQ(recorder_.PixelAt(kWidth - 10, kHeight - 10), 0xffffffu);
}

TEST_F(ScreenCapturerX11Test, StillScreenReportsNoChangedRegionAndKeepsOneBuffer) {
  auto capturer = ScreenCapturerX11::Create(options_);
  capturer->Start(&recorder_);
  for (int i = 0; i < 10; ++i) capturer->CaptureFrame();

  ASSERT_EQ(recorder_.results.size(), 10u);
  EXPECT_TRUE(
      recorder_.results[0].updated.Bounds().equals(DesktopRect::MakeSize({kWidth, kHeight})));
  // Starts at 1 because the first frame has nothing to be compared with and reports the whole
  // screen; the nine after it must report an empty region and the same data.
  for (size_t i = 1; i < recorder_.results.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(recorder_.results[i].result, DesktopCapturer::Result::SUCCESS);
    EXPECT_TRUE(recorder_.results[i].updated.is_empty());
    EXPECT_EQ(recorder_.results[i].data, recorder_.results[0].data);
    EXPECT_EQ(recorder_.PixelAt(5, 5), 0x000000u);
  }
}

// A still screen is told apart from a changed one by the events that have arrived, so its
// captures send the server nothing at all.
TEST_F(ScreenCapturerX11Test, StillScreenAsksTheServerNothing) {
  // Requests are counted on the connection held by the options, which the capturer is given too.
  Display* display = options_.x_display()->display();
  auto capturer = ScreenCapturerX11::Create(options_);
  capturer->Start(&recorder_);
  // Two captures go first, so that the requests of starting up and of the first whole frame stay
  // out of the count.
  capturer->CaptureFrame();
  capturer->CaptureFrame();
  // Xlib learns of requests sent through XCB only when it sends one itself.
  XSync(display, False);
  // NextRequest is the serial number the next request will get. If it is 50 here, the XSync after
  // the loop takes 50 and leaves 51; a request sent by one of the ten captures would push it
  // higher.
  const unsigned long next_request = NextRequest(display);
  for (int i = 0; i < 10; ++i) capturer->CaptureFrame();
  XSync(display, False);
  EXPECT_EQ(NextRequest(display), next_request + 1) << "only the XSync";
  ASSERT_EQ(recorder_.results.size(), 12u);
  for (const auto& result : recorder_.results)
    EXPECT_EQ(result.result, DesktopCapturer::Result::SUCCESS);

  // A change is still seen, at the latest one capture later (its notice may be on its way).
  server_.Fill(300, 300, 20, 20, 0xff0000);
  capturer->CaptureFrame();
  capturer->CaptureFrame();
  // Results 12 and 13 are the two captures after the fill. Their regions are joined because either
  // may carry the change.
  DesktopRegion seen = recorder_.results[12].updated;
  seen.AddRegion(recorder_.results[13].updated);
  EXPECT_TRUE(seen.Bounds().Contains(DesktopRect::MakeXYWH(300, 300, 20, 20)));
  EXPECT_EQ(recorder_.PixelAt(310, 310), 0xff0000u);
}

TEST_F(ScreenCapturerX11Test, DrawingIsReportedAndRead) {
  auto capturer = ScreenCapturerX11::Create(options_);
  capturer->Start(&recorder_);
  capturer->CaptureFrame();
  server_.Fill(100, 200, 50, 40, 0x00ff00);
  capturer->CaptureFrame();

  ASSERT_EQ(recorder_.results.size(), 2u);
  // The fill covers x 100 to 149 and y 200 to 239. The reported region may be larger than that,
  // but not the whole screen; the pixel at x 99, just left of the fill, must still be black.
  const DesktopRect bounds = recorder_.results[1].updated.Bounds();
  EXPECT_TRUE(bounds.Contains(DesktopRect::MakeXYWH(100, 200, 50, 40)));
  EXPECT_FALSE(bounds.Contains(DesktopRect::MakeXYWH(0, 0, kWidth, kHeight)));
  EXPECT_EQ(recorder_.PixelAt(120, 220), 0x00ff00u);
  EXPECT_EQ(recorder_.PixelAt(99, 220), 0x000000u);
}

TEST_F(ScreenCapturerX11Test, WithoutDetectionEveryFrameIsWhollyChanged) {
  // Has to come before Create, which is handed the options.
  options_.set_detect_updated_region(false);
  auto capturer = ScreenCapturerX11::Create(options_);
  capturer->Start(&recorder_);
  capturer->CaptureFrame();
  // Nothing is drawn between the two captures, so a full region can only come from detection being
  // off.
  capturer->CaptureFrame();
  ASSERT_EQ(recorder_.results.size(), 2u);
  EXPECT_TRUE(
      recorder_.results[1].updated.Bounds().equals(DesktopRect::MakeSize({kWidth, kHeight})));
}

TEST_F(ScreenCapturerX11Test, UnsharedFramesHandOverTheirBuffer) {
  auto capturer = ScreenCapturerX11::Create(options_);
  capturer->SetSharedFrames(false);
  capturer->Start(&recorder_);
  capturer->CaptureFrame();
  // Only 10x10 pixels change, yet the second frame must report all of the screen.
  server_.Fill(0, 0, 10, 10, 0xff0000);
  capturer->CaptureFrame();
  ASSERT_EQ(recorder_.results.size(), 2u);
  // A new buffer is read whole, so it shows the screen even where nothing changed.
  EXPECT_TRUE(
      recorder_.results[1].updated.Bounds().equals(DesktopRect::MakeSize({kWidth, kHeight})));
  EXPECT_EQ(recorder_.PixelAt(5, 5), 0xff0000u);
}

TEST_F(ScreenCapturerX11Test, CursorIsDrawnInAndTakenOutAgain) {
  server_.Fill(0, 0, kWidth, kHeight, 0x0000ff);
  server_.SetSolidCursor(16, 0xff0000);
  // The hot spot is the cursor's top left, so the 16x16 square covers 400 to 415 across and 300 to
  // 315 down. The samples below take its first and last pixel and a point outside either corner.
  server_.MovePointer(400, 300);
  DesktopAndCursorComposer composer(ScreenCapturerX11::Create(options_), options_);
  composer.Start(&recorder_);
  composer.CaptureFrame();

  ASSERT_EQ(recorder_.results.size(), 1u);
  EXPECT_EQ(recorder_.PixelAt(400, 300), 0xff0000u);
  EXPECT_EQ(recorder_.PixelAt(415, 315), 0xff0000u);
  EXPECT_EQ(recorder_.PixelAt(417, 317), 0x0000ffu);
  EXPECT_EQ(recorder_.PixelAt(399, 299), 0x0000ffu);

  // Only the pointer moves; the screen beneath is not drawn again.
  server_.MovePointer(800, 600);
  composer.CaptureFrame();
  ASSERT_EQ(recorder_.results.size(), 2u);
  // The old place shows the screen again although nothing there was read anew.
  EXPECT_EQ(recorder_.PixelAt(405, 305), 0x0000ffu);
  EXPECT_EQ(recorder_.PixelAt(805, 605), 0xff0000u);
  // Both squares count as changed: the old one, where the cursor was taken out, and the new one,
  // where it was drawn in. Bounds is the single rectangle around them, at least from 400,300 to
  // 816,616.
  const DesktopRegion& updated = recorder_.results[1].updated;
  EXPECT_TRUE(updated.Bounds().Contains(DesktopRect::MakeXYWH(400, 300, 16, 16)));
  EXPECT_TRUE(updated.Bounds().Contains(DesktopRect::MakeXYWH(800, 600, 16, 16)));

  // A still cursor on a still screen changes nothing.
  composer.CaptureFrame();
  EXPECT_TRUE(recorder_.results[2].updated.is_empty());
  EXPECT_EQ(recorder_.PixelAt(805, 605), 0xff0000u);
}

}  // namespace
}  // namespace webrtc
