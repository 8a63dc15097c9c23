// The real program through its shares, as a new user meets it on a desktop with a window manager
// and a tray: the splash and the search, the device found and shared to, the floating stop, the
// device ending the share itself, a cut link reconnected, and a device that never comes back
// given up. Asserted is what a user or the device sees: the program's windows on the display,
// pixels where a text or a colour must be, the receiver's records and decoded picture, and the
// program's log.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/engine/share/share_harness.h"
#include "tests/app/shell/program/program_fixture.h"
#include "tests/support/netns.h"
#include "tests/support/netns_udp_socket.h"
#include "tests/support/screenshot.h"
#include "tests/support/xtest_input.h"

namespace {

using namespace program_testing;
using sharetest::ReceiverProcess;
using Side = testsupport::NetnsPair::Side;

constexpr char kSplashTitle[] = "Orvane无线投屏启动";
constexpr int kSplashWidth = 300;
constexpr int kSplashHeight = 180;
constexpr char kFloatingTitle[] = "Orvane无线投屏中";
constexpr int kFloatingSize = 46;
// Message boxes and notices have no window title; their size tells them from the program's
// other windows.
constexpr int kBoxWidth = 264;
constexpr int kBoxHeight = 130;
constexpr char kDeviceName[] = "客厅电视";

// Areas of the main window, in window coordinates.
struct Area {
  int x, y, width, height;
};
constexpr Area kStatusLine{19, 66, 170, 24};
constexpr Area kSpinner{212, 60, 40, 40};
constexpr Area kFirstRow{20, 111, 260, 30};
constexpr Area kSecondRow{20, 141, 260, 30};
constexpr Area kStartButton{91, 366, 115, 34};

// Where a message box or notice draws its caption.
constexpr Area kBoxCaption{6, 4, 60, 24};

bool White(int r, int g, int b) { return r > 200 && g > 200 && b > 200; }
bool Dark(int r, int g, int b) { return r < 100 && g < 100 && b < 100; }
// The sharing marker's green and the stop text's red, as drawn (anti-aliased edges left out).
bool MarkerGreen(int r, int g, int b) { return g > 180 && r < 90 && b < 90; }
bool StopRed(int r, int g, int b) { return r > 180 && g < 80 && b < 80; }

// What the screen shows in an area at one moment.
class Picture {
 public:
  Picture(int x, int y, int width, int height) : surface_(CaptureScreenArea(x, y, width, height)) {}
  ~Picture() {
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
  }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  int Count(bool (*pass)(int, int, int)) const {
    if (surface_ == nullptr) return 0;
    const int width = cairo_image_surface_get_width(surface_);
    const int height = cairo_image_surface_get_height(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int count = 0;
    for (int row = 0; row < height; ++row) {
      const auto* line = reinterpret_cast<const uint32_t*>(data + row * stride);
      for (int col = 0; col < width; ++col) {
        const uint32_t p = line[col];
        if (pass((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF)) ++count;
      }
    }
    return count;
  }
  bool SameAs(const Picture& other) const {
    if (surface_ == nullptr || other.surface_ == nullptr) return false;
    const int height = cairo_image_surface_get_height(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    return height == cairo_image_surface_get_height(other.surface_) &&
           stride == cairo_image_surface_get_stride(other.surface_) &&
           std::equal(cairo_image_surface_get_data(surface_),
                      cairo_image_surface_get_data(surface_) + height * stride,
                      cairo_image_surface_get_data(other.surface_));
  }

 private:
  cairo_surface_t* surface_;
};

// The "MSGID" of a datagram's JSON text; the whole text when it has none.
std::string MessageId(const std::string& datagram) {
  static const std::regex id("\"MSGID\"\\s*:\\s*\"([^\"]*)\"");
  std::smatch match;
  return std::regex_search(datagram, match, id) ? match[1].str() : datagram;
}

// A device that was there and never answers again: its address and port stay reachable, and
// every share request reaching it is noted (each once, by its message id).
class DeadDevice {
 public:
  DeadDevice(const testsupport::NetnsPair& pair, const std::string& ip)
      : socket_(pair, Side::kB, ip, 30001), thread_([this] { Listen(); }) {}
  ~DeadDevice() {
    running_ = false;
    thread_.join();
  }
  bool bound() const { return socket_.bound(); }
  int Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(requests_.size());
  }

 private:
  void Listen() {
    while (running_) {
      std::string datagram;
      if (!socket_.Receive(&datagram, nullptr, std::chrono::milliseconds(200))) continue;
      if (datagram.find("\"ScreenSharedRQ\"") == std::string::npos) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.insert(MessageId(datagram));
    }
  }

  testsupport::NetnsUdpSocket socket_;
  std::atomic<bool> running_{true};
  std::mutex mutex_;
  std::set<std::string> requests_;
  std::thread thread_;
};

class ShareFlowTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    if (std::string reason = sharetest::ShareUnavailableReason(); !reason.empty())
      GTEST_SKIP() << reason;
    ASSERT_TRUE(window_manager_.running());
    ASSERT_TRUE(tray_.running());
    std::string error;
    pair_ = testsupport::NetnsPair::Create(&error);
    ASSERT_TRUE(pair_) << error;
    // A desktop picture the receiver must decode: four coloured quadrants around the windows.
    for (const sharetest::XvfbScreen::Region& region : sharetest::XvfbScreen::Regions()) {
      screen_.PaintRootBackground(region.x - 480, region.y - 270, 960, 540,
                                  (region.r << 16) | (region.g << 8) | region.b);
    }
  }

