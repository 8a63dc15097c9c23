// The main window over the real engine, with the simulated receiver in a namespace of its own:
// searching, finding, starting and stopping a share, the receiver's end, and reconnection.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/device_item_text.h"
#include "tests/app/shell/share/main_wnd_fixture.h"
#include "tests/app/shell/windows/shell_window_fixture.h"
#include "tests/support/netns_udp_socket.h"
#include "tests/support/screenshot.h"
#include "tests/support/xtest_input.h"
#include "uilib/base/process_state.h"
#include "uilib/base/text_convert.h"
#include "uilib/render/markup_tag.h"
#include "uilib/windows/wnd_task.h"

namespace mainwndtest {
namespace {

using namespace std::chrono_literals;

constexpr wchar_t kReconnecting[] = L"网络状况不佳，投屏重连中...";
constexpr wchar_t kGivenUp[] = L"投屏中断，请检查网络设置";
constexpr wchar_t kTakenOver[] = L"其他用户投屏中，您的共享已结束";

// A JSON string literal of UTF-8 text: quotes, backslashes and control bytes escaped.
std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// The datagram a receiver announces itself with.
std::string Report(const std::string& guid, const std::string& name) {
  return "{\"CMD\":\"ReportDeviceActive\",\"GUID\":" + JsonText(guid) +
         ",\"DeviceName\":" + JsonText(name) +
         ",\"Device\":\"SIM-1\",\"RecvResolutionW\":1920,\"RecvResolutionH\":1080}";
}

// A box the engine or the window opens modally ends only by its button: a script that runs
// inside its loop waits for the box with that text (a notice shown before it is left alone),
// keeps a picture of it and clicks the button as a user.
struct BoxCloser {
  BoxCloser(RecordingMainWnd* window, std::wstring text, std::string picture)
      : script(
            {[window, text] {
               HWND box = window->messages().GetHwnd();
               return box != nullptr && IsWindowVisible(box) && !window->shown.empty() &&
                      window->shown.back() == text;
             },
             WaitStep(400),
             [window, picture] {
               HWND box = window->messages().GetHwnd();
               SaveWindowArtifact(box, "main-wnd/" + picture);
               RECT rect{};
               GetWindowRect(box, &rect);
               // The action button: 80 x 30, centred, 41 above the bottom of the box.
               return test_input::Click(rect.left + 132, rect.top + 89 + 15);
             }},
            [window] { window->messages().Destroy(); }, std::chrono::seconds(120)) {}
  TimerScript script;
};

TEST_F(MainWndTest, SearchesAtFirstThenListsAndCountsTheReceiver) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  // While the splash shows, the main window stays hidden.
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window_->splash_window()); }, 5s));
  EXPECT_FALSE(IsWindowVisible(window_->m_hWnd));
  Screenshot(window_->splash_window(), "splash");
  ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
  EXPECT_EQ(window_->status_label().GetText(), L"正在查找设备...");
  EXPECT_TRUE(window_->page(0).IsVisible());
  EXPECT_FALSE(window_->start_button().IsEnabled());
  Screenshot(window_->m_hWnd, "searching");

  ASSERT_NO_FATAL_FAILURE(StartReceiver({"--name", kName}));
  ASSERT_TRUE(PumpUntil([&] { return !ItemText(kGuid).empty(); }, 20s));
  // The only device is selected and can be shared to at once.
  ASSERT_TRUE(
      PumpUntil([&] { return window_->status_label().GetText() == L"共找到设备1个"; }, 10s));
  EXPECT_EQ(ItemText(kGuid), L"客厅电视");
  EXPECT_TRUE(window_->page(1).IsVisible());
  EXPECT_EQ(window_->device_list().GetSelectedItem(), window_->device_list().GetItem(0));
  EXPECT_TRUE(window_->start_button().IsEnabled());
  Screenshot(window_->m_hWnd, "found");
}

