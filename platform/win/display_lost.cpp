#include "platform/win/display_lost.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

std::mutex g_mutex;
std::function<void()> g_handler;              // guarded by g_mutex
std::chrono::milliseconds g_bound{0};         // guarded by g_mutex
XIOErrorHandler g_toolkit_handler = nullptr;  // guarded by g_mutex
std::atomic<bool> g_lost{false};

int OnDisplayLost(Display* display) {
  std::function<void()> handler;
  std::chrono::milliseconds bound;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    handler = g_handler;
    bound = g_bound;
  }
  if (!handler) return g_toolkit_handler != nullptr ? g_toolkit_handler(display) : 0;
  // Another thread met the loss first and ends the process: this one waits for that.
  if (g_lost.exchange(true)) {
    for (;;) pause();
  }
  // Apart from this thread, which Xlib holds, and bounded: the ending may wait on threads that
  // wait on this one.
  std::mutex done_mutex;
  std::condition_variable done_changed;
  bool done = false;
  std::thread([&] {
    handler();
    std::lock_guard<std::mutex> lock(done_mutex);
    done = true;
    done_changed.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(done_mutex);
  done_changed.wait_for(lock, bound, [&] { return done; });
  _exit(0);
}

}  // namespace

void SetDisplayLostHandler(std::function<void()> handler, std::chrono::milliseconds bound) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_handler = std::move(handler);
  g_bound = bound;
  XIOErrorHandler previous = XSetIOErrorHandler(&OnDisplayLost);
  if (previous != &OnDisplayLost) g_toolkit_handler = previous;
}
