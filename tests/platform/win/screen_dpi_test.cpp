#include "platform/win/screen_dpi.h"

#include <gtest/gtest.h>
// After the test library: X11's macros would break its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// An X server of this test's own: the resource database it sets would otherwise reach every
// other program on a shared display.
class PrivateServer {
 public:
  PrivateServer() {
    for (int n = 450; n < 600 && !display_; ++n) {
      const std::string name = ":" + std::to_string(n);
      if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) continue;
      pid_ = fork();
      if (pid_ == 0) {
        execl("/usr/bin/Xvfb", "Xvfb", name.c_str(), "-screen", "0", "640x480x24", "-nolisten",
              "tcp", static_cast<char*>(nullptr));
        _exit(127);
      }
      for (int tries = 0; tries < 200 && !display_; ++tries) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) break;  // the number was taken meanwhile
        display_.reset(XOpenDisplay(name.c_str()));
        if (!display_) std::this_thread::sleep_for(std::chrono::milliseconds(25));
      }
      if (display_) name_ = name;
    }
  }
  ~PrivateServer() {
    display_.reset();
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Display* display() const { return display_.get(); }
  const std::string& name() const { return name_; }

  // Sets the root window's resource database, as xrdb does; none removes it.
  void SetResources(const std::optional<std::string>& resources) {
    const Window root = DefaultRootWindow(display_.get());
    if (resources) {
      XChangeProperty(display_.get(), root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(resources->data()),
                      static_cast<int>(resources->size()));
    } else {
      XDeleteProperty(display_.get(), root, XA_RESOURCE_MANAGER);
    }
    XSync(display_.get(), False);
  }

 private:
  pid_t pid_ = -1;
  DisplayPtr display_;
  std::string name_;
};

// ReadScreenDpi in a process of its own on `display`: the toolkit opens its display once per
// process. The DPI it read, or -1 when the child failed.
int ReadScreenDpiInChild(const std::string& display) {
  const pid_t child = fork();
  if (child == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    _exit(ReadScreenDpi() & 0xFF);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(ReadScreenDpiTest, ReadsXftDpiFromTheToolkitsDisplay) {
  if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  PrivateServer server;
  ASSERT_NE(server.display(), nullptr);
  // Below 256, so each fits the child's exit code.
  const struct {
    std::optional<std::string> resources;
    int dpi;
  } cases[] = {
      {std::nullopt, 96},
      {"Xft.dpi:\t144\n", 144},
      {"Xcursor.size: 24\nXft.antialias: 1\nXft.dpi: 120.4\n", 120},
      {"Xft.dpi: 5000\n", 96},
      {"Xft.dpi: many\n", 96},
  };
  for (const auto& c : cases) {
    server.SetResources(c.resources);
    EXPECT_EQ(ReadScreenDpiInChild(server.name()), c.dpi)
        << (c.resources ? *c.resources : "(none)");
  }
  EXPECT_EQ(ReadScreenDpiInChild(":599999"), 96) << "no server answers";
}

}  // namespace