TEST_F(MainWndTest, StartSharesToTheConnectedDeviceAndTheFloatingButtonStopsOnBothSides) {
  ASSERT_NO_FATAL_FAILURE(StartReceiver({"--name", kName}));
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
  ASSERT_NO_FATAL_FAILURE(StartShareByClick());
  ASSERT_NO_FATAL_FAILURE(WaitForSharing());

  // The item of the device that connected carries the marker; the window makes way for the
  // floating stop button.
  EXPECT_EQ(ItemText(kGuid), std::wstring(L"客厅电视") + kSharingMarker);
  EXPECT_FALSE(IsWindowVisible(window_->m_hWnd));
  EXPECT_TRUE(IsWindowVisible(window_->floating_window().m_hWnd));
  EXPECT_EQ(window_->start_button().GetText(), L"结束投屏");
  EXPECT_FALSE(window_->add_button().IsEnabled());
  Screenshot(window_->floating_window().m_hWnd, "floating-stop");
  ShowWindow(window_->m_hWnd, SW_SHOWNOACTIVATE);
  Screenshot(window_->m_hWnd, "sharing");
  ShowWindow(window_->m_hWnd, SW_HIDE);

  const size_t log_before_stop = receiver_->ReadLog().size();
  ASSERT_NO_FATAL_FAILURE(ClickFloatingStop());
  ASSERT_TRUE(
      PumpUntil([&] { return !window_->sharing() && IsWindowVisible(window_->m_hWnd); }, 15s));
  // The receiver was told and ended its session.
  EXPECT_TRUE(receiver_->WaitForRecord("in", "ScreenSharedEndRQ", 10s, log_before_stop));
  EXPECT_TRUE(receiver_->WaitForRecord("session", "ended", 10s, log_before_stop));
  // The window is back as it was.
  ASSERT_TRUE(PumpUntil([&] { return ItemText(kGuid) == L"客厅电视"; }, 10s)) << ItemText(kGuid);
  EXPECT_FALSE(IsWindowVisible(window_->floating_window().m_hWnd));
  EXPECT_EQ(window_->start_button().GetText(), L"开始投屏");
  EXPECT_TRUE(window_->start_button().IsEnabled());
  EXPECT_TRUE(window_->add_button().IsEnabled());
  EXPECT_TRUE(window_->device_list().IsEnabled());
  Screenshot(window_->m_hWnd, "stopped");
}

// Names come from the network: they are drawn as plain text in rows of their own, and none can
// pass for a device that is sharing.
TEST_F(MainWndTest, HostileDeviceNamesStayPlainTextInTheirOwnRows) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
  struct Case {
    std::string guid;
    std::string name;
    std::wstring shown;
  };
  const Case cases[] = {
      {"colour", "{c #ff0000}红{/c}", L"{c #ff0000}红{/c}"},
      {"font", "{f 60}{b}大{/b}", L"{f 60}{b}大{/b}"},
      {"marker", "客厅(正在投屏)", L"客厅"},
      {"fullwidth-marker", "书房（正在投屏）", L"书房"},
      {"blank-marker", "厨房(正\u2800在投屏)\u2800", L"厨房"},
      {"variant-marker", "卧室（正在投屛）", L"卧室"},
      {"long", "一二三四五六七八九十甲乙丙丁戊己庚", L"一二三四五六七八九十甲乙丙丁戊己..."},
      {"control", "电视\n\r\t\x01机&\u202e", L"电视机＆"},
  };
  testsupport::NetnsUdpSocket peer(*pair_, Side::kB, pair_->link(0).address_b, 0);
  ASSERT_TRUE(peer.bound());
  // Reported twice a second, so none goes stale while the test looks.
  std::atomic<bool> reporting{true};
  std::thread reporter([&] {
    while (reporting) {
      for (const Case& c : cases)
        peer.SendTo(Report(c.guid, c.name), pair_->link(0).address_a, 30001);
      std::this_thread::sleep_for(500ms);
    }
  });
  const bool listed = PumpUntil(
      [&] { return window_->device_list().GetItemCount() == static_cast<int>(std::size(cases)); },
      20s);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.guid);
    CxAncestor* item = window_->device_list().FindItem(Utf8ToWide(c.guid));
    ASSERT_NE(item, nullptr);
    // What the row shows, with the markup's own escapes taken out again.
    std::wstring drawn;
    for (wchar_t ch : item->GetText())
      if (ch != 0x2060) drawn += ch;
    EXPECT_EQ(drawn, c.shown);
    // Drawn as it reads: the markup finds no tag anywhere in the row's text.
    const std::wstring& text = item->GetText();
    for (size_t at = 0; at < text.size(); ++at)
      EXPECT_EQ(ReadMarkupTag(text, at).kind, StMarkupTag::kNone) << "a tag at " << at;
    EXPECT_EQ(item->GetText().find(L"(正在投屏)"), std::wstring::npos);
    EXPECT_EQ(item->GetRect()->Height(), 30);
  }
  EXPECT_TRUE(listed);
  Screenshot(window_->m_hWnd, "hostile-names");
  reporting = false;
  reporter.join();
}

