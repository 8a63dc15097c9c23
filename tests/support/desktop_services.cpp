#include "tests/support/desktop_services.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

extern char** environ;

namespace {

// Polls `ready` on a connection of its own for a few seconds.
bool WaitFor(const std::function<bool(Display*)>& ready) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool done = false;
  while (!done && std::chrono::steady_clock::now() < deadline) {
    done = ready(display);
    if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  XCloseDisplay(display);
  return done;
}

bool WindowManagerRuns(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const bool found =
      XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &after, &data) == Success &&
      count == 1;
  if (data != nullptr) XFree(data);
  return found;
}

bool TrayRuns(Display* display) {
  const Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
  return XGetSelectionOwner(display, selection) != None;
}

}  // namespace

DesktopProcess::~DesktopProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

bool DesktopProcess::running() const {
  if (pid_ <= 0) return false;
  int status = 0;
  return waitpid(pid_, &status, WNOHANG) == 0;
}

bool DesktopProcess::Start(const char* const* argv) {
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
    return false;
  }
  pid_ = pid;
  return true;
}

WindowManager::WindowManager() {
  static const char* const argv[] = {"openbox", "--sm-disable", nullptr};
  if (Start(argv)) WaitFor(&WindowManagerRuns);
}

TrayHost::TrayHost() {
  static const char* const argv[] = {
      "trayer", "--edge",       "top",   "--align",  "left", "--widthtype",   "pixel", "--width",
      "120",    "--heighttype", "pixel", "--height", "24",   "--SetDockType", "false", nullptr};
  if (Start(argv)) WaitFor(&TrayRuns);
}