  void StartReceiver(std::vector<std::string> options) {
    options.insert(options.end(), {"--name", kDeviceName});
    for (const sharetest::XvfbScreen::Region& region : sharetest::XvfbScreen::Regions())
      options.insert(options.end(),
                     {"--sample", std::to_string(region.x) + "," + std::to_string(region.y)});
    std::string error;
    receiver_ = ReceiverProcess::Start(*pair_, Side::kB, pair_->link(0).address_b, options, &error);
    ASSERT_TRUE(receiver_) << error;
  }

  void StartProgram() {
    std::string error;
    program_ = pair_->Spawn(Side::kA, {PROGRAM_PATH}, &error);
    ASSERT_TRUE(program_) << error;
  }

  // A picture of an area of a window.
  std::unique_ptr<Picture> Look(XWindowId window, Area area) {
    const ScreenPoint at = At(window, area.x, area.y);
    return std::make_unique<Picture>(at.x, at.y, area.width, area.height);
  }

  void Shot(const std::string& name) {
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(SaveScreenArtifact(0, 0, 1920, 1080, "program/" + name).empty()) << name;
  }

  // The device is listed and selected within a few reports; start is clicked once enabled.
  void ClickStartUntilRequested(XWindowId window) {
    const ScreenPoint start = At(window, kMainWidth / 2, 366 + 17);
    const size_t from = receiver_->ReadLog().size();
    bool requested = false;
    for (int attempt = 0; attempt < 15 && !requested; ++attempt) {
      ASSERT_TRUE(test_input::Click(start.x, start.y));
      requested = receiver_->WaitForRecord("in", "ScreenSharedRQ", 2s, from).has_value();
    }
    ASSERT_TRUE(requested) << "start never asked the device for a share";
  }