// The green pixels of the marker's text in an area of the screen.
int GreenPixels(int x, int y, int width, int height) {
  cairo_surface_t* area = CaptureScreenArea(x, y, width, height);
  if (area == nullptr) return 0;
  cairo_surface_flush(area);
  const unsigned char* data = cairo_image_surface_get_data(area);
  const int stride = cairo_image_surface_get_stride(area);
  int green = 0;
  for (int row = 0; row < height; ++row) {
    const auto* pixels = reinterpret_cast<const uint32_t*>(data + row * stride);
    for (int column = 0; column < width; ++column) {
      const uint32_t p = pixels[column];
      if (((p >> 8) & 0xFF) > 160 && ((p >> 16) & 0xFF) < 100 && (p & 0xFF) < 100) ++green;
    }
  }
  cairo_surface_destroy(area);
  return green;
}

TEST_F(MainWndTest, ALongNameLeavesTheSharingMarkerInView) {
  ASSERT_NO_FATAL_FAILURE(StartReceiver({"--name", "一二三四五六七八九十甲乙丙丁戊己庚辛壬癸"}));
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
  ASSERT_NO_FATAL_FAILURE(StartShareByClick());
  ASSERT_NO_FATAL_FAILURE(WaitForSharing());
  ShowWindow(window_->m_hWnd, SW_SHOWNOACTIVATE);
  PumpFor(500ms);
  CxAncestor* item = window_->device_list().FindItem(Utf8ToWide(kGuid));
  ASSERT_NE(item, nullptr);
  EXPECT_NE(item->GetText().find(L"一二三四五六七八九十..."), std::wstring::npos);
  RECT window{};
  GetWindowRect(window_->m_hWnd, &window);
  const CxRect& row = *item->GetRect();
  // The marker is drawn, in green, inside the visible part of the row.
  EXPECT_GT(GreenPixels(window.left + row.left, window.top + row.top, row.Width(), row.Height()),
            20);
  Screenshot(window_->m_hWnd, "sharing-long-name");
  ShowWindow(window_->m_hWnd, SW_HIDE);
}

// Pixels of an area that the green flash tints (green well above red and blue).
int GreenTintedPixels(int x, int y, int width, int height) {
  cairo_surface_t* area = CaptureScreenArea(x, y, width, height);
  if (area == nullptr) return 0;
  cairo_surface_flush(area);
  const unsigned char* data = cairo_image_surface_get_data(area);
  const int stride = cairo_image_surface_get_stride(area);
  int tinted = 0;
  for (int row = 0; row < height; ++row) {
    const auto* pixels = reinterpret_cast<const uint32_t*>(data + row * stride);
    for (int column = 0; column < width; ++column) {
      const int r = (pixels[column] >> 16) & 0xFF;
      const int g = (pixels[column] >> 8) & 0xFF;
      const int b = pixels[column] & 0xFF;
      if (g > r + 30 && g > b + 30) ++tinted;
    }
  }
  cairo_surface_destroy(area);
  return tinted;
}

double PostedTaskDelayMs(HWND window);

// A new device's row flashes green on screen as before, while the window goes on answering.
TEST_F(MainWndTest, AReportedDeviceFlashesGreenWithoutHoldingTheWindow) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
  testsupport::NetnsUdpSocket peer(*pair_, Side::kB, pair_->link(0).address_b, 0);
  ASSERT_TRUE(peer.bound());
  peer.SendTo(Report("flash-1", "闪烁"), pair_->link(0).address_a, 30001);
  ASSERT_TRUE(PumpUntil([&] { return !ItemText("flash-1").empty(); }, 10s));
  // The flash lasts about 0.2 s: the window answers meanwhile, and the row shows green.
  const double delay = PostedTaskDelayMs(window_->m_hWnd);
  CxAncestor* item = window_->device_list().FindItem(L"flash-1");
  ASSERT_NE(item, nullptr);
  RECT window{};
  GetWindowRect(window_->m_hWnd, &window);
  // The row as laid out; a row just added is laid out by the next paint.
  auto tinted = [&] {
    const CxRect& row = *item->GetRect();
    return GreenTintedPixels(window.left + row.left, window.top + row.top, row.Width(),
                             row.Height());
  };
  int most_tinted = 0;
  const auto until = std::chrono::steady_clock::now() + 300ms;
  while (std::chrono::steady_clock::now() < until) {
    most_tinted = std::max(most_tinted, tinted());
    PumpFor(5ms);
  }
  EXPECT_LT(delay, 50.0);
  const CxRect& row = *item->GetRect();
  EXPECT_EQ(row.Height(), 30);
  EXPECT_GT(most_tinted, row.Width() * row.Height() / 2);
  // And it ends as before: no tint left.
  PumpFor(300ms);
  EXPECT_EQ(tinted(), 0);
}

