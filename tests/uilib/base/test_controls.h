/*
 * Gives tests controls and windows that record what the library calls on them, in counters and
 * lists that tests read directly. Optional callbacks run inside a timer message or a destructor,
 * so a test can act at that very moment or learn that an object was deleted. The records die with
 * their object, so whatever must outlast it has to be saved by the callback.
 */
#pragma once

#include <functional>
#include <vector>

#include "uilib/base/ancestor_hooks.h"
#include "uilib/base/bus_registry.h"
#include "uilib/base/modal_state.h"
#include "uilib/base/wnd_set_hooks.h"

namespace uitest {

// A control as the foundation sees it: records what the foundation calls on it.
class TestControl : public CxAncestorHooks {
 public:
  explicit TestControl(HWND window = nullptr, CxModalState* core = nullptr)
      : window_(window), core_(core) {}
  // The bus forgets this owner before the callback runs. The fields are still intact then, so the
  // callback may read them.
  ~TestControl() override {
    BusDropOwner(this);
    if (onDelete) onDelete(this);
  }

  int OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, int*) override {
    if (msg == WM_TIMER) {
      // The three lists grow together, so one index describes one message, and onTimer runs last
      // so that it finds the current message already recorded.
      timerIds.push_back(wParam);
      timerIntervals.push_back(lParam);
      timerTicks.push_back(GetTickCount());
      if (onTimer) onTimer();
    }
    return 1;
  }
  int OnDestroy(WPARAM, LPARAM, int*) override {
    ++destroyCalls;
    return 0;
  }
  void SetOwnerWindow(HWND window, CxWndCore*) override {
    window_ = window;
    ++ownerResets;
  }
  HWND GetOwnerHwnd() override { return window_; }
  void Detach() override {
    ++detachCalls;
    BusDropOwner(this);
  }
  CxModalState* GetModalState() override { return core_; }

  std::vector<WPARAM> timerIds;
  std::vector<LPARAM> timerIntervals;
  std::vector<DWORD> timerTicks;
  std::function<void()> onTimer;
  std::function<void(TestControl*)> onDelete;
  int destroyCalls = 0;
  int detachCalls = 0;
  int ownerResets = 0;

 private:
  HWND window_;
  CxModalState* core_;
};

// A control of another kind, for handlers that expect TestControl.
class OtherControl : public TestControl {
 public:
  using TestControl::TestControl;
};

// A window object as deferred deletion sees it.
class TestWindow : public CxWndSetHooks {
 public:
  ~TestWindow() override {
    if (onDelete) onDelete(this);
  }
  bool IsDialog() override { return false; }
  LRESULT Close() override {
    ++closeCalls;
    return 0;
  }

  int closeCalls = 0;
  std::function<void(TestWindow*)> onDelete;
};

}  // namespace uitest
