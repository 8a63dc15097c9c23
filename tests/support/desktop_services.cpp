#include "tests/support/desktop_services.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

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

bool g_redirect_refused = false;

int NoteRefusal(Display*, XErrorEvent* error) {
  if (error->error_code == BadAccess) g_redirect_refused = true;
  return 0;
}

// A window manager holds the root's substructure redirection, so asking for it is refused.
// (A property left by a manager that has exited would say nothing.)
bool RootRedirectionHeld(Display* display) {
  g_redirect_refused = false;
  XErrorHandler previous = XSetErrorHandler(&NoteRefusal);
  XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask);
  XSync(display, False);
  const bool refused = g_redirect_refused;
  if (!refused) {
    XSelectInput(display, DefaultRootWindow(display), NoEventMask);
    XSync(display, False);
  }
  XSetErrorHandler(previous);
  return refused;
}

// The manager's selection of the screen: a manager starting while it has an owner quits.
bool ManagerSelectionOwned(Display* display) {
  const std::string name = "WM_S" + std::to_string(DefaultScreen(display));
  return XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False)) != None;
}

bool WindowManagerRuns(Display* display) {
  return RootRedirectionHeld(display) && ManagerSelectionOwned(display);
}

// The server lets go of an ended manager's hold only once it has seen its connection close,
// which can be well after the process is gone; an ending openbox gives up the redirection
// first and its selection only then. A manager started meanwhile finds the old one there and
// quits, and a test would take the old one's hold for the new one running.
bool NoWindowManagerRuns(Display* display) {
  return !RootRedirectionHeld(display) && !ManagerSelectionOwned(display);
}

// The client window the manager lists under `title`, 0 when none.
Window FindClient(Display* display, const std::string& title) {
  const Atom list = XInternAtom(display, "_NET_CLIENT_LIST", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  Window found = 0;
  if (XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 1024, False, XA_WINDOW,
                         &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    const auto* windows = reinterpret_cast<const Window*>(data);
    for (unsigned long i = 0; i < count && found == 0; ++i) {
      char* name = nullptr;
      if (XFetchName(display, windows[i], &name) && name != nullptr) {
        if (title == name) found = windows[i];
        XFree(name);
      }
    }
  }
  if (data != nullptr) XFree(data);
  return found;
}

// openbox holds the root before it has finished starting, and a window mapped in between can
// stay unmanaged: it is ready once a probe window of our own is mapped and listed.
bool ManagesAProbe(Display* display) {
  static const char kProbe[] = "window-manager-probe";
  const Window probe =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 16, 16, 0, 0, 0);
  XStoreName(display, probe, kProbe);
  XMapWindow(display, probe);
  XSync(display, False);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  bool listed = false;
  while (!listed && std::chrono::steady_clock::now() < deadline) {
    listed = FindClient(display, kProbe) == probe;
    if (!listed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  XDestroyWindow(display, probe);
  XSync(display, False);
  return listed;
}

bool TrayRuns(Display* display) {
  const Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
  return XGetSelectionOwner(display, selection) != None;
}

bool CompositorRuns(Display* display) {
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
  return XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False)) != None;
}

bool NoCompositorRuns(Display* display) { return !CompositorRuns(display); }

}  // namespace

DesktopProcess::~DesktopProcess() { Stop(); }

void DesktopProcess::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // openbox now and then takes the signal and still sleeps on: it is killed after a while.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
}

bool DesktopProcess::running() const {
  if (pid_ <= 0) return false;
  int status = 0;
  return waitpid(pid_, &status, WNOHANG) == 0;
}

bool DesktopProcess::Start(const char* const* argv) {
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // A test that dies (a time-out kills it) must not leave its window manager to the next.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    execvp(argv[0], const_cast<char* const*>(argv));
    _exit(127);
  }
  pid_ = pid;
  return true;
}

WindowManager::WindowManager() {
  static const char* const argv[] = {"openbox", "--sm-disable", nullptr};
  WaitFor(&NoWindowManagerRuns);
  if (Start(argv) && WaitFor(&WindowManagerRuns)) WaitFor(&ManagesAProbe);
}

WindowManager::~WindowManager() {
  Stop();
  WaitFor(&NoWindowManagerRuns);
}

TrayHost::TrayHost() {
  static const char* const argv[] = {
      "trayer", "--edge",       "top",   "--align",  "left", "--widthtype",   "pixel", "--width",
      "120",    "--heighttype", "pixel", "--height", "24",   "--SetDockType", "false", nullptr};
  if (Start(argv)) WaitFor(&TrayRuns);
}

CompositingManager::CompositingManager() {
  static const char* const argv[] = {"xcompmgr", "-n", nullptr};
  if (Start(argv)) WaitFor(&CompositorRuns);
}

CompositingManager::~CompositingManager() {
  Stop();
  WaitFor(&NoCompositorRuns);
}

bool WindowManagerLists(const std::string& title) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  const bool listed = FindClient(display, title) != 0;
  XCloseDisplay(display);
  return listed;
}

bool AskWindowManager(const std::string& title, const char* message, long d0, long d1, long d2) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  const Window client = FindClient(display, title);
  if (client != 0) {
    XEvent ev;
    std::memset(&ev, 0, sizeof(ev));
    ev.xclient.type = ClientMessage;
    ev.xclient.window = client;
    ev.xclient.message_type = XInternAtom(display, message, False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = d0;
    ev.xclient.data.l[1] = d1;
    ev.xclient.data.l[2] = d2;
    ev.xclient.data.l[3] = 2;  // the request comes from a pager
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XSync(display, False);
  }
  XCloseDisplay(display);
  return client != 0;
}

long InternAtomForTest(const char* name) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 0;
  const long atom = static_cast<long>(XInternAtom(display, name, False));
  XCloseDisplay(display);
  return atom;
}

namespace {

// Our top-level titled `title` among the descendants of `window` (a window manager puts clients
// inside frames).
Window FindByTitle(Display* display, Window window, const std::string& title, int depth) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name != nullptr) {
    const bool same = title == name;
    XFree(name);
    if (same) return window;
  }
  if (depth == 0) return 0;
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && found == 0; ++i) {
      found = FindByTitle(display, children[i], title, depth - 1);
    }
    if (children != nullptr) XFree(children);
  }
  return found;
}

}  // namespace

bool SendClientMessageToWindow(const std::string& title, const char* type, long d0, long d1,
                               long d2) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  const Window target = FindByTitle(display, DefaultRootWindow(display), title, 3);
  if (target != 0) {
    XEvent ev;
    std::memset(&ev, 0, sizeof(ev));
    ev.xclient.type = ClientMessage;
    ev.xclient.window = target;
    ev.xclient.message_type = XInternAtom(display, type, False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = d0;
    ev.xclient.data.l[1] = d1;
    ev.xclient.data.l[2] = d2;
    XSendEvent(display, target, False, NoEventMask, &ev);
    XSync(display, False);
  }
  XCloseDisplay(display);
  return target != 0;
}

unsigned long PrimarySelectionOwner() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 0;
  const Window owner = XGetSelectionOwner(display, XA_PRIMARY);
  XCloseDisplay(display);
  return owner;
}
