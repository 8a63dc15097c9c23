// The main window's share state against an engine of the test's own: the reconnection and the
// ends that must stop it, the display changing under a share, the list's scroll bar and the
// nothing-found page as drawn.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/base/language_table.h"
#include "app/engine/main_wnd_callback.h"
#include "app/engine/session_end_reason.h"
#include "app/engine/share_capture.h"
#include "app/shell/main_wnd.h"
#include "platform/win/dialog.h"
#include "platform/win/host_surface.h"
#include "tests/support/backdrop.h"
#include "tests/support/screenshot.h"
#include "tests/support/xtest_input.h"
#include "uilib/base/dpi.h"
#include "uilib/controls/scroll.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#undef Status
#undef None

namespace {

using namespace std::chrono_literals;

constexpr char kGuid[] = "device-1";

// The engine as the window calls it: one known device, the attempts counted.
class FakeEngine : public MainWndCallback {
 public:
  FakeEngine() {
    STRU_Peer device;
    device.guid = kGuid;
    device.name = "客厅电视";
    device.ip = "10.0.0.2";
    devices[kGuid] = device;
  }
  void StartSearch() override {}
  void ConnectToPeer(const std::string&, bool retry) override {
    if (retry) ++retries;
  }
  bool StartSharing(const std::string&) override { return true; }
  void DisconnectFromCurrentPeer() override { ++disconnects; }
  void UIThreadCallback(int, void*) override {}
  void Close() override {}
  void GetDeviceInfo(STRU_Peer& out, const std::string& guid) override {
    auto found = devices.find(guid);
    out = found != devices.end() ? found->second : STRU_Peer();
  }
  void ForEachDevice(const std::function<void(DeviceMap&)>& function) override {
    function(devices);
  }
  int32_t GetDeviceCount(bool) override { return static_cast<int32_t>(devices.size()); }
  void AddManualDevice(const std::string&) override {}
  void RemoveManualDevice() override {}

  DeviceMap devices;
  int retries = 0;
  int disconnects = 0;
};

// A capturer that takes its time to stop: until the test lets it, or its bound.
class SlowCapture : public ShareCapture {
 public:
  bool IsCapturing() override { return capturing_; }
  void StopCapturing(std::chrono::milliseconds bound) override {
    std::unique_lock<std::mutex> lock(mutex_);
    released_.wait_for(lock, bound, [&] { return release_; });
    capturing_ = false;
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    release_ = true;
    released_.notify_all();
  }

 private:
  std::atomic<bool> capturing_{true};
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
};

class MainWndShareStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_input::Available());
    SetScreenDpiForTesting(96);
    g_LanguageTable.Load("#532", "assistant");
    window_ = std::make_unique<MainWnd>(nullptr);
    ASSERT_NE(window_->CreateMainWindow(), nullptr);
    window_->RegisterObserver(&engine_);
  }
  void TearDown() override {
    capture_.Release();
    if (window_->m_hWnd != nullptr) DestroyWindow(window_->m_hWnd);
    PumpFor(100ms);
    window_.reset();
    // The window's final message asked the loop to end; the next test's loop must not see it.
    MSG quit;
    while (PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    RunModalLoop([] { return true; });
  }

  // The device listed, the share running, then the connection lost: the notice shows and the
  // window retries every 2 s.
  void ShareThenLoseTheConnection() {
    window_->OnDeviceFound(kGuid, true, false);
    ASSERT_NE(window_->device_list().FindItem(L"device-1"), nullptr);
    window_->SwitchToStreamingUI(kGuid);
    ASSERT_TRUE(window_->sharing());
    int lost = kReasonConnectionLost;
    window_->ShowReconnectNotice(&lost);
    ASSERT_TRUE(window_->IsReconnecting());
    ASSERT_NE(window_->messages().GetHwnd(), nullptr);
  }

  FakeEngine engine_;
  SlowCapture capture_;
  std::unique_ptr<MainWnd> window_;
};

