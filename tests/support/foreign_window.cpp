#include "tests/support/foreign_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

struct ForeignClient::State {
  Display* display = nullptr;
  Atom delete_window = None;
  std::vector<unsigned long> windows;
  std::vector<unsigned long> asked;
};

ForeignClient::ForeignClient() : state_(std::make_unique<State>()) {
  state_->display = XOpenDisplay(nullptr);
  if (state_->display != nullptr) {
    state_->delete_window = XInternAtom(state_->display, "WM_DELETE_WINDOW", False);
  }
}

ForeignClient::~ForeignClient() {
  if (state_->display == nullptr) return;
  for (unsigned long window : state_->windows) XDestroyWindow(state_->display, window);
  XCloseDisplay(state_->display);
}

bool ForeignClient::ok() const { return state_->display != nullptr; }

unsigned long ForeignClient::Make(const char* window_class, const char* title) {
  Display* display = state_->display;
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 20, 20, 0, 0, 0);
  std::string name = "foreign", klass = window_class;
  XClassHint hint{name.data(), klass.data()};
  XSetClassHint(display, window, &hint);
  if (*title != '\0') XStoreName(display, window, title);
  XSetWMProtocols(display, window, &state_->delete_window, 1);
  XMapWindow(display, window);
  XSync(display, False);
  state_->windows.push_back(window);
  return window;
}

const std::vector<unsigned long>& ForeignClient::Asked() {
  Display* display = state_->display;
  while (XPending(display) > 0) {
    XEvent event{};
    XNextEvent(display, &event);
    if (event.type == ClientMessage &&
        static_cast<Atom>(event.xclient.data.l[0]) == state_->delete_window) {
      state_->asked.push_back(event.xclient.window);
    }
  }
  return state_->asked;
}
