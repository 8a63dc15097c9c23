#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "app/shell/ui_base.h"
#include "platform/win/win.h"
#include "tests/support/xtest_input.h"
#include "uilib/base/dpi.h"

// A plain program window to own boxes and the splash: 600 x 400 at (400, 300), shown.
class ShellWindowTest : public ::testing::Test {
 protected:
  static constexpr RECT kOwnerRect{400, 300, 1000, 700};

  void SetUp() override {
    ASSERT_TRUE(test_input::Available());
    SetScreenDpiForTesting(96);
    owner_.SetBkColor(Gdiplus::Color(255, 0, 16, 49));
    ASSERT_NE(owner_.Create(nullptr, kOwnerRect, L"owner", WS_POPUP | WS_VISIBLE, 0), nullptr);
    PumpFor(std::chrono::milliseconds(200));
  }
  void TearDown() override {
    if (owner_.m_hWnd != nullptr) DestroyWindow(owner_.m_hWnd);
    PumpFor(std::chrono::milliseconds(100));
  }

  UiBase owner_;
};

// Steps run one after another from a 40 ms thread timer, so they also run inside a modal
// box's loop: each step is called again until it answers true. When the whole script takes
// over `limit`, `rescue` runs once (to end a box the steps could not end) and timed_out is set.
class TimerScript {
 public:
  using Step = std::function<bool()>;

  TimerScript(std::vector<Step> steps, std::function<void()> rescue,
              std::chrono::milliseconds limit = std::chrono::seconds(15))
      : steps_(std::move(steps)),
        rescue_(std::move(rescue)),
        deadline_(std::chrono::steady_clock::now() + limit) {
    current_ = this;
    timer_ = SetTimer(nullptr, 0, 40, &TimerScript::Tick);
  }
  ~TimerScript() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  bool finished() const { return next_ >= steps_.size(); }
  bool timed_out() const { return timed_out_; }

 private:
  static void Tick(HWND, UINT, UINT_PTR, DWORD) {
    TimerScript* self = current_;
    if (self == nullptr || self->running_) return;
    self->running_ = true;
    if (!self->finished() && self->steps_[self->next_]()) ++self->next_;
    if (!self->finished() && !self->timed_out_ &&
        std::chrono::steady_clock::now() > self->deadline_) {
      self->timed_out_ = true;
      if (self->rescue_) self->rescue_();
    }
    self->running_ = false;
  }

  static inline TimerScript* current_ = nullptr;
  std::vector<Step> steps_;
  std::function<void()> rescue_;
  std::chrono::steady_clock::time_point deadline_;
  size_t next_ = 0;
  bool running_ = false;
  bool timed_out_ = false;
  UINT_PTR timer_ = 0;
};

// A step that waits about ms (counted in script ticks).
inline TimerScript::Step WaitStep(int ms) {
  auto left = std::make_shared<int>(ms / 40 + 1);
  return [left] { return --*left <= 0; };
}