// The device ends the share (or any end comes) while the window reconnects: the reconnection
// ends with it, so no later attempt brings the share back by itself, and the window is idle.
TEST_F(MainWndShareStateTest, SessionEndDuringAReconnectionEndsTheReconnection) {
  ASSERT_NO_FATAL_FAILURE(ShareThenLoseTheConnection());
  window_->OnSessionEnded(kGuid);
  EXPECT_FALSE(window_->IsReconnecting());
  EXPECT_EQ(window_->messages().GetHwnd(), nullptr) << "the notice stayed";
  EXPECT_FALSE(window_->sharing());
  EXPECT_TRUE(window_->add_button().IsEnabled());
  EXPECT_EQ(window_->start_button().GetText(), L"开始投屏");
  // Past the next tick: no attempt, nothing back.
  PumpFor(2500ms);
  EXPECT_EQ(engine_.retries, 0);
  EXPECT_FALSE(window_->IsReconnecting());
  EXPECT_FALSE(window_->sharing());
}

// The user's stop while the capturer takes its time to stop: no reconnection tick in between
// asks the device again.
TEST_F(MainWndShareStateTest, StopEndsTheReconnectionBeforeTheCapturerHasStopped) {
  window_->SetShareCapture(&capture_);
  ASSERT_NO_FATAL_FAILURE(ShareThenLoseTheConnection());
  window_->StopSharing();
  EXPECT_FALSE(window_->IsReconnecting());
  PumpFor(2500ms);
  EXPECT_EQ(engine_.retries, 0);
  capture_.Release();
  EXPECT_TRUE(PumpUntil([&] { return engine_.disconnects > 0 && !window_->sharing(); }, 5s));
}

// The engine's worker reports a device it dropped without waiting for the window; the row goes
// when the window gets to it, unless the device is back by then.
TEST_F(MainWndShareStateTest, ADroppedDeviceLeavesItsRowWithoutHoldingTheEngine) {
  for (bool back : {false, true}) {
    SCOPED_TRACE(back ? "heard again meanwhile" : "gone");
    window_->OnDeviceFound(kGuid, true, false);
    ASSERT_NE(window_->device_list().FindItem(L"device-1"), nullptr);
    const STRU_Peer device = engine_.devices[kGuid];
    engine_.devices.erase(kGuid);
    std::atomic<bool> returned{false};
    std::thread worker([&] {
      window_->OnDeviceRemoved(kGuid);
      returned = true;
    });
    // The window is busy meanwhile: it handles nothing for a while.
    std::this_thread::sleep_for(500ms);
    const bool waited = !returned;
    if (back) engine_.devices[kGuid] = device;
    PumpUntil([&] { return returned.load(); }, 5s);
    worker.join();
    EXPECT_FALSE(waited) << "the worker waited for the window";
    PumpFor(500ms);  // the removal's red flash
    EXPECT_EQ(window_->device_list().FindItem(L"device-1") != nullptr, back);
    engine_.devices[kGuid] = device;
  }
}

// The list's scroll-bar pictures sit on its thumb; the arrows have none.
TEST_F(MainWndShareStateTest, DeviceListScrollBarShowsItsPictureOnTheThumb) {
  CxScroll* bar = window_->device_list().GetVScroll();
  ASSERT_NE(bar, nullptr);
  // GetPart: 0 the upper arrow, 1 the thumb, 3 the lower arrow.
  ASSERT_NE(bar->GetPart(1), nullptr);
  EXPECT_NE(bar->GetPart(1)->GetStateImage(kStateNormal), nullptr) << "no picture on the thumb";
  for (int arrow : {0, 3}) {
    ASSERT_NE(bar->GetPart(arrow), nullptr);
    EXPECT_EQ(bar->GetPart(arrow)->GetStateImage(kStateNormal), nullptr) << arrow;
  }
}

