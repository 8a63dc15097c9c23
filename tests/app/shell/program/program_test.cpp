// The real program as a user meets it: started as a process on the test display, raised by a
// later start and by its tray icon, and ended; a share left running at exit ends on both sides.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "tests/app/engine/share/share_harness.h"
#include "tests/app/shell/program/program_fixture.h"
#include "tests/support/netns.h"
#include "tests/support/screenshot.h"
#include "tests/support/xtest_input.h"

namespace {

using namespace program_testing;
using Side = testsupport::NetnsPair::Side;

TEST(ProgramWithoutDisplay, RunScriptAndProgramSayNoAndFail) {
  const auto [said, code] = RunCommandLine(std::string("env -u DISPLAY bash ") + RUN_SCRIPT_PATH);
  EXPECT_NE(code, 0);
  EXPECT_NE(said.find("no display"), std::string::npos) << said;

  shell_testing::TempFolder runtime;
  chmod(runtime.path().c_str(), 0700);
  shell_testing::ScopedEnv runtime_env("XDG_RUNTIME_DIR", runtime.path().string());
  Process program({PROGRAM_PATH}, {"DISPLAY"});
  EXPECT_EQ(program.WaitForExit(60s), 255);  // -1: no main window
}

TEST_F(ProgramTest, LaterStartRaisesTheFirstAndEndsWithZero) {
  Process first({PROGRAM_PATH});
  const XWindowId window = WaitForMainWindow();
  ASSERT_NE(window, XWindowId{0});
  SaveScreenArtifact(0, 0, 1920, 1080, "program/main-window");
  Minimise(window);

  Process second({PROGRAM_PATH});
  EXPECT_EQ(second.WaitForExit(60s), 0);
  EXPECT_TRUE(WaitUntil([&] { return screen_.Viewable(window); }, 10s))
      << "the later start did not raise the first";

  ExitThroughConfirmation(window);
  EXPECT_EQ(first.WaitForExit(30s), 0);
}

// The program as installed in a folder of its own: a hard link (or a copy) of the built one, so
// that the updater is looked for beside it.
std::filesystem::path InstallProgram(const std::filesystem::path& folder) {
  const std::filesystem::path program = folder / "projection-sender";
  std::error_code error;
  std::filesystem::create_hard_link(PROGRAM_PATH, program, error);
  if (error) std::filesystem::copy_file(PROGRAM_PATH, program);
  return program;
}

// A lock file open to others is replaced and an updater writable by others is not started,
// both before the log exists: their warnings are in the log all the same, and a later start,
// which ends before it has a log, says its own on standard error.
TEST_F(ProgramTest, WarningsFromBeforeTheLogAreInIt) {
  namespace fs = std::filesystem;
  shell_testing::TempFolder installed;
  const fs::path program = InstallProgram(installed.path());
  const fs::path updater = installed.path() / "OrvaneUpDate";
  shell_testing::WriteText(updater, "#!/bin/sh\nexit 0\n");
  fs::permissions(updater, fs::perms::all);
  const fs::path lock = runtime_.path() / "OrvaneTessaro" / "OrvaneTessaro_Mutex_HANDLE";
  shell_testing::WriteText(lock, "");
  chmod(lock.parent_path().c_str(), 0700);
  chmod(lock.c_str(), 0644);

  Process first({program.string()});
  ASSERT_NE(WaitForMainWindow(), XWindowId{0});
  const auto [later_said, later_code] = RunCommandLine(program.string());
  EXPECT_EQ(later_code, 0);
  const std::string refused = "updater " + updater.string() + " is writable by others; not started";
  EXPECT_NE(later_said.find(refused), std::string::npos) << later_said;
  first.Signal(SIGTERM);
  ASSERT_EQ(first.WaitForExit(30s), 0);

  const std::string log =
      shell_testing::ReadText(data_.path() / "OrvaneTessaro" / "log" / "0" / "webrtc_log_0");
  EXPECT_NE(log.find("a lock file not of this user stood at " + lock.string() + "; replaced"),
            std::string::npos)
      << log.substr(0, 3000);
  EXPECT_NE(log.find(refused), std::string::npos) << log.substr(0, 3000);
}

TEST_F(ProgramTest, TrayIconShowsTheWindowAndItsMenuExits) {
  BottomTrayHost tray;
  ASSERT_TRUE(tray.running());
  Process program({PROGRAM_PATH});
  const XWindowId window = WaitForMainWindow();
  ASSERT_NE(window, XWindowId{0});
  Minimise(window);
  // The icon is the tray's first; its left click is "打开面板".
  const ScreenPoint icon{12, 1080 - 12};
  std::this_thread::sleep_for(500ms);
  SaveScreenArtifact(0, 1080 - 40, 200, 40, "program/tray-icon");
  ASSERT_TRUE(test_input::Click(icon.x, icon.y));
  EXPECT_TRUE(WaitUntil([&] { return screen_.Viewable(window); }, 10s))
      << "the tray icon did not show the window";

  // The menu opens above the icon: "打开面板", then "退出", 36 high each.
  ASSERT_TRUE(test_input::Click(icon.x, icon.y, 3));
  std::this_thread::sleep_for(800ms);
  SaveScreenArtifact(0, 1080 - 100, 200, 100, "program/tray-menu");
  ASSERT_TRUE(test_input::MoveTo(icon.x + 50, icon.y - 20));
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(test_input::Click(icon.x + 52, icon.y - 18));
  AffirmExit("tray-exit-confirmation");
  EXPECT_EQ(program.WaitForExit(30s), 0);
}

// The program started in the pair's first namespace and sharing to the receiver from its main
// window: start is clicked once the device is listed and selected (within a few reports), and
// the device decodes video.
class ShareProgramTest : public ProgramTest {
 protected:
  void StartAndShare(const testsupport::NetnsPair& pair, const sharetest::ReceiverProcess& receiver,
                     std::unique_ptr<testsupport::ChildProcess>* program, XWindowId* window) {
    std::string error;
    *program = pair.Spawn(Side::kA, {PROGRAM_PATH}, &error);
    ASSERT_TRUE(*program) << error;
    *window = WaitForMainWindow();
    ASSERT_NE(*window, XWindowId{0});
    const ScreenPoint start = At(*window, kMainWidth / 2, 366 + 17);
    bool requested = false;
    for (int attempt = 0; attempt < 15 && !requested; ++attempt) {
      ASSERT_TRUE(test_input::Click(start.x, start.y));
      requested = receiver.WaitForRecord("in", "ScreenSharedRQ", 2s).has_value();
    }
    ASSERT_TRUE(requested) << "start never asked the device for a share";
    const sharetest::ReceiverProcess::Status status =
        receiver.WaitForStatus([](const auto& s) { return s.frames >= 3; }, 60s);
    ASSERT_GE(status.frames, 3) << "the device decoded no video";
  }
};

// The text of the program's newest log folder (each start takes the next one).
std::string NewestProgramLog(const std::filesystem::path& data) {
  std::filesystem::path newest;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(data / "OrvaneTessaro" / "log", error)) {
    if (newest.empty() || entry.path().filename().string() > newest.filename().string())
      newest = entry.path();
  }
  std::string text;
  for (const auto& entry : std::filesystem::directory_iterator(newest, error))
    text += shell_testing::ReadText(entry.path());
  return text;
}