  // The share runs: the device decodes the screen, the main window has made way for the
  // floating stop button.
  XWindowId WaitForSharing(XWindowId window) {
    const ReceiverProcess::Status status =
        receiver_->WaitForStatus([](const auto& s) { return s.frames >= 3; }, 60s);
    EXPECT_GE(status.frames, 3) << "the device decoded no video";
    XWindowId floating = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
          floating = screen_.Find(kFloatingTitle, kFloatingSize, kFloatingSize);
          return screen_.Viewable(floating) && !screen_.Viewable(window);
        },
        15s))
        << "the floating stop button did not replace the main window";
    return floating;
  }

  // A message box or notice shown, other than `except`; 0 when none came within limit.
  XWindowId WaitForBox(std::chrono::milliseconds limit, XWindowId except = 0) {
    XWindowId box = 0;
    WaitUntil(
        [&] {
          box = screen_.Find("", kBoxWidth, kBoxHeight);
          return box != except && screen_.Viewable(box);
        },
        limit);
    return box != except && screen_.Viewable(box) ? box : 0;
  }

  // The box's one action button (80 x 30, centred, 41 above its bottom edge).
  void ClickBoxButton(XWindowId box) {
    const ScreenPoint origin = screen_.Origin(box);
    ASSERT_TRUE(test_input::Click(origin.x + kBoxWidth / 2, origin.y + 89 + 15));
    EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(box); }, 10s)) << "the box stayed";
  }

  void ClickCentre(XWindowId window, int size) {
    const ScreenPoint origin = screen_.Origin(window);
    ASSERT_TRUE(test_input::Click(origin.x + size / 2, origin.y + size / 2));
  }

  void SetLink(const char* state) {
    std::string output;
    ASSERT_EQ(testsupport::RunCommand({"ip", "-n", pair_->name(Side::kA), "link", "set",
                                       pair_->link(0).ifname_a, state},
                                      &output),
              0)
        << output;
  }

  // Every line the program has logged in this run.
  std::string ProgramLog() {
    std::string text;
    std::error_code error;
    const std::filesystem::path folder = data_.path() / "OrvaneTessaro" / "log" / "0";
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
      text += shell_testing::ReadText(entry.path());
    return text;
  }

  void ExpectDecodedQuadrants() {
    const ReceiverProcess::Status status = receiver_->ReadStatus();
    ASSERT_EQ(status.samples.size(), sharetest::XvfbScreen::Regions().size());
    for (size_t i = 0; i < status.samples.size(); ++i) {
      const sharetest::XvfbScreen::Region& region = sharetest::XvfbScreen::Regions()[i];
      int r, g, b;
      sharetest::YuvToRgb(status.samples[i][0], status.samples[i][1], status.samples[i][2], &r, &g,
                          &b);
      EXPECT_TRUE(sharetest::Near(r, g, b, region.r, region.g, region.b, 60))
          << "quadrant " << i << " decoded as " << r << "," << g << "," << b;
    }
  }

  // The close mark, "确 定", and the program's end with 0.
  void ExitAndExpectZero(XWindowId window) {
    ASSERT_TRUE(screen_.Viewable(window));
    ExitThroughConfirmation(window);
    int status = 0;
    ASSERT_TRUE(program_->Wait(30000, &status)) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  WindowManager window_manager_;
  BottomTrayHost tray_;
  std::unique_ptr<testsupport::NetnsPair> pair_;
  std::unique_ptr<ReceiverProcess> receiver_;
  std::unique_ptr<testsupport::ChildProcess> program_;
};