// Each hint line of the nothing-found page is centred on the page, as drawn.
TEST_F(MainWndShareStateTest, NothingFoundHintLinesAreEachCentred) {
  CxTab& page = window_->page(2);
  ASSERT_TRUE(PumpUntil([&] { return page.IsVisible(); }, 15s)) << "the page did not show";
  PumpFor(300ms);
  RECT frame{};
  GetWindowRect(window_->m_hWnd, &frame);
  const CxRect& area = *page.GetRect();
  // Below the picture, to the page's bottom.
  const int top = area.top + 150, bottom = area.bottom;
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> shot(
      CaptureScreenArea(frame.left + area.left, frame.top + top, area.Width(), bottom - top),
      &cairo_surface_destroy);
  ASSERT_NE(shot, nullptr);
  SaveWindowArtifact(window_->m_hWnd, "shell-windows/nothing-found-hints");
  cairo_surface_flush(shot.get());
  const int width = cairo_image_surface_get_width(shot.get());
  const int height = cairo_image_surface_get_height(shot.get());
  const int stride = cairo_image_surface_get_stride(shot.get());
  const unsigned char* data = cairo_image_surface_get_data(shot.get());
  // Grey text on the dark blue page: a pixel whose red is well above the page's.
  auto text_at = [&](int x, int y) {
    const uint32_t pixel = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
    return ((pixel >> 16) & 0xFF) > 70;
  };
  struct Line {
    int left = 1 << 20, right = -1;
  };
  std::vector<Line> lines;
  bool in_line = false;
  for (int y = 0; y < height; ++y) {
    Line row;
    for (int x = 0; x < width; ++x) {
      if (!text_at(x, y)) continue;
      row.left = std::min(row.left, x);
      row.right = std::max(row.right, x);
    }
    if (row.right < 0) {
      in_line = false;
      continue;
    }
    if (!in_line) lines.emplace_back();
    in_line = true;
    lines.back().left = std::min(lines.back().left, row.left);
    lines.back().right = std::max(lines.back().right, row.right);
  }
  ASSERT_EQ(lines.size(), 3u) << "three hint lines";
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    const int middle2 = lines[i].left + lines[i].right;
    EXPECT_NEAR(middle2, width - 1, 6) << lines[i].left << ".." << lines[i].right;
  }
}

// The first monitor shown in a mode of the given size (RANDR) for its lifetime; the mode it had
// before comes back at its end, for the tests after.
class ShrunkScreen {
 public:
  ShrunkScreen(int width, int height) {
    if (!display_) return;
    root_ = DefaultRootWindow(display_.get());
    resources_ = XRRGetScreenResources(display_.get(), root_);
    if (resources_ == nullptr || resources_->ncrtc < 1 || resources_->noutput < 1) return;
    output_ = resources_->outputs[0];
    crtc_ = resources_->crtcs[0];
    XRRCrtcInfo* before = XRRGetCrtcInfo(display_.get(), resources_, crtc_);
    if (before == nullptr) return;
    original_ = before->mode;
    XRRFreeCrtcInfo(before);
    char name[] = "share-state-test";
    XRRModeInfo info{};
    info.width = static_cast<unsigned>(width);
    info.height = static_cast<unsigned>(height);
    info.dotClock = 60ul * info.width * info.height;
    info.hTotal = info.width;
    info.vTotal = info.height;
    info.name = name;
    info.nameLength = sizeof(name) - 1;
    smaller_ = XRRCreateMode(display_.get(), root_, &info);
    XRRAddOutputMode(display_.get(), output_, smaller_);
    XRRSetCrtcConfig(display_.get(), resources_, crtc_, CurrentTime, 0, 0, smaller_, RR_Rotate_0,
                     &output_, 1);
    XSync(display_.get(), False);
    shrunk_ = true;
  }
  ~ShrunkScreen() {
    if (shrunk_) {
      XRRSetCrtcConfig(display_.get(), resources_, crtc_, CurrentTime, 0, 0, original_, RR_Rotate_0,
                       &output_, 1);
      XRRDeleteOutputMode(display_.get(), output_, smaller_);
      XRRDestroyMode(display_.get(), smaller_);
      XSync(display_.get(), False);
    }
    if (resources_ != nullptr) XRRFreeScreenResources(resources_);
  }
  ShrunkScreen(const ShrunkScreen&) = delete;
  ShrunkScreen& operator=(const ShrunkScreen&) = delete;
  bool shrunk() const { return shrunk_; }

