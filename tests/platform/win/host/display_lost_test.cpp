#include "platform/win/display_lost.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/win/win.h"

namespace {

// Xvfb on a display number it picks; its number once it takes connections, -1 when it did not
// start.
pid_t StartServer(std::string* display) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t server = fork();
  if (server == 0) {
    close(ready[0]);
    const std::string fd = std::to_string(ready[1]);
    execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "320x240x24",
          "-nolisten", "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ready[1]);
  std::string number;
  char c = 0;
  while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
  close(ready[0]);
  *display = ":" + number;
  return number.empty() ? -1 : server;
}

// A process with a window on its own server, which then goes away: the handler runs and the
// process ends with 0, where the toolkit alone would end it with 1 and run nothing.
TEST(DisplayLostTest, HandlerRunsAndTheProcessEndsCleanlyWhenTheServerGoes) {
  if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  std::string display;
  const pid_t server = StartServer(&display);
  ASSERT_GT(server, 0);
  int told[2];
  ASSERT_EQ(pipe(told), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(told[0]);
    setenv("DISPLAY", display.c_str(), 1);
    WNDCLASSEXW wc;
    wc.lpfnWndProc = &DefWindowProc;
    wc.lpszClassName = L"DisplayLostTest";
    if (RegisterClassExW(&wc) == 0) _exit(2);
    HWND window = CreateWindowExW(0, L"DisplayLostTest", L"lost", WS_POPUP | WS_VISIBLE, 0, 0, 100,
                                  100, nullptr, nullptr, nullptr, nullptr);
    if (window == nullptr) _exit(3);
    SetDisplayLostHandler(
        [&] {
          const char byte = 'x';
          ssize_t written = write(told[1], &byte, 1);
          (void)written;
        },
        std::chrono::seconds(3));
    // The server is told to go once this process serves its display.
    kill(server, SIGTERM);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
    _exit(4);
  }
  close(told[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  waitpid(server, nullptr, 0);
  char byte = 0;
  EXPECT_EQ(read(told[0], &byte, 1), 1) << "the handler did not run";
  close(told[0]);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