// Start-up, a found device shared to and stopped from the floating button, and the device
// ending the next share itself.
TEST_F(ShareFlowTest, SplashSearchShareStopAndTheDevicesOwnEnd) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());

  // Only the splash at first, centred across the screen.
  XWindowId splash = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        splash = screen_.Find(kSplashTitle, kSplashWidth, kSplashHeight);
        return screen_.Viewable(splash);
      },
      30s))
      << "no splash";
  EXPECT_FALSE(screen_.Viewable(screen_.Find(kMainTitle, kMainWidth, kMainHeight)));
  EXPECT_TRUE(WaitUntil(
      [&] { return std::abs(screen_.Origin(splash).x - (1920 - kSplashWidth) / 2) <= 2; }, 2s))
      << "the splash is not centred";
  Shot("flow-splash");

  // Then the main window, searching: the white search text and a turning spinner.
  const XWindowId window = WaitForMainWindow();
  ASSERT_NE(window, XWindowId{0});
  EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(splash); }, 5s)) << "the splash stayed";
  EXPECT_TRUE(WaitUntil(
      [&] { return std::abs(screen_.Origin(window).x - (1920 - kMainWidth) / 2) <= 2; }, 2s))
      << "the main window is not centred";
  Shot("flow-searching");
  const std::unique_ptr<Picture> searching = Look(window, kStatusLine);
  EXPECT_GT(searching->Count(White), 20) << "no search text";
  const std::unique_ptr<Picture> first_turn = Look(window, kSpinner);
  EXPECT_TRUE(WaitUntil([&] { return !Look(window, kSpinner)->SameAs(*first_turn); }, 2s))
      << "the spinner does not turn";

  // The device appears: one row, the count instead of the search text; the spinner stops.
  ASSERT_NO_FATAL_FAILURE(StartReceiver({}));
  EXPECT_TRUE(WaitUntil([&] { return Look(window, kFirstRow)->Count(White) > 20; }, 20s))
      << "the device was not listed";
  EXPECT_EQ(Look(window, kSecondRow)->Count(White), 0);
  EXPECT_FALSE(Look(window, kStatusLine)->SameAs(*searching));
  EXPECT_GT(Look(window, kStatusLine)->Count(White), 20) << "no count";
  EXPECT_TRUE(WaitUntil(
      [&] {
        const std::unique_ptr<Picture> before = Look(window, kSpinner);
        std::this_thread::sleep_for(400ms);
        return Look(window, kSpinner)->SameAs(*before);
      },
      10s))
      << "the spinner did not stop after the search";
  Shot("flow-device-found");

  // Start: the device decodes this screen; the window makes way for the floating button.
  ASSERT_NO_FATAL_FAILURE(ClickStartUntilRequested(window));
  XWindowId floating = WaitForSharing(window);
  ASSERT_NE(floating, XWindowId{0});
  ExpectDecodedQuadrants();
  // The floating button stands near the bottom right corner.
  EXPECT_GT(screen_.Origin(floating).x, 1920 - 120);
  EXPECT_GT(screen_.Origin(floating).y, 1080 - 200);
  Shot("flow-sharing");
  const std::string frame = receiver_->SaveFrame(10s);
  ASSERT_FALSE(frame.empty()) << "no decoded frame";
  cairo_surface_t* decoded = cairo_image_surface_create_from_png(frame.c_str());
  EXPECT_FALSE(SaveArtifactPng(decoded, "program/flow-decoded").empty());
  cairo_surface_destroy(decoded);

  // The panel brought back while sharing: the device's row carries the green marker and the
  // button reads red; minimised again, the floating button returns.
  Process later({PROGRAM_PATH});
  EXPECT_EQ(later.WaitForExit(60s), 0);
  ASSERT_TRUE(WaitUntil([&] { return screen_.Viewable(window); }, 10s));
  Shot("flow-sharing-panel");
  EXPECT_GT(Look(window, kFirstRow)->Count(MarkerGreen), 10) << "no sharing marker";
  EXPECT_GT(Look(window, kStartButton)->Count(StopRed), 10) << "the button does not read stop";
  ASSERT_NO_FATAL_FAILURE(Minimise(window));
  ASSERT_TRUE(WaitUntil([&] { return screen_.Viewable(floating); }, 10s));

  // The floating button stops the share on both sides and brings the window back as it was.
  size_t from = receiver_->ReadLog().size();
  ASSERT_NO_FATAL_FAILURE(ClickCentre(floating, kFloatingSize));
  EXPECT_TRUE(receiver_->WaitForRecord("in", "ScreenSharedEndRQ", 10s, from))
      << "the device was not told";
  EXPECT_TRUE(receiver_->WaitForRecord("session", "ended", 10s, from));
  EXPECT_TRUE(
      WaitUntil([&] { return screen_.Viewable(window) && !screen_.Viewable(floating); }, 15s))
      << "the window did not come back";
  EXPECT_TRUE(WaitUntil([&] { return Look(window, kFirstRow)->Count(MarkerGreen) == 0; }, 5s));
  EXPECT_EQ(Look(window, kStartButton)->Count(StopRed), 0);
  EXPECT_GT(Look(window, kFirstRow)->Count(White), 20);
  EXPECT_NE(ProgramLog().find("Conductor::DisconnectFromCurrentPeer"), std::string::npos);
  Shot("flow-stopped");

  // The next share is ended by the device: its message shows, and the window returns idle.
  receiver_.reset();
  ASSERT_NO_FATAL_FAILURE(StartReceiver({"--end-after-ms", "6000", "--end-reason", "2"}));
  ASSERT_NO_FATAL_FAILURE(ClickStartUntilRequested(window));
  floating = WaitForSharing(window);
  const XWindowId box = WaitForBox(30s);
  ASSERT_NE(box, XWindowId{0}) << "the device's end showed no message";
  EXPECT_TRUE(receiver_->WaitForRecord("out", "ScreenSharedEndRQ", 1s));
  Shot("flow-device-ended");
  // The device's own end is told without a caption.
  EXPECT_EQ(Look(box, kBoxCaption)->Count(Dark), 0);
  // Taken over by another user: the device's reason 2.
  EXPECT_NE(ProgramLog().find("Disconnect reason : 6"), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(ClickBoxButton(box));
  EXPECT_TRUE(
      WaitUntil([&] { return screen_.Viewable(window) && !screen_.Viewable(floating); }, 15s));
  EXPECT_EQ(Look(window, kStartButton)->Count(StopRed), 0);
  ASSERT_NO_FATAL_FAILURE(ExitAndExpectZero(window));
}

