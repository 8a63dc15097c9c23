// The main window over the real engine, with the simulated receiver in a namespace of its own:
// searching, finding, starting and stopping a share, the receiver's end, and reconnection.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "app/shell/device_item_text.h"
#include "tests/app/shell/share/main_wnd_fixture.h"
#include "tests/app/shell/windows/shell_window_fixture.h"
#include "tests/support/netns_udp_socket.h"
#include "tests/support/screenshot.h"
#include "tests/support/xtest_input.h"
#include "uilib/base/process_state.h"
#include "uilib/base/text_convert.h"
#include "uilib/render/markup_tag.h"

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
  BoxCloser(MainWndTest* test, RecordingMainWnd* window, std::wstring text, std::string picture)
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

TEST_F(MainWndTest, ReceiverEndingTheShareShowsItsMessageAndResetsTheWindow) {
  ASSERT_NO_FATAL_FAILURE(
      StartReceiver({"--name", kName, "--end-after-ms", "4000", "--end-reason", "2"}));
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
  ASSERT_NO_FATAL_FAILURE(StartShareByClick());
  ASSERT_NO_FATAL_FAILURE(WaitForSharing());
  BoxCloser closer(this, window_.get(), kTakenOver, "receiver-ended");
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
  BoxCloser closer(this, window_.get(), kGivenUp, "given-up");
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
