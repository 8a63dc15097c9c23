#pragma once

// A window manager (openbox), a tray host (trayer, an XEmbed notification area) and a
// compositing manager (xcompmgr) on the test display, for the tests that need moves, maximise,
// activation, a notification area or a composited screen. Each is started on $DISPLAY by its
// constructor, waited for until it runs, and ended (its own process only) by the destructor.

#include <sys/types.h>

#include <string>

class DesktopProcess {
 public:
  ~DesktopProcess();
  DesktopProcess(const DesktopProcess&) = delete;
  DesktopProcess& operator=(const DesktopProcess&) = delete;

  // Whether it started and is still running.
  bool running() const;

 protected:
  DesktopProcess() = default;
  // Starts `argv[0]` from PATH; false when it cannot be started.
  bool Start(const char* const* argv);
  // Ends the process and waits for it.
  void Stop();
  pid_t pid_ = -1;
};

// openbox with a default configuration, started once no other manager holds the display; ready
// once it holds the root window's redirection (or after a few seconds).
class WindowManager : public DesktopProcess {
 public:
  WindowManager();
  // Returns once the display is free of it.
  ~WindowManager();
};

// trayer; ready once the tray selection (_NET_SYSTEM_TRAY_S0) has an owner.
class TrayHost : public DesktopProcess {
 public:
  TrayHost();
};

// xcompmgr, a compositing manager; ready once the screen's compositing selection
// (_NET_WM_CM_S0) has an owner.
class CompositingManager : public DesktopProcess {
 public:
  CompositingManager();
  // Returns once the selection has no owner.
  ~CompositingManager();
};

// Whether the running window manager lists (manages) our client window titled `title`.
bool WindowManagerLists(const std::string& title);

// Asks the running window manager, as a pager would, to act on our client window titled
// `title` (_NET_WM_STATE, _NET_CLOSE_WINDOW, ...) with data d0..d2. False when no client of
// that title is listed or there is no display.
bool AskWindowManager(const std::string& title, const char* message, long d0, long d1, long d2);

// The X atom of `name` (0 without a display), for AskWindowManager's data.
long InternAtomForTest(const char* name);

// Sends an X ClientMessage of `type` with data d0..d2 straight to our top-level window titled
// `title` (found among the root's children, no window manager needed), as any other client on
// the display could. False when there is no such window or no display.
bool SendClientMessageToWindow(const std::string& title, const char* type, long d0, long d1,
                               long d2);

// The X window owning the PRIMARY selection; 0 when none or without a display.
unsigned long PrimarySelectionOwner();
