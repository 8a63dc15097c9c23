/*
 * Runs the main window and the engine on the test's thread inside a network namespace, and drives
 * them with synthetic mouse clicks. Waiting is done by pumping this thread's messages until a
 * condition holds or a deadline passes, since a plain sleep would stall the window as well. Tests
 * call StartProgram before any helper that touches the window, and StartReceiver before
 * WaitForSharing, which reads the receiver's status. A fatal assertion in a helper returns from
 * that helper alone, so callers have to check for it.
 */
#include "tests/app/shell/share/main_wnd_fixture.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include "app/base/language_table.h"
#include "tests/support/screenshot.h"
#include "tests/support/xtest_input.h"
#include "uilib/base/dpi.h"
#include "uilib/base/text_convert.h"
#include "uilib/controls/list_item.h"

namespace mainwndtest {

using namespace std::chrono_literals;

void MainWndTest::SetUp() {
  std::string reason = sharetest::ShareUnavailableReason();
  // Skipping leaves SetUp here, yet TearDown still runs, which is why it copes with members that
  // were never set.
  if (!reason.empty()) GTEST_SKIP() << reason;
  ASSERT_TRUE(test_input::Available());
  // The fixed pixel offsets used for clicking, as in StartButtonCentre, count on an unscaled
  // layout.
  SetScreenDpiForTesting(96);
  g_LanguageTable.Load("#532", "assistant");
  // The display connection is made here, outside the namespaces.
  ASSERT_GT(GetSystemMetrics(SM_CXFULLSCREEN), 0);
  std::string error;
  pair_ = testsupport::NetnsPair::Create(&error);
  ASSERT_TRUE(pair_) << error;
  // The engine's sockets, threads and the peer connection belong to the namespace of the
  // thread that makes them: this one, until TearDown brings it back.
  original_namespace_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(original_namespace_, 0);
  ASSERT_TRUE(pair_->EnterOnThisThread(Side::kA));
}

void MainWndTest::TearDown() {
  // The engine is closed while the window still exists, and the pumping lets messages from that
  // shutdown be handled before the window is destroyed.
  if (conductor_ != nullptr) {
    conductor_->Close();
    PumpFor(300ms);
  }
  if (window_ != nullptr && window_->m_hWnd != nullptr) DestroyWindow(window_->m_hWnd);
  PumpFor(100ms);
  // The conductor was given raw pointers to the manager and the window, so its reference is
  // dropped before either of them is freed.
  conductor_ = nullptr;
  manager_.reset();
  window_.reset();
  // The window's final message asked the loop to end; the next test's loop must not see it.
  MSG quit;
  while (PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  // Taking it ended the thread's loop, which refuses other threads' sends from then on: a loop
  // entered again serves them again, as the next test's engine reports its devices through them.
  RunModalLoop([] { return true; });
  receiver_.reset();
  // Still -1 if SetUp stopped before opening it. The thread goes back to its first namespace
  // before the pair is released.
  if (original_namespace_ >= 0) {
    EXPECT_EQ(setns(original_namespace_, CLONE_NEWNET), 0);
    close(original_namespace_);
  }
  pair_.reset();
}

void MainWndTest::StartReceiver(const std::vector<std::string>& options) {
  std::string error;
  receiver_ = sharetest::ReceiverProcess::Start(*pair_, Side::kB, pair_->link(0).address_b, options,
                                                &error);
  ASSERT_TRUE(receiver_) << error;
}

void MainWndTest::StartProgram() {
  // The manager and the window come first because the conductor's constructor takes both. The
  // factory is initialised once the window has been created.
  manager_ = std::make_unique<GroupTalkManager>();
  window_ = std::make_unique<RecordingMainWnd>();
  window_->SetShareCapture(&capture_);
  conductor_ = new rtc::RefCountedObject<Conductor>(manager_.get(), window_.get());
  ASSERT_NE(window_->CreateMainWindow(), nullptr);
  ASSERT_TRUE(conductor_->InitializePeerConnectionFactory());
}

void MainWndTest::WaitForMainWindow() {
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window_->m_hWnd); }, 15s));
  // The splash may already be destroyed, so its handle is tested before its visibility.
  EXPECT_FALSE(::IsWindow(window_->splash_window()) && IsWindowVisible(window_->splash_window()));
}