// The process's resident memory in kB.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    long value = 0;
    if (key == "VmRSS:" && status >> value) return value;
    status.ignore(256, '\n');
  }
  return 0;
}

// How long a task posted to the window waits before it runs, in milliseconds (5 s and more:
// it did not run at all).
double PostedTaskDelayMs(HWND window) {
  const auto posted = std::chrono::steady_clock::now();
  auto ran = std::make_shared<std::chrono::steady_clock::time_point>();
  if (!PostWindowTask(window, [ran] { *ran = std::chrono::steady_clock::now(); })) return 1e9;
  if (!PumpUntil([&] { return *ran != std::chrono::steady_clock::time_point(); }, 5s)) return 5000;
  return std::chrono::duration<double, std::milli>(*ran - posted).count();
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(fraction * (values.size() - 1))];
}

// 20 s of reports with ever-changing names from another host: the window keeps answering at
// once, memory stays bounded during and after, and a share started right after connects.
TEST_F(MainWndTest, AReportFloodNeitherFreezesTheWindowNorHoldsUpTheNextShare) {
  constexpr int kFloodDevices = 40;
  constexpr int kReportsPerSecond = 20000;
  constexpr auto kFlood = 20s;
  ASSERT_NO_FATAL_FAILURE(StartReceiver({"--name", kName}));
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
  ASSERT_TRUE(PumpUntil([&] { return ItemText(kGuid) == L"客厅电视"; }, 20s));
  PumpFor(500ms);
  const long rss_before = ResidentKb();

  testsupport::NetnsUdpSocket flooder(*pair_, Side::kB, pair_->link(0).address_b, 0);
  ASSERT_TRUE(flooder.bound());
  std::atomic<bool> flooding{true};
  std::atomic<long> sent{0};
  std::thread flood([&] {
    const auto step = std::chrono::milliseconds(10);
    auto next = std::chrono::steady_clock::now();
    for (long n = 0; flooding; next += step) {
      for (int i = 0; i < kReportsPerSecond / 100; ++i, ++n) {
        flooder.SendTo(
            Report("flood-" + std::to_string(n % kFloodDevices), "洪水 " + std::to_string(n)),
            pair_->link(0).address_a, 30001);
      }
      sent = n;
      std::this_thread::sleep_until(next);
    }
  });
  std::vector<double> delays;
  long rss_peak = rss_before;
  const auto flood_end = std::chrono::steady_clock::now() + kFlood;
  while (std::chrono::steady_clock::now() < flood_end) {
    delays.push_back(PostedTaskDelayMs(window_->m_hWnd));
    rss_peak = std::max(rss_peak, ResidentKb());
    PumpFor(100ms);
  }
  flooding = false;
  flood.join();
  const double median = Percentile(delays, 0.5);
  const double worst = Percentile(delays, 1.0);
  std::printf(
      "flood: %ld reports in %lld s; posted-task delay median %.1f ms, p95 %.1f ms, "
      "max %.1f ms; RSS %ld kB before, %ld kB peak\n",
      sent.load(), static_cast<long long>(kFlood.count()), median, Percentile(delays, 0.95), worst,
      rss_before, rss_peak);
  EXPECT_GT(window_->device_list().GetItemCount(), 1);
  EXPECT_LT(median, 50.0);
  EXPECT_LT(worst, 1000.0);
  EXPECT_LT(rss_peak - rss_before, 64 * 1024);

  // Right after: the window answers, and a share to the receiver connects.
  EXPECT_LT(PostedTaskDelayMs(window_->m_hWnd), 200.0);
  ASSERT_NO_FATAL_FAILURE(ClickDeviceRow(kGuid));
  const long rss_after = ResidentKb();
  std::printf("after the flood: RSS %ld kB\n", rss_after);
  EXPECT_LT(rss_after - rss_before, 64 * 1024);
  ASSERT_NO_FATAL_FAILURE(StartShareByClick());
  ASSERT_NO_FATAL_FAILURE(WaitForSharing());
}

