// The demo as a program: its screenshot flag saves the shown window as a PNG and exits.

#include <cairo.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/uilib/richedit/demo/demo_window.h"

// POSIX leaves it to the program to declare environ. RunDemo hands it to the child, which needs
// variables such as DISPLAY to open its window.
extern char** environ;

namespace {

const std::string kDemo =
    std::string(TEST_BINARY_ROOT) + "/tests/uilib/richedit/demo/rich_edit_demo";

// Runs the demo with `args`; answers its exit status, -1 when it did not exit normally.
int RunDemo(std::vector<std::string> args) {
  // The program's path goes in before any pointer is taken: inserting moves the strings, and
  // pointers from data() would no longer hold.
  args.insert(args.begin(), kDemo);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn takes the path as it stands, without searching PATH, and returns an error number
  // instead of setting errno.
  if (posix_spawn(&pid, kDemo.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  // A child ended by a signal fails WIFEXITED, so a crash gives -1 and cannot be mistaken for one
  // of the demo's exit codes.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(DemoProgramTest, ScreenshotFlagSavesTheWindowAsAPngAndExits) {
  const std::filesystem::path dir = std::filesystem::path(TEST_BINARY_ROOT) / "test-artifacts";
  std::filesystem::create_directories(dir);
  const std::filesystem::path png = dir / "rich_edit_demo_program.png";
  // A PNG left by an earlier run would let the checks below pass even if this run wrote nothing.
  std::filesystem::remove(png);
  ASSERT_EQ(RunDemo({"--screenshot", png.string()}), 0);
  cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(image), RichEditDemoWindow::kWidth);
  EXPECT_EQ(cairo_image_surface_get_height(image), RichEditDemoWindow::kHeight);
  cairo_surface_destroy(image);
}

// Exit code 2 stands for a command line the demo cannot use, be it an unknown flag or a flag
// without its value; 1 means the arguments were fine but the picture could not be written.
TEST(DemoProgramTest, RefusesUnknownArgumentsAndAnUnwritableScreenshot) {
  EXPECT_EQ(RunDemo({"--bogus"}), 2);
  EXPECT_EQ(RunDemo({"--screenshot"}), 2);
  EXPECT_EQ(RunDemo({"--screenshot", "/nonexistent-dir/shot.png"}), 1);
}

}  // namespace