void MainWndTest::StartShareByClick() {
  ASSERT_TRUE(PumpUntil(
      [&] {
        return window_->device_list().GetSelectedItem() != nullptr &&
               window_->start_button().IsEnabled();
      },
      20s))
      << "the receiver was not listed and selected";
  const POINT start = StartButtonCentre();
  ASSERT_TRUE(test_input::Click(start.x, start.y));
  // The request may already have turned into a running share when the condition is checked, so
  // either state proves the click arrived.
  ASSERT_TRUE(PumpUntil([&] { return window_->requested() || window_->sharing(); }, 10s))
      << "the click did not ask for a share";
}

void MainWndTest::ClickDeviceRow(const std::string& guid) {
  CxAncestor* item = window_->device_list().FindItem(Utf8ToWide(guid));
  ASSERT_NE(item, nullptr);
  RECT window{};
  GetWindowRect(window_->m_hWnd, &window);
  // The row's rectangle is relative to the window, so the window's screen origin is added: with
  // the window at 100 and a row from 20 to 320, the click lands at x = 270.
  const CxRect& row = *item->GetRect();
  ASSERT_TRUE(test_input::Click(window.left + (row.left + row.right) / 2,
                                window.top + (row.top + row.bottom) / 2));
  ASSERT_TRUE(PumpUntil([&] { return window_->device_list().GetSelectedItem() == item; }, 5s));
}

void MainWndTest::WaitForSharing() {
  ASSERT_TRUE(PumpUntil([&] { return window_->sharing(); }, 40s)) << "the share did not connect";
  // `sharing()` speaks only for this side; the frame count shows that video got through to the
  // receiver.
  ASSERT_TRUE(PumpUntil([&] { return receiver_->ReadStatus().frames >= 3; }, 30s))
      << "the receiver decoded no video";
}

void MainWndTest::SetLink(const char* state) {
  std::string output;
  // The namespace is named explicitly, so the command does not depend on the one this thread is
  // in.
  ASSERT_EQ(testsupport::RunCommand(
                {"ip", "-n", pair_->name(Side::kA), "link", "set", pair_->link(0).ifname_a, state},
                &output),
            0)
      << output;
}

void MainWndTest::ClickFloatingStop() {
  HWND floating = window_->floating_window().m_hWnd;
  ASSERT_TRUE(IsWindowVisible(floating));
  RECT rect{};
  GetWindowRect(floating, &rect);
  ASSERT_TRUE(test_input::Click((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
}

bool MainWndTest::Shown(const std::wstring& text) {
  // Compares whole texts, so a fragment of a message does not match.
  for (const std::wstring& shown : window_->shown)
    if (shown == text) return true;
  return false;
}

void MainWndTest::Screenshot(HWND window, const std::string& name) {
  // Gives pending paints time to reach the screen before the capture.
  PumpFor(300ms);
  EXPECT_FALSE(SaveWindowArtifact(window, "main-wnd/" + name).empty()) << name;
}

std::wstring MainWndTest::ItemText(const std::string& guid) {
  CxAncestor* item = window_->device_list().FindItem(Utf8ToWide(guid));
  // A missing row and a row without text look the same to the caller; the tests wait on this to
  // learn that a device is listed.
  return item != nullptr ? item->GetText() : L"";
}

POINT MainWndTest::StartButtonCentre() {
  RECT rect{};
  // 17 is half the button's height: with the window's top at 50, y is 50 + 366 + 17 = 433.
  GetWindowRect(window_->m_hWnd, &rect);
  // 115 x 34, centred, 366 from the top.
  return POINT{rect.left + MainWnd::kWidth / 2, rect.top + 366 + 17};
}

}  // namespace mainwndtest