// A share still running when the program ends: through the exit confirmation, closed from
// outside (the desktop's close, which never asks), or ended by a signal (a logout, `kill`, a
// closed terminal). Every way the device is told the share has ended and the program ends with
// 0; the confirmation and the signals end the share before the window closes, as the exit
// command does, within a bound.
TEST_F(ShareProgramTest, ShareLeftRunningAtExitEndsOnBothSides) {
  if (std::string reason = sharetest::ShareUnavailableReason(); !reason.empty())
    GTEST_SKIP() << reason;
  enum class Exit { kConfirmed, kClosedFromOutside, kSignal };
  struct Case {
    const char* what;
    Exit exit;
    int signal;
  };
  const Case cases[] = {{"confirmed exit", Exit::kConfirmed, 0},
                        {"closed from outside", Exit::kClosedFromOutside, 0},
                        {"SIGTERM", Exit::kSignal, SIGTERM},
                        {"SIGINT", Exit::kSignal, SIGINT},
                        {"SIGHUP", Exit::kSignal, SIGHUP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    std::unique_ptr<testsupport::NetnsPair> pair = testsupport::NetnsPair::Create(&error);
    ASSERT_TRUE(pair) << error;
    std::unique_ptr<sharetest::ReceiverProcess> receiver = sharetest::ReceiverProcess::Start(
        *pair, Side::kB, pair->link(0).address_b, {"--name", "会议室"}, &error);
    ASSERT_TRUE(receiver) << error;
    std::unique_ptr<testsupport::ChildProcess> program;
    XWindowId window = 0;
    ASSERT_NO_FATAL_FAILURE(StartAndShare(*pair, *receiver, &program, &window));
    if (c.exit != Exit::kSignal) {
      SaveScreenArtifact(0, 0, 1920, 1080,
                         std::string("program/sharing-before-") +
                             (c.exit == Exit::kConfirmed ? "confirm" : "close"));
    }

    int limit_ms = 30000;
    if (c.exit == Exit::kConfirmed) {
      // The window hides while sharing; a later start brings it back.
      Process later({PROGRAM_PATH});
      EXPECT_EQ(later.WaitForExit(60s), 0);
      ASSERT_TRUE(WaitUntil([&] { return screen_.Viewable(window); }, 10s));
      ExitThroughConfirmation(window);
    } else if (c.exit == Exit::kClosedFromOutside) {
      screen_.AskToClose(window);
    } else {
      kill(program->pid(), c.signal);
      // The capturer's stop and the end request are bounded (3 s each).
      limit_ms = 10000;
    }
    EXPECT_TRUE(receiver->WaitForRecord("in", "ScreenSharedEndRQ", 20s))
        << "the device was not told the share ended";
    int wait_status = 0;
    ASSERT_TRUE(program->Wait(limit_ms, &wait_status)) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(wait_status));
    EXPECT_EQ(WEXITSTATUS(wait_status), 0);
    if (c.exit != Exit::kClosedFromOutside) {
      // Ended by the exit command's own stop, not left to the loop's end.
      EXPECT_EQ(NewestProgramLog(data_.path()).find("a share still runs at exit"),
                std::string::npos);
    }
  }
}

