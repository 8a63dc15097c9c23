// The main window's share state against an engine of the test's own: the reconnection and the
// ends that must stop it, the display changing under a share, the list's scroll bar and the
// nothing-found page as drawn.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

// The display under a share changes (RANDR: the monitor shrinks): the floating stop button
// goes back near the new screen's bottom-right corner and shows.
TEST_F(MainWndShareStateTest, DisplayChangeKeepsTheFloatingButtonOnTheScreen) {
  std::unique_ptr<Display, decltype(&XCloseDisplay)> display(XOpenDisplay(nullptr), &XCloseDisplay);
  ASSERT_NE(display, nullptr);
  const ::Window root = DefaultRootWindow(display.get());
  XRRScreenResources* resources = XRRGetScreenResources(display.get(), root);
  ASSERT_NE(resources, nullptr);
  ASSERT_GE(resources->ncrtc, 1);
  ASSERT_GE(resources->noutput, 1);
  RROutput output = resources->outputs[0];
  const RRCrtc crtc = resources->crtcs[0];
  XRRCrtcInfo* before = XRRGetCrtcInfo(display.get(), resources, crtc);
  ASSERT_NE(before, nullptr);
  const RRMode original = before->mode;
  XRRFreeCrtcInfo(before);

  window_->OnDeviceFound(kGuid, true, false);
  window_->SwitchToStreamingUI(kGuid);
  HWND floating = window_->floating_window().m_hWnd;
  ASSERT_NE(floating, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(floating) != FALSE; }, 5s));

  constexpr int kWidth = 1280, kHeight = 720;
  char name[] = "share-state-test";
  XRRModeInfo info{};
  info.width = kWidth;
  info.height = kHeight;
  info.dotClock = 60u * kWidth * kHeight;
  info.hTotal = kWidth;
  info.vTotal = kHeight;
  info.name = name;
  info.nameLength = sizeof(name) - 1;
  const RRMode smaller = XRRCreateMode(display.get(), root, &info);
  XRRAddOutputMode(display.get(), output, smaller);
  XRRSetCrtcConfig(display.get(), resources, crtc, CurrentTime, 0, 0, smaller, RR_Rotate_0, &output,
                   1);
  XSync(display.get(), False);

  RECT rect{};
  const bool moved = PumpUntil(
      [&] {
        GetWindowRect(floating, &rect);
        return rect.left == kWidth - 200 && rect.top == kHeight - 200;
      },
      10s);
  const bool shown = IsWindowVisible(floating) != FALSE;
  // The screen as it was, for the tests after this one.
  XRRSetCrtcConfig(display.get(), resources, crtc, CurrentTime, 0, 0, original, RR_Rotate_0,
                   &output, 1);
  XRRDeleteOutputMode(display.get(), output, smaller);
  XRRDestroyMode(display.get(), smaller);
  XSync(display.get(), False);
  XRRFreeScreenResources(resources);
  EXPECT_TRUE(moved) << rect.left << "," << rect.top;
  EXPECT_EQ(rect.right - rect.left, 140);
  EXPECT_EQ(rect.bottom - rect.top, 140);
  EXPECT_TRUE(shown);
}

}  // namespace