// Two hosts flood the list with made-up devices: one the same 300 every second, one new ones at
// 10,000 a second. A receiver started once the device table is full is listed within a few
// seconds and keeps its row while the flood goes on; once it ends, a click on the row shares.
TEST_F(MainWndTest, AReceiverStartedDuringAFloodGetsAndKeepsItsRow) {
  constexpr int kSteadyDevices = 300;
  constexpr int kFreshPerTick = 100;  // every 10 ms
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
  const testsupport::NetnsLink& link = pair_->link(0);
  std::string error;
  for (const char* host : {"10.231.1.3/24", "10.231.1.4/24"})
    ASSERT_TRUE(pair_->AddAddress(Side::kB, link.ifname_b, host, &error)) << error;
  testsupport::NetnsUdpSocket steady(*pair_, Side::kB, "10.231.1.3", 0);
  testsupport::NetnsUdpSocket fresh(*pair_, Side::kB, "10.231.1.4", 0);
  ASSERT_TRUE(steady.bound() && fresh.bound());
  std::atomic<bool> flooding{true};
  std::thread flood([&] {
    auto next = std::chrono::steady_clock::now();
    for (long tick = 0, n = 0; flooding; ++tick, next += 10ms) {
      for (int i = 0; tick % 100 == 0 && i < kSteadyDevices; ++i)
        steady.SendTo(Report("steady-" + std::to_string(i), "洪水"), link.address_a, 30001);
      for (int i = 0; i < kFreshPerTick; ++i, ++n)
        fresh.SendTo(Report("fresh-" + std::to_string(n), "洪水"), link.address_a, 30001);
      std::this_thread::sleep_until(next);
    }
  });
  const bool full = PumpUntil([&] { return window_->engine.GetDeviceCount(true) >= 256; }, 20s);
  bool listed = false;
  int missing = 0;
  if (full) {
    StartReceiver({"--name", kName});
    listed = PumpUntil([&] { return !ItemText(kGuid).empty(); }, 15s);
    for (auto until = std::chrono::steady_clock::now() + 20s;
         listed && std::chrono::steady_clock::now() < until; PumpFor(100ms))
      missing += ItemText(kGuid).empty();
  }
  flooding = false;
  flood.join();
  ASSERT_TRUE(full) << "the flood never filled the device table";
  ASSERT_TRUE(listed) << "the receiver was not listed during the flood";
  EXPECT_EQ(missing, 0) << "times out of 200 the receiver's row was gone";

  // The flood's rows go with the sweep; the receiver's stays, and a click on it shares.
  ASSERT_TRUE(PumpUntil([&] { return window_->device_list().GetItemCount() == 1; }, 20s));
  ASSERT_NO_FATAL_FAILURE(ClickDeviceRow(kGuid));
  ASSERT_NO_FATAL_FAILURE(StartShareByClick());
  ASSERT_NO_FATAL_FAILURE(WaitForSharing());
}

TEST_F(MainWndTest, ReceiverEndingTheShareShowsItsMessageAndResetsTheWindow) {
  ASSERT_NO_FATAL_FAILURE(
      StartReceiver({"--name", kName, "--end-after-ms", "4000", "--end-reason", "2"}));
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
  ASSERT_NO_FATAL_FAILURE(StartShareByClick());
  ASSERT_NO_FATAL_FAILURE(WaitForSharing());
  BoxCloser closer(window_.get(), kTakenOver, "receiver-ended");
  ASSERT_TRUE(PumpUntil([&] { return closer.script.finished() && !window_->sharing(); }, 60s));
  EXPECT_FALSE(closer.script.timed_out());
  EXPECT_TRUE(Shown(kTakenOver));
  EXPECT_TRUE(IsWindowVisible(window_->m_hWnd));
  EXPECT_FALSE(IsWindowVisible(window_->floating_window().m_hWnd));
  EXPECT_EQ(ItemText(kGuid), L"客厅电视");
  EXPECT_EQ(window_->start_button().GetText(), L"开始投屏");
}

