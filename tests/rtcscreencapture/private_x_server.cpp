/*
 * Runs an Xvfb child process and draws on its root window over one Xlib connection. The
 * constructor learns the display number through a pipe and then connects; a failure on the way
 * leaves ok() false, which callers must check first, because the drawing and pointer methods use
 * the connection unchecked. Those methods end in XSync, so the server has handled their requests
 * before a capturer on another connection looks.
 */
#include "private_x_server.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace capture_test {

PrivateXServer::PrivateXServer(int width, int height) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child gets the write end as fd 3 (dup2 clears close-on-exec).
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // -displayfd lets the server pick a free display number and write it to fd 3 once it accepts
  // clients.
  std::vector<std::string> args = {"Xvfb", "-displayfd", "3",   "-screen", "0",
                                   screen, "-nolisten",  "tcp", "-noreset"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With this copy open, the read below would never see end of file if the child died without
  // writing.
  close(fds[1]);
  if (spawned != 0) {
    pid_ = -1;
    close(fds[0]);
    return;
  }
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  close(fds[0]);
  if (number.empty()) return;
  const std::string name = ":" + number;
  setenv("DISPLAY", name.c_str(), 1);
  display_.reset(XOpenDisplay(name.c_str()));
}

PrivateXServer::~PrivateXServer() {
  // Closed while the server still runs: Xlib ends the process when it finds its connection broken.
  display_.reset();
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

void PrivateXServer::Fill(int x, int y, int width, int height, unsigned long rgb) {
  Display* display = display_.get();
  GC gc = XCreateGC(display, root(), 0, nullptr);
  XSetForeground(display, gc, rgb);
  XFillRectangle(display, root(), gc, x, y, width, height);
  XFreeGC(display, gc);
  XSync(display, False);
}

void PrivateXServer::SetSolidCursor(int size, unsigned long rgb) {
  Display* display = display_.get();
  Pixmap bits = XCreatePixmap(display, root(), size, size, 1);
  GC gc = XCreateGC(display, bits, 0, nullptr);
  XSetForeground(display, gc, 1);
  XFillRectangle(display, bits, gc, 0, 0, size, size);
  XFreeGC(display, gc);
  XColor colour{};
  // 257 spreads 8 bits over 16: 0xff becomes 0xffff, 0x80 becomes 0x8080.
  colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xff) * 257);
  colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xff) * 257);
  colour.blue = static_cast<unsigned short>((rgb & 0xff) * 257);
  colour.flags = DoRed | DoGreen | DoBlue;
  // Source and mask all set: every pixel of the cursor is the foreground colour.
  Cursor cursor = XCreatePixmapCursor(display, bits, bits, &colour, &colour, 0, 0);
  XDefineCursor(display, root(), cursor);
  // The server keeps the cursor for as long as the window uses it.
  XFreeCursor(display, cursor);
  XFreePixmap(display, bits);
  XSync(display, False);
}

void PrivateXServer::MovePointer(int x, int y) {
  XTestFakeMotionEvent(display_.get(), 0, x, y, CurrentTime);
  XSync(display_.get(), False);
}

void PrivateXServer::WarpPointer(int x, int y) {
  XWarpPointer(display_.get(), None, root(), 0, 0, 0, 0, x, y);
  XSync(display_.get(), False);
}

}  // namespace capture_test