// The secrets of a share as the receiver's own GStreamer debug output names them: both ICE
// passwords and the keys DTLS hands to SRTP.
std::set<std::string> ShareSecrets(const std::string& receiver_debug) {
  static const std::regex secret(R"((?:ufrag:\S+ pwd:|received key: )([A-Za-z0-9+/=]{16,}))");
  std::set<std::string> secrets;
  for (std::sregex_iterator it(receiver_debug.begin(), receiver_debug.end(), secret), end;
       it != end; ++it)
    secrets.insert((*it)[1].str());
  return secrets;
}

// GStreamer and GLib asked to print everything (as a user might, to see why a share fails):
// no ICE password and no media key of the share reaches the program's log.
TEST_F(ShareProgramTest, ShareAtFullDebugLeavesNoCredentialInTheLog) {
  if (std::string reason = sharetest::ShareUnavailableReason(); !reason.empty())
    GTEST_SKIP() << reason;
  shell_testing::TempFolder debug;
  const std::filesystem::path receiver_debug = debug.path() / "receiver-gst.log";
  std::string error;
  std::unique_ptr<testsupport::NetnsPair> pair = testsupport::NetnsPair::Create(&error);
  ASSERT_TRUE(pair) << error;
  std::unique_ptr<sharetest::ReceiverProcess> receiver;
  {
    shell_testing::ScopedEnv categories("GST_DEBUG", "webrtcnice:5,dtlsenc:4,dtlsdec:4");
    shell_testing::ScopedEnv file("GST_DEBUG_FILE", receiver_debug.string());
    receiver = sharetest::ReceiverProcess::Start(*pair, Side::kB, pair->link(0).address_b,
                                                 {"--name", "会议室"}, &error);
  }
  ASSERT_TRUE(receiver) << error;
  shell_testing::ScopedEnv glib_debug("G_MESSAGES_DEBUG", "all");
  shell_testing::ScopedEnv gst_debug("GST_DEBUG", "*:6");
  std::unique_ptr<testsupport::ChildProcess> program;
  XWindowId window = 0;
  ASSERT_NO_FATAL_FAILURE(StartAndShare(*pair, *receiver, &program, &window));
  kill(program->pid(), SIGTERM);
  ASSERT_TRUE(program->Wait(30000)) << "the program did not end";

  const std::set<std::string> secrets = ShareSecrets(shell_testing::ReadText(receiver_debug));
  ASSERT_GE(secrets.size(), 3u) << "both passwords and a key";
  const std::string log = NewestProgramLog(data_.path());
  EXPECT_NE(log.find("Setting local ICE credentials"), std::string::npos)
      << "the program's log has GStreamer's debug lines";
  for (const std::string& secret : secrets) {
    const size_t at = log.find(secret);
    EXPECT_EQ(at, std::string::npos)
        << secret << " in: " << log.substr(at > 200 ? at - 200 : 0, 400);
  }
}

}  // namespace
