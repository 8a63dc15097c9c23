#pragma once

// Test fixtures over the real message core: a loop on the calling thread with a watchdog,
// message windows driven by std::function, and a second thread running its own loop.

#include "platform/win/win.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace wintest {

using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// Posts WM_QUIT to a thread that is still looping after `limit`, so a broken test fails
// instead of hanging.
class Watchdog {
 public:
  Watchdog(DWORD thread_id, std::chrono::milliseconds limit)
      : thread_([this, thread_id, limit] {
          std::unique_lock lock(mutex_);
          if (!signal_.wait_for(lock, limit, [this] { return stop_; })) {
            fired_ = true;
            PostThreadMessage(thread_id, WM_QUIT, 0, 0);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    signal_.notify_all();
    thread_.join();
  }
  bool fired() {
    std::lock_guard lock(mutex_);
    return fired_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable signal_;
  bool stop_ = false;
  bool fired_ = false;
  std::thread thread_;
};

// Runs the calling thread's loop until done() holds; false when the watchdog (10 s) or a
// WM_QUIT ended it first. A 10 ms timer without proc makes the loop recheck done().
inline bool PumpUntil(const std::function<bool()>& done,
                      const std::function<void(const MSG&)>& on_message = {}) {
  Watchdog watchdog(GetCurrentThreadId(), std::chrono::seconds(10));
  UINT_PTR tick = SetTimer(nullptr, 0, 10, nullptr);
  MSG msg;
  bool ok = true;
  while (!done()) {
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      ok = false;
      break;
    }
    if (on_message) {
      on_message(msg);
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  KillTimer(nullptr, tick);
  return ok;
}

// A message window on the calling thread whose procedure is a std::function.
class TestWindow {
 public:
  explicit TestWindow(Handler handler) : handler_(std::move(handler)) {
    hwnd_ = CreateMessageWindow(&TestWindow::Proc, this);
  }
  ~TestWindow() { DestroyWindow(hwnd_); }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND hwnd() const { return hwnd_; }

  static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (self == nullptr || !self->handler_) {
      return DefWindowProc(hwnd, message, wParam, lParam);
    }
    return self->handler_(hwnd, message, wParam, lParam);
  }

 private:
  Handler handler_;
  HWND hwnd_ = nullptr;
};

// A thread with a message window that runs GetMessage until WM_QUIT. After its loop has
// ended the thread stays alive until the object is destroyed.
class LoopThread {
 public:
  explicit LoopThread(Handler handler) : handler_(std::move(handler)) {
    std::promise<void> ready;
    auto started = ready.get_future();
    thread_ = std::thread([this, &ready] {
      TestWindow window(handler_);
      hwnd_ = window.hwnd();
      thread_id_ = GetCurrentThreadId();
      ready.set_value();
      MSG msg;
      while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      loop_ended_.set_value();
      release_.get_future().wait();
    });
    started.wait();
  }
  ~LoopThread() {
    Quit();
    release_.set_value();
    thread_.join();
  }
  LoopThread(const LoopThread&) = delete;
  LoopThread& operator=(const LoopThread&) = delete;

  HWND hwnd() const { return hwnd_; }
  DWORD thread_id() const { return thread_id_; }
  void Quit() { PostThreadMessage(thread_id_, WM_QUIT, 0, 0); }
  std::future<void> loop_ended() { return loop_ended_.get_future(); }

 private:
  Handler handler_;
  HWND hwnd_ = nullptr;
  DWORD thread_id_ = 0;
  std::promise<void> loop_ended_;
  std::promise<void> release_;
  std::thread thread_;
};

}  // namespace wintest
