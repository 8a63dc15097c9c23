// The real program as a process on the test display: its start and end, its main window found
// and driven through XTest, in private runtime and data folders.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/app/shell/program/screen_client.h"
#include "tests/app/shell/program/top_level_windows.h"
#include "tests/app/shell/shell_test_folders.h"
#include "tests/support/desktop_services.h"
#include "tests/support/screenshot.h"
#include "tests/support/xtest_input.h"

namespace program_testing {

using namespace std::chrono_literals;

constexpr char kMainTitle[] = "Orvane无线投屏";
constexpr int kMainWidth = 298;
constexpr int kMainHeight = 423;

inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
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
  void Signal(int number) {
    if (pid_ > 0 && !exit_code_) kill(pid_, number);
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
  // The exit confirmation (284 x 130, centred on the main window), shown within limit.
  static bool ExitConfirmationShows(std::chrono::milliseconds limit, TopLevel* box) {
    return WaitUntil([&] { return (*box = ViewableOfSize(284, 130)).id != 0; }, limit);
  }
  // "确 定" of the exit confirmation once it shows.
  void AffirmExit(const std::string& shot) {
    TopLevel box;
    ASSERT_TRUE(ExitConfirmationShows(10s, &box)) << "the exit confirmation did not show";
    SaveScreenArtifact(0, 0, 1920, 1080, "program/" + shot);
    ASSERT_TRUE(ClickAt(ScreenPoint{box.x + 21 + 53, box.y + 68 + 18}));
    EXPECT_TRUE(WaitUntil([&] { return ViewableOfSize(284, 130).id == 0; }, 5s))
        << "the exit confirmation stayed after a click on its button";
  }
  // The close mark, then the confirmation.
  void ExitThroughConfirmation(XWindowId window) {
    ASSERT_TRUE(ClickAt(At(window, 280 + 6, 11 + 6)));
    TopLevel box;
    ASSERT_TRUE(ExitConfirmationShows(5s, &box))
        << "the close mark did not bring the exit confirmation";
    AffirmExit("exit-confirmation");
  }

  ScreenClient screen_;
  shell_testing::TempFolder runtime_;
  shell_testing::TempFolder data_;
  shell_testing::ScopedEnv runtime_env_{"XDG_RUNTIME_DIR", runtime_.path().string()};
  shell_testing::ScopedEnv data_env_{"XDG_DATA_HOME", data_.path().string()};
};

// What a command wrote (standard output and error) and its exit code.
inline std::pair<std::string, int> RunCommandLine(const std::string& command) {
  std::string text;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return {"", -1};
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;) text.append(buffer, n);
  const int status = pclose(pipe);
  return {text, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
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

}  // namespace program_testing
