#pragma once

// Thread timers: window-less timers that call a TIMERPROC and window timers that post
// WM_TIMER to their window. A timer belongs to the thread that set it and only marks
// itself due; the loop hands out WM_TIMER once no posted message is waiting.

#include <map>
#include <memory>
#include <utility>

#include "platform/win/win_types.h"

typedef struct _GMainContext GMainContext;

// Calling thread. hwnd null: a window-less timer; answers a new id, or `id` itself when it
// names a window-less timer of this thread (which is then reset). With a window (which must
// belong to the calling thread) the timer is keyed by (hwnd, id) and replaces an earlier
// one. `elapse` is clamped to [USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM]. 0 on failure.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);

// Calling thread: stops the timer; a WM_TIMER of it not yet taken is dropped. FALSE when the
// calling thread has no such timer.
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// The timers of one thread; owned by its MessageQueue, used on that thread only.
class TimerSet {
 public:
  TimerSet();
  ~TimerSet();
  TimerSet(const TimerSet&) = delete;
  TimerSet& operator=(const TimerSet&) = delete;

  UINT_PTR Set(GMainContext* context, HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
  bool Kill(HWND hwnd, UINT_PTR id);
  void KillWindowTimers(HWND hwnd);
  void KillAll();
  // A due timer matching the filter as WM_TIMER (lParam = its proc); remove clears the due mark.
  bool TakeDue(MSG* msg, HWND filter, UINT first, UINT last, bool remove);
  // Whether (hwnd, id) is a live timer with `proc`, so that a WM_TIMER may call it.
  bool IsLive(HWND hwnd, UINT_PTR id, TIMERPROC proc) const;

 private:
  struct Timer;
  using Key = std::pair<HWND, UINT_PTR>;
  static int OnTimeout(void* data);

  std::map<Key, std::unique_ptr<Timer>> timers_;
  UINT_PTR next_id_ = 1;
};
