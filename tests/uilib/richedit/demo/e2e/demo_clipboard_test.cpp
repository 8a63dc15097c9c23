// The demo program's clipboard shortcuts with real key chords: what Ctrl+C copies is there for
// another program to read, and Ctrl+V puts it back.

#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/screenshot.h"
#include "tests/support/xtest_input.h"
#include "tests/uilib/richedit/demo/demo_window.h"

extern char** environ;

namespace {

// Where the demo program opens its window.
constexpr int kDemoLeft = 40;
constexpr int kDemoTop = 40;
const std::string kDemo =
    std::string(TEST_BINARY_ROOT) + "/tests/uilib/richedit/demo/rich_edit_demo";

// A child process, killed and reaped when the test leaves it.
class Child {
 public:
  // Runs argv[0] (looked up on PATH) with its output into a pipe read by Output().
  explicit Child(std::vector<std::string> args) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    out_ = out[0];
    fcntl(out_, F_SETFL, O_NONBLOCK);
  }
  ~Child() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return pid_ > 0; }
  // Reads what has come and whether the process has ended (its status is then in Status()).
  bool Finished() {
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(out_, buffer, sizeof(buffer))) > 0) output_.append(buffer, got);
    if (!exited_) exited_ = waitpid(pid_, &status_, WNOHANG) == pid_;
    return exited_ && got == 0;
  }
  const std::string& Output() const { return output_; }
  bool Succeeded() const { return exited_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool exited_ = false;
  int status_ = 0;
  std::string output_;
};

// The clipboard's text as another program reads it; empty when it holds none.
std::string ReadClipboard() {
  Child reader({"xclip", "-o", "-selection", "clipboard"});
  if (!reader.Started() || !PumpUntil([&] { return reader.Finished(); })) return {};
  return reader.Succeeded() ? reader.Output() : std::string();
}

// Waits until the clipboard holds `text` (a chord's copy reaches the server a little later).
bool ClipboardBecomes(const std::string& text, std::string* last) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    *last = ReadClipboard();
    if (*last == text) return true;
  }
  return false;
}

bool WindowShown() {
  // The middle of its white top margin.
  cairo_surface_t* shot =
      CaptureScreenArea(kDemoLeft + RichEditDemoWindow::kWidth / 2, kDemoTop + 3, 1, 1);
  if (shot == nullptr) return false;
  cairo_surface_flush(shot);
  const uint32_t pixel = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(shot));
  cairo_surface_destroy(shot);
  return (pixel & 0xFFFFFF) == 0xFFFFFF;
}

TEST(DemoClipboardTest, CtrlCCopiesAKeySelectionForOtherProgramsAndCtrlVPastesItBack) {
  ASSERT_TRUE(test_input::Available()) << "needs an X display with XTest";
  Child demo({kDemo});
  ASSERT_TRUE(demo.Started());
  ASSERT_TRUE(PumpUntil(WindowShown));
  const std::string lastLine = "Some selected words in the last line.";
  std::string held;

  // The selection the demo opens with, made while the control was still read-only.
  ASSERT_TRUE(test_input::KeyChord({"Control_L"}, "c"));
  EXPECT_TRUE(ClipboardBecomes("selected words", &held)) << "clipboard: " << held;
  // The last line, selected from its end by keys.
  ASSERT_TRUE(test_input::KeyChord({"Control_L"}, "End"));
  ASSERT_TRUE(test_input::KeyChord({"Shift_L"}, "Home"));
  ASSERT_TRUE(test_input::KeyChord({"Control_L"}, "c"));
  EXPECT_TRUE(ClipboardBecomes(lastLine, &held)) << "clipboard: " << held;

  // Pasted at the line's end, then the longer line copied again.
  ASSERT_TRUE(test_input::Key("End"));
  ASSERT_TRUE(test_input::KeyChord({"Control_L"}, "v"));
  ASSERT_TRUE(test_input::KeyChord({"Shift_L"}, "Home"));
  ASSERT_TRUE(test_input::KeyChord({"Control_L"}, "c"));
  EXPECT_TRUE(ClipboardBecomes(lastLine + lastLine, &held)) << "clipboard: " << held;
  EXPECT_FALSE(demo.Finished());
}

}  // namespace