 private:
  std::unique_ptr<Display, decltype(&XCloseDisplay)> display_{XOpenDisplay(nullptr),
                                                              &XCloseDisplay};
  ::Window root_ = 0;
  XRRScreenResources* resources_ = nullptr;
  RROutput output_ = 0;
  RRCrtc crtc_ = 0;
  RRMode original_ = 0;
  RRMode smaller_ = 0;
  bool shrunk_ = false;
};

// The display under a share changes (RANDR: the monitor shrinks): the floating stop button
// goes back near the new screen's bottom-right corner and shows.
TEST_F(MainWndShareStateTest, DisplayChangeKeepsTheFloatingButtonOnTheScreen) {
  window_->OnDeviceFound(kGuid, true, false);
  window_->SwitchToStreamingUI(kGuid);
  HWND floating = window_->floating_window().m_hWnd;
  ASSERT_NE(floating, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(floating) != FALSE; }, 5s));

  constexpr int kWidth = 1280, kHeight = 720;
  RECT rect{};
  bool moved = false, shown = false;
  {
    ShrunkScreen screen(kWidth, kHeight);
    ASSERT_TRUE(screen.shrunk());
    moved = PumpUntil(
        [&] {
          GetWindowRect(floating, &rect);
          return rect.left == kWidth - 200 && rect.top == kHeight - 200;
        },
        10s);
    shown = IsWindowVisible(floating) != FALSE;
  }
  EXPECT_TRUE(moved) << rect.left << "," << rect.top;
  EXPECT_EQ(rect.right - rect.left, 140);
  EXPECT_EQ(rect.bottom - rect.top, 140);
  EXPECT_TRUE(shown);
}

// A share starts on a screen that is not the one the floating stop button was placed for: it
// shows near the bottom-right corner of the screen as it is, not at a place it no longer has.
TEST_F(MainWndShareStateTest, TheFloatingButtonShowsOnTheScreenAsItIsWhenAShareStarts) {
  constexpr int kWidth = 1280, kHeight = 720;
  struct Case {
    const char* name;
    bool shrink;    // the screen shrinks while no share runs
    POINT left_at;  // else the button was left there
  };
  const Case cases[] = {
      {"the screen shrank while no share ran", true, {0, 0}},
      {"it was left where the screen ends", false, {1916, 1076}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND floating = window_->floating_window().m_hWnd;
    ASSERT_NE(floating, nullptr);
    ASSERT_FALSE(IsWindowVisible(floating));
    std::unique_ptr<ShrunkScreen> screen;
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    if (c.shrink) {
      screen = std::make_unique<ShrunkScreen>(kWidth, kHeight);
      ASSERT_TRUE(screen->shrunk());
      ASSERT_TRUE(PumpUntil([&] { return GetSystemMetrics(SM_CXFULLSCREEN) == kWidth; }, 10s));
      PumpFor(300ms);
      width = kWidth;
      height = kHeight;
    } else {
      SetWindowPos(floating, nullptr, c.left_at.x, c.left_at.y, 0, 0,
                   SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    window_->OnDeviceFound(kGuid, true, false);
    window_->SwitchToStreamingUI(kGuid);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(floating) != FALSE; }, 5s));
    RECT rect{};
    GetWindowRect(floating, &rect);
    EXPECT_GE(rect.left, 0);
    EXPECT_GE(rect.top, 0);
    EXPECT_LE(rect.right, width);
    EXPECT_LE(rect.bottom, height);
    EXPECT_EQ(rect.left, GetSystemMetrics(SM_CXFULLSCREEN) - 200);
    EXPECT_EQ(rect.top, GetSystemMetrics(SM_CYFULLSCREEN) - 200);
    window_->StopSharing();
    ASSERT_FALSE(window_->sharing());
    screen.reset();
    PumpFor(300ms);
  }
}

