// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "rtcscreencapture/include/desktop_and_cursor_composer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "capture_recorder.h"
#include "private_x_server.h"
#include "rtcscreencapture/include/mouse_cursor_monitor_x11.h"
#include "rtcscreencapture/include/screen_capturer_x11.h"

namespace webrtc {
namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr unsigned long kBackground = 0x0000ff;
constexpr unsigned long kCursorColour = 0xff0000;
constexpr int kCursorSize = 16;
constexpr int kCursorX = 400;
constexpr int kCursorY = 300;
// The capture thread's pace.
constexpr auto kTick = 33ms;

// The screen capture chain as a share runs it: the screen with changed regions, the cursor drawn
// in, over a connection of its own; the screen blue with a red 16x16 cursor at (400, 300).
class CaptureChainTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.ok()) << "could not start Xvfb";
    StartChain();
  }

  // Sets the screen and the cursor up and starts a chain that has captured them once.
  void StartChain() {
    server_.Fill(0, 0, kWidth, kHeight, kBackground);
    server_.SetSolidCursor(kCursorSize, kCursorColour);
    server_.MovePointer(kCursorX, kCursorY);
    chain_ = MakeChain();
    ASSERT_TRUE(chain_);
    chain_->Start(&recorder_);
    chain_->CaptureFrame();
    ASSERT_EQ(recorder_.PixelAt(kCursorX + 5, kCursorY + 5), kCursorColour);
  }

  std::unique_ptr<DesktopAndCursorComposer> MakeChain() {
    options_ = DesktopCaptureOptions::CreateDefault();
    if (!options_.x_display()) return nullptr;
    options_.set_detect_updated_region(true);
    return std::make_unique<DesktopAndCursorComposer>(ScreenCapturerX11::Create(options_),
                                                      options_);
  }

  // Captures at the capture thread's pace until the pixel shows rgb, for up to `captures`
  // captures; how many it took (0 when it never did).
  int CapturesUntil(int x, int y, unsigned long rgb, int captures) {
    for (int n = 1; n <= captures; ++n) {
      chain_->CaptureFrame();
      if (recorder_.PixelAt(x, y) == rgb) return n;
      std::this_thread::sleep_for(kTick);
    }
    return 0;
  }

  capture_test::PrivateXServer server_{kWidth, kHeight};
  DesktopCaptureOptions options_;
  capture_test::CaptureRecorder recorder_;
  std::unique_ptr<DesktopAndCursorComposer> chain_;
};

// A still screen under a still pointer is told apart by the events that have (not) arrived, so
// the chain sends the server nothing at all between its once-a-second cursor checks.
TEST_F(CaptureChainTest, StillScreenAndPointerAskTheServerNothing) {
  Display* display = options_.x_display()->display();
  chain_->CaptureFrame();
  // Xlib learns of requests sent through XCB only when it sends one itself.
  XSync(display, False);
  const unsigned long next_request = NextRequest(display);
  recorder_.keep_pixels = false;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) chain_->CaptureFrame();
  ASSERT_LT(std::chrono::steady_clock::now() - start, MouseCursorMonitorX11::kRecheckInterval)
      << "too slow to stay between two cursor checks";
  XSync(display, False);
  EXPECT_EQ(NextRequest(display), next_request + 1) << "only the XSync";
  ASSERT_EQ(recorder_.results.size(), 22u);
  for (size_t i = 2; i < recorder_.results.size(); ++i) {
    EXPECT_EQ(recorder_.results[i].result, DesktopCapturer::Result::SUCCESS);
    EXPECT_TRUE(recorder_.results[i].updated.is_empty());
  }
  recorder_.keep_pixels = true;
  chain_->CaptureFrame();
  EXPECT_EQ(recorder_.PixelAt(kCursorX + 5, kCursorY + 5), kCursorColour);
}

// What another client changes shows in the next capture, or the one after when its event was
// still on its way; a pointer that a program warps, which no input device reports, by the next
// cursor check.
TEST_F(CaptureChainTest, ChangesByOtherClientsAreCaptured) {
  const int at_once = 2;
  const int by_recheck =
      at_once + static_cast<int>(MouseCursorMonitorX11::kRecheckInterval / kTick);
  struct Case {
    const char* name;
    std::function<void(capture_test::PrivateXServer&)> change;
    int x, y;
    unsigned long rgb;
    DesktopRect changed;
    int within;
  };
  const Case cases[] = {
      {"screen drawn on", [](auto& s) { s.Fill(1000, 500, 20, 20, 0x00ff00); }, 1010, 510, 0x00ff00,
       DesktopRect::MakeXYWH(1000, 500, 20, 20), at_once},
      {"cursor shape changed", [](auto& s) { s.SetSolidCursor(24, 0x00ff00); }, kCursorX + 20,
       kCursorY + 20, 0x00ff00, DesktopRect::MakeXYWH(kCursorX, kCursorY, 24, 24), at_once},
      {"pointer moved by a device", [](auto& s) { s.MovePointer(800, 600); }, 805, 605,
       kCursorColour, DesktopRect::MakeXYWH(800, 600, kCursorSize, kCursorSize), at_once},
      {"pointer warped by a program", [](auto& s) { s.WarpPointer(1200, 700); }, 1205, 705,
       kCursorColour, DesktopRect::MakeXYWH(1200, 700, kCursorSize, kCursorSize), by_recheck},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(StartChain());
    c.change(server_);
    const int took = CapturesUntil(c.x, c.y, c.rgb, c.within);
    EXPECT_NE(took, 0) << "not seen within " << c.within << " captures";
    if (took == 0) continue;
    EXPECT_TRUE(recorder_.results.back().updated.Bounds().Contains(c.changed));
    if (c.rgb == kCursorColour) {
      EXPECT_EQ(recorder_.PixelAt(kCursorX + 5, kCursorY + 5), kBackground)
          << "the cursor is left behind";
    }
  }
}

// A chain on a new connection sees what changed while there was none: it starts out asking.
TEST_F(CaptureChainTest, NewChainShowsTheCursorAsItIsNow) {
  chain_.reset();
  server_.SetSolidCursor(24, 0x00ff00);
  server_.MovePointer(800, 600);
  chain_ = MakeChain();
  ASSERT_TRUE(chain_);
  chain_->Start(&recorder_);
  chain_->CaptureFrame();
  EXPECT_EQ(recorder_.PixelAt(820, 620), 0x00ff00u);
  EXPECT_EQ(recorder_.PixelAt(kCursorX + 5, kCursorY + 5), kBackground);
}

}  // namespace
}  // namespace webrtc
