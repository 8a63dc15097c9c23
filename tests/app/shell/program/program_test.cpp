// The real program as a user meets it: started as a process on the test display, raised by a
// later start and by its tray icon, and ended; a share left running at exit ends on both sides.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/engine/share/share_harness.h"
#include "tests/app/shell/program/screen_client.h"
#include "tests/app/shell/shell_test_folders.h"
#include "tests/support/desktop_services.h"
#include "tests/support/netns.h"
#include "tests/support/screenshot.h"
#include "tests/support/xtest_input.h"

namespace {

using namespace std::chrono_literals;
using Side = testsupport::NetnsPair::Side;

constexpr char kMainTitle[] = "Orvane无线投屏";
constexpr int kMainWidth = 298;
constexpr int kMainHeight = 423;

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return done();
}

// A started program (or script) and its end.
class Process {
 public:
  explicit Process(const std::vector<std::string>& argv,
                   const std::vector<std::string>& unset = {}) {
    pid_ = fork();
    if (pid_ == 0) {
      for (const std::string& name : unset) unsetenv(name.c_str());
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
  }
  ~Process() {
    if (pid_ > 0 && !exit_code_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The exit code once it has ended within limit.
  std::optional<int> WaitForExit(std::chrono::milliseconds limit) {
    WaitUntil(
        [&] {
          int status = 0;
          if (!exit_code_ && waitpid(pid_, &status, WNOHANG) == pid_)
            exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
          return exit_code_.has_value();
        },
        limit);
    return exit_code_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> exit_code_;
};

// Each test has private runtime and data folders, so its program is the first instance.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_input::Available());
    ASSERT_TRUE(screen_.ok());
    chmod(runtime_.path().c_str(), 0700);
  }

  // Waits for the main window to be shown after the splash.
  XWindowId WaitForMainWindow() {
    XWindowId window = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
          window = screen_.Find(kMainTitle, kMainWidth, kMainHeight);
          return screen_.Viewable(window);
        },
        30s))
        << "the main window did not show";
    return window;
  }
  ScreenPoint At(XWindowId window, int x, int y) {
    const ScreenPoint origin = screen_.Origin(window);
    return ScreenPoint{origin.x + x, origin.y + y};
  }
  bool ClickAt(ScreenPoint p) { return test_input::Click(p.x, p.y); }
  // The minimise mark: the window hides.
  void Minimise(XWindowId window) {
    ASSERT_TRUE(ClickAt(At(window, 256 + 6, 11 + 5)));
    ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(window); }, 10s));
  }
  // "确 定" of the exit confirmation (284 x 130, centred on the main window), once it shows.
  void AffirmExit(XWindowId window, const std::string& shot) {
    std::this_thread::sleep_for(1500ms);
    SaveScreenArtifact(0, 0, 1920, 1080, "program/" + shot);
    ASSERT_TRUE(
        ClickAt(At(window, kMainWidth / 2 - 142 + 21 + 53, kMainHeight / 2 - 65 + 68 + 18)));
  }
  // The close mark, then the confirmation.
  void ExitThroughConfirmation(XWindowId window) {
    ASSERT_TRUE(ClickAt(At(window, 280 + 6, 11 + 6)));
    AffirmExit(window, "exit-confirmation");
  }

  ScreenClient screen_;
  shell_testing::TempFolder runtime_;
  shell_testing::TempFolder data_;
  shell_testing::ScopedEnv runtime_env_{"XDG_RUNTIME_DIR", runtime_.path().string()};
  shell_testing::ScopedEnv data_env_{"XDG_DATA_HOME", data_.path().string()};
};

// What a command wrote (standard output and error) and its exit code.
std::pair<std::string, int> RunCommandLine(const std::string& command) {
  std::string text;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return {"", -1};
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;) text.append(buffer, n);
  const int status = pclose(pipe);
  return {text, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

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

// trayer at the bottom left, so the menu opened above the icon stays on the screen.
class BottomTrayHost : public DesktopProcess {
 public:
  BottomTrayHost() {
    static const char* const argv[] = {
        "trayer", "--edge",       "bottom", "--align",  "left", "--widthtype",   "pixel", "--width",
        "120",    "--heighttype", "pixel",  "--height", "24",   "--SetDockType", "false", nullptr};
    Start(argv);
  }
};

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
  AffirmExit(window, "tray-exit-confirmation");
  EXPECT_EQ(program.WaitForExit(30s), 0);
}

// A share still running when the program ends: through the exit confirmation, or closed from
// outside (the desktop's close, which never asks). Either way the device is told the share has
// ended and the program ends with 0.
TEST_F(ProgramTest, ShareLeftRunningAtExitEndsOnBothSides) {
  if (std::string reason = sharetest::ShareUnavailableReason(); !reason.empty())
    GTEST_SKIP() << reason;
  enum class Exit { kConfirmed, kClosedFromOutside };
  const std::pair<const char*, Exit> cases[] = {{"confirmed exit", Exit::kConfirmed},
                                                {"closed from outside", Exit::kClosedFromOutside}};
  for (const auto& [what, exit] : cases) {
    SCOPED_TRACE(what);
    std::string error;
    std::unique_ptr<testsupport::NetnsPair> pair = testsupport::NetnsPair::Create(&error);
    ASSERT_TRUE(pair) << error;
    std::unique_ptr<sharetest::ReceiverProcess> receiver = sharetest::ReceiverProcess::Start(
        *pair, Side::kB, pair->link(0).address_b, {"--name", "会议室"}, &error);
    ASSERT_TRUE(receiver) << error;
    std::unique_ptr<testsupport::ChildProcess> program =
        pair->Spawn(Side::kA, {PROGRAM_PATH}, &error);
    ASSERT_TRUE(program) << error;

    const XWindowId window = WaitForMainWindow();
    ASSERT_NE(window, XWindowId{0});
    // The device is listed and selected within a few reports; start is clicked once enabled.
    const ScreenPoint start = At(window, kMainWidth / 2, 366 + 17);
    bool requested = false;
    for (int attempt = 0; attempt < 15 && !requested; ++attempt) {
      ASSERT_TRUE(test_input::Click(start.x, start.y));
      requested = receiver->WaitForRecord("in", "ScreenSharedRQ", 2s).has_value();
    }
    ASSERT_TRUE(requested) << "start never asked the device for a share";
    const sharetest::ReceiverProcess::Status status =
        receiver->WaitForStatus([](const auto& s) { return s.frames >= 3; }, 60s);
    ASSERT_GE(status.frames, 3) << "the device decoded no video";
    SaveScreenArtifact(
        0, 0, 1920, 1080,
        std::string("program/sharing-before-") + (exit == Exit::kConfirmed ? "confirm" : "close"));

    if (exit == Exit::kConfirmed) {
      // The window hides while sharing; a later start brings it back.
      Process later({PROGRAM_PATH});
      EXPECT_EQ(later.WaitForExit(60s), 0);
      ASSERT_TRUE(WaitUntil([&] { return screen_.Viewable(window); }, 10s));
      ExitThroughConfirmation(window);
    } else {
      screen_.AskToClose(window);
    }
    EXPECT_TRUE(receiver->WaitForRecord("in", "ScreenSharedEndRQ", 20s))
        << "the device was not told the share ended";
    int wait_status = 0;
    ASSERT_TRUE(program->Wait(30000, &wait_status)) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(wait_status));
    EXPECT_EQ(WEXITSTATUS(wait_status), 0);
  }
}

}  // namespace