// The pixel of a 32-bit image at (x, y).
uint32_t PixelAt(cairo_surface_t* image, int x, int y) {
  cairo_surface_flush(image);
  return *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(image) +
                                            y * cairo_image_surface_get_stride(image) + x * 4);
}

// On an X server without a compositor the floating stop button shows what lies beneath wherever
// its frame is clear, as a share starts (46 x 46, a round picture) and after a display change
// (140 x 140, the picture in its corner): none of it is a black square.
TEST_F(MainWndShareStateTest, TheFloatingButtonShowsTheDesktopWhereItsFrameIsClear) {
  constexpr uint32_t kDesktop = 0xC040C0;
  Backdrop desktop(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), kDesktop);
  ASSERT_TRUE(desktop.ok());
  HWND floating = window_->floating_window().m_hWnd;
  ASSERT_NE(floating, nullptr);
  // A share starts from the shown window, which then hides: only the desktop lies beneath.
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window_->m_hWnd) != FALSE; }, 10s));
  window_->OnDeviceFound(kGuid, true, false);
  window_->SwitchToStreamingUI(kGuid);
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(floating) != FALSE; }, 5s));
  ASSERT_FALSE(IsWindowVisible(window_->m_hWnd));
  struct Case {
    const char* name;
    bool display_change;
    int size;
  };
  for (const Case& c :
       {Case{"as a share starts", false, 46}, Case{"after a display change", true, 140}}) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ShrunkScreen> screen;
    if (c.display_change) {
      screen = std::make_unique<ShrunkScreen>(1280, 720);
      ASSERT_TRUE(screen->shrunk());
    }
    RECT rect{};
    ASSERT_TRUE(PumpUntil(
        [&] {
          GetWindowRect(floating, &rect);
          return rect.right - rect.left == c.size && IsWindowVisible(floating);
        },
        10s));
    PumpFor(500ms);
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> frame(
        GetLayeredWindowFrame(floating), &cairo_surface_destroy);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(cairo_image_surface_get_width(frame.get()), c.size);
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> shot(
        CaptureScreenArea(rect.left, rect.top, c.size, c.size), &cairo_surface_destroy);
    ASSERT_NE(shot, nullptr);
    SaveArtifactPng(shot.get(), std::string("shell-windows/floating-button-") +
                                    (c.display_change ? "after-display-change" : "at-share-start"));
    // Drawn pixels show as the frame scaled by the window's constant alpha, over black.
    const uint32_t alpha = GetLayeredWindowFrameAlpha(floating);
    const auto matches = [alpha](uint32_t shown, uint32_t pixel) {
      for (int shift : {0, 8, 16}) {
        const int expected = static_cast<int>((((pixel >> shift) & 0xFF) * alpha + 127) / 255);
        if (std::abs(static_cast<int>((shown >> shift) & 0xFF) - expected) > 1) return false;
      }
      return true;
    };
    int clear = 0, drawn = 0, wrong = 0;
    for (int y = 0; y < c.size; ++y) {
      for (int x = 0; x < c.size; ++x) {
        const uint32_t pixel = PixelAt(frame.get(), x, y);
        const uint32_t shown = PixelAt(shot.get(), x, y) & 0xFFFFFF;
        const bool isClear = (pixel >> 24) == 0;
        ++(isClear ? clear : drawn);
        if ((isClear ? shown == kDesktop : matches(shown, pixel)) || wrong++ >= 5) continue;
        ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << shown << " for " << pixel;
      }
    }
    EXPECT_GT(clear, 0) << "the picture's corners are clear";
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