// A cut link shows the reconnection notice and the link back brings the share back; a device
// that then never answers again is asked 16 times and given up with the window back and idle.
TEST_F(ShareFlowTest, CutLinkReconnectsAndADeviceThatNeverReturnsIsGivenUp) {
  ASSERT_NO_FATAL_FAILURE(StartReceiver({}));
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  const XWindowId window = WaitForMainWindow();
  ASSERT_NE(window, XWindowId{0});
  ASSERT_NO_FATAL_FAILURE(ClickStartUntilRequested(window));
  const XWindowId floating = WaitForSharing(window);
  ASSERT_NE(floating, XWindowId{0});

  ASSERT_NO_FATAL_FAILURE(SetLink("down"));
  const XWindowId notice = WaitForBox(40s);
  ASSERT_NE(notice, XWindowId{0}) << "the cut showed no reconnection notice";
  Shot("flow-reconnecting");
  EXPECT_GT(Look(notice, kBoxCaption)->Count(Dark), 20) << "the notice has no caption";
  EXPECT_TRUE(screen_.Viewable(floating));
  EXPECT_NE(ProgramLog().find("reason :8"), std::string::npos) << "the loss was not logged";
  const ReceiverProcess::Status cut = receiver_->ReadStatus();
  ASSERT_NO_FATAL_FAILURE(SetLink("up"));
  EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(notice); }, 40s))
      << "the notice stayed after the link came back";
  const ReceiverProcess::Status back = receiver_->WaitForStatus(
      [&](const auto& s) { return s.sessions > cut.sessions || s.frames > cut.frames + 3; }, 30s);
  EXPECT_TRUE(back.sessions > cut.sessions || back.frames > cut.frames + 3)
      << "the picture did not come back";
  EXPECT_FALSE(screen_.Viewable(window));
  EXPECT_TRUE(screen_.Viewable(floating));
  Shot("flow-reconnected");

  // The device goes and never answers again.
  receiver_.reset();
  DeadDevice dead(*pair_, pair_->link(0).address_b);
  ASSERT_TRUE(dead.bound());
  const XWindowId lost = WaitForBox(60s);
  ASSERT_NE(lost, XWindowId{0}) << "the loss showed no reconnection notice";
  const XWindowId given_up = WaitForBox(90s, lost);
  ASSERT_NE(given_up, XWindowId{0}) << "never given up";
  Shot("flow-given-up");
  EXPECT_GT(Look(given_up, kBoxCaption)->Count(Dark), 20) << "the give-up box has no caption";
  EXPECT_EQ(dead.Requests(), 16);
  EXPECT_TRUE(WaitUntil([&] { return screen_.Viewable(window); }, 10s));
  EXPECT_FALSE(screen_.Viewable(floating));
  ASSERT_NO_FATAL_FAILURE(ClickBoxButton(given_up));
  // No attempt follows the give-up.
  std::this_thread::sleep_for(3s);
  EXPECT_EQ(dead.Requests(), 16);
  EXPECT_EQ(Look(window, kStartButton)->Count(StopRed), 0);
  ASSERT_NO_FATAL_FAILURE(ExitAndExpectZero(window));
}

}  // namespace