// A cut link shows the notice and retries every 2 s; the link back brings the share back
// and the notice goes; the user's stop then ends the receiver's session.
TEST_F(MainWndTest, CutLinkReconnectsWhenItComesBack) {
  ASSERT_NO_FATAL_FAILURE(StartReceiver({"--name", kName}));
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
  ASSERT_NO_FATAL_FAILURE(StartShareByClick());
  ASSERT_NO_FATAL_FAILURE(WaitForSharing());

  ASSERT_NO_FATAL_FAILURE(SetLink("down"));
  ASSERT_TRUE(PumpUntil([&] { return window_->IsReconnecting(); }, 30s)) << "no reconnection";
  EXPECT_TRUE(Shown(kReconnecting));
  Screenshot(window_->messages().GetHwnd(), "reconnecting");
  ASSERT_TRUE(PumpUntil([&] { return window_->engine.retries >= 2; }, 20s));
  const int sessions_before = receiver_->ReadStatus().sessions;
  const int frames_before = receiver_->ReadStatus().frames;
  ASSERT_NO_FATAL_FAILURE(SetLink("up"));

  ASSERT_TRUE(PumpUntil(
      [&] { return !window_->IsReconnecting() && window_->messages().GetHwnd() == nullptr; }, 40s))
      << "the share did not come back";
  EXPECT_TRUE(window_->sharing());
  EXPECT_LT(window_->engine.retries, MainWnd::kReconnectAttempts + 1);
  EXPECT_FALSE(Shown(kGivenUp));
  ASSERT_TRUE(PumpUntil(
      [&] {
        const sharetest::ReceiverProcess::Status now = receiver_->ReadStatus();
        return now.sessions > sessions_before || now.frames > frames_before + 3;
      },
      30s))
      << "the picture did not come back";

  PumpFor(2s);
  const size_t log_before_stop = receiver_->ReadLog().size();
  ASSERT_NO_FATAL_FAILURE(ClickFloatingStop());
  EXPECT_TRUE(PumpUntil([&] { return !window_->sharing(); }, 15s));
  EXPECT_TRUE(receiver_->WaitForRecord("session", "ended", 10s, log_before_stop));
}

// A receiver that never comes back: 16 attempts 2 s apart, then the share is ended and the
// give-up message shown; no attempt follows it.
TEST_F(MainWndTest, ReceiverThatNeverReturnsIsGivenUpAfterSixteenAttempts) {
  ASSERT_NO_FATAL_FAILURE(StartReceiver({"--name", kName}));
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
  ASSERT_NO_FATAL_FAILURE(StartShareByClick());
  ASSERT_NO_FATAL_FAILURE(WaitForSharing());

  ASSERT_NO_FATAL_FAILURE(SetLink("down"));
  ASSERT_TRUE(PumpUntil([&] { return window_->IsReconnecting(); }, 30s)) << "no reconnection";
  BoxCloser closer(window_.get(), kGivenUp, "given-up");
  ASSERT_TRUE(PumpUntil([&] { return closer.script.finished(); }, 90s)) << "never given up";
  EXPECT_FALSE(closer.script.timed_out());
  EXPECT_TRUE(Shown(kGivenUp));
  EXPECT_EQ(window_->engine.retries, MainWnd::kReconnectAttempts);
  PumpFor(5s);
  EXPECT_EQ(window_->engine.retries, MainWnd::kReconnectAttempts);
  EXPECT_FALSE(window_->IsReconnecting());
  EXPECT_FALSE(window_->sharing());
  EXPECT_TRUE(IsWindowVisible(window_->m_hWnd));
  EXPECT_FALSE(IsWindowVisible(window_->floating_window().m_hWnd));
  EXPECT_EQ(window_->start_button().GetText(), L"开始投屏");
  EXPECT_TRUE(window_->add_button().IsEnabled());
  Screenshot(window_->m_hWnd, "after-give-up");
}

// The list, the searching picture and the delete button in the manual device's row are the
// window's own members, held by pages and rows that delete their children when destroyed: the
// window's end must leave none of them to that deletion (freeing a member crashes the loop's
// next deletion pass).
TEST_F(MainWndTest, ClosingTheWindowLeavesItsOwnControlsToItsObject) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
  window_->engine.AddManualDevice(pair_->link(0).address_b);
  ASSERT_TRUE(PumpUntil([&] { return window_->delete_button().GetParent() != nullptr; }, 10s))
      << "the manual device's row has no delete button";
  const std::pair<const char*, CxAncestorHooks*> members[] = {
      {"device list", &window_->device_list()},
      {"searching picture", window_->page(0).GetChild(0)},
      {"delete button", &window_->delete_button()},
  };
  ASSERT_TRUE(DestroyWindow(window_->m_hWnd));
  for (const auto& [what, member] : members) {
    ASSERT_NE(member, nullptr) << what;
    EXPECT_EQ(std::count(g_delayedControls.begin(), g_delayedControls.end(), member), 0) << what;
  }
}

}  // namespace
}  // namespace mainwndtest
