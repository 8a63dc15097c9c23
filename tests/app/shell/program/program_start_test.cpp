// The program started again and again on an X server of its own that nothing else uses: no
// window manager, and a server that resets whenever its last client leaves (as `xvfb-run`
// starts one). Every start must reach its splash and end cleanly on SIGTERM. The test itself
// is no client of the server (a client of its own would keep it from resetting): it reads the
// screen from the server's frame-buffer file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/shell/program/program_fixture.h"
#include "tests/app/shell/shell_test_folders.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kStarts = 50;
constexpr int kScreenWidth = 1280, kScreenHeight = 800;
constexpr int kSplashWidth = 300, kSplashHeight = 180;

uint32_t BigEndianWord(const unsigned char* bytes) {
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
         bytes[3];
}

// Xvfb with a black root, its screen in an XWD file; reset when its last client leaves.
class ResettingServer {
 public:
  explicit ResettingServer(const fs::path& folder) : folder_(folder) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      const std::string fd = std::to_string(ready[1]);
      const std::string size = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0",
            (size + "x24").c_str(), "-nolisten", "tcp", "-br", "-fbdir", folder.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    // The server writes its display number once it takes connections.
    std::string number;
    char c = 0;
    while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~ResettingServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

  // Whether anything is drawn in the screen's centre area of this size (the root is black).
  bool DrawnInCentre(int width, int height) const {
    std::ifstream file(folder_ / "Xvfb_screen0", std::ios::binary);
    std::vector<unsigned char> header(100);
    if (!file.read(reinterpret_cast<char*>(header.data()), header.size())) return false;
    const uint32_t header_size = BigEndianWord(&header[0]);
    const uint32_t bits_per_pixel = BigEndianWord(&header[11 * 4]);
    const uint32_t bytes_per_line = BigEndianWord(&header[12 * 4]);
    const uint32_t colours = BigEndianWord(&header[19 * 4]);
    if (bits_per_pixel != 32) return false;
    const std::streamoff pixels = header_size + colours * 12;
    const int left = (kScreenWidth - width) / 2, top = (kScreenHeight - height) / 2;
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int y = top; y < top + height; y += 4) {
      file.seekg(pixels + std::streamoff(y) * bytes_per_line + left * 4);
      if (!file.read(reinterpret_cast<char*>(row.data()), width * 4)) return false;
      for (uint32_t pixel : row)
        if ((pixel & 0xFFFFFF) != 0) return true;
    }
    return false;
  }

 private:
  fs::path folder_;
  pid_t pid_ = -1;
  std::string display_;
};

TEST(ProgramStartTest, StartsEveryTimeOnAServerThatResetsWithoutAWindowManager) {
  if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  shell_testing::TempFolder screen_folder, runtime, data;
  chmod(runtime.path().c_str(), 0700);
  ResettingServer server(screen_folder.path());
  ASSERT_FALSE(server.display().empty()) << "no X server";
  shell_testing::ScopedEnv display_env("DISPLAY", server.display());
  shell_testing::ScopedEnv runtime_env("XDG_RUNTIME_DIR", runtime.path().string());
  shell_testing::ScopedEnv data_env("XDG_DATA_HOME", data.path().string());

  int started = 0;
  for (int start = 0; start < kStarts; ++start) {
    SCOPED_TRACE(start);
    program_testing::Process program({PROGRAM_PATH});
    std::optional<int> ended;
    const bool splash = program_testing::WaitUntil(
        [&] {
          if (server.DrawnInCentre(kSplashWidth, kSplashHeight)) return true;
          ended = program.WaitForExit(0ms);
          return ended.has_value();
        },
        30s);
    ASSERT_TRUE(splash) << "neither a splash nor an end";
    if (ended) {
      ADD_FAILURE() << "the program ended with " << *ended << " before its splash";
      continue;
    }
    program.Signal(SIGTERM);
    const std::optional<int> code = program.WaitForExit(30s);
    EXPECT_EQ(code, 0);
    if (code == 0) ++started;
    // The server resets once the program has left; the next start meets a fresh screen.
    ASSERT_TRUE(program_testing::WaitUntil(
        [&] { return !server.DrawnInCentre(kSplashWidth, kSplashHeight); }, 10s));
  }
  EXPECT_EQ(started, kStarts);
}

// The X server gone while the program runs: it ends at once, without its normal exit, and the
// line that says why is in its log all the same.
TEST(ProgramStartTest, ALostDisplayStillLeavesItsLastLineInTheLog) {
  if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  shell_testing::TempFolder screen_folder, runtime, data;
  chmod(runtime.path().c_str(), 0700);
  auto server = std::make_unique<ResettingServer>(screen_folder.path());
  ASSERT_FALSE(server->display().empty()) << "no X server";
  shell_testing::ScopedEnv display_env("DISPLAY", server->display());
  shell_testing::ScopedEnv runtime_env("XDG_RUNTIME_DIR", runtime.path().string());
  shell_testing::ScopedEnv data_env("XDG_DATA_HOME", data.path().string());

  program_testing::Process program({PROGRAM_PATH});
  ASSERT_TRUE(program_testing::WaitUntil(
      [&] { return server->DrawnInCentre(kSplashWidth, kSplashHeight); }, 30s));
  // The splash shows while the main window is made; the reaction to a lost display is set
  // right after.
  std::this_thread::sleep_for(1s);
  server.reset();
  EXPECT_EQ(program.WaitForExit(30s), 0);
  const std::string log =
      shell_testing::ReadText(data.path() / "OrvaneTessaro" / "log" / "0" / "webrtc_log_0");
  EXPECT_NE(log.find("the display is gone: the share ends\n"), std::string::npos) << log;
}

}  // namespace
