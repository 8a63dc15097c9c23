#pragma once

#include <functional>
#include <string>

#include "platform/win/win.h"
#include "uilib/base/delegate.h"

// The text key of a global timer task: "o:%d k:%d", owner first.
std::string FormatTimerKey(int owner, int key);

// A keyed task of the global timer: calls its callback or delegate with its own argument record
// each time more than its interval has passed. Owned by the task map once registered; used on the
// UI thread only.
class StTimerTask {
 public:
  using Callback = std::function<void(W_L_PARAM&)>;

  // Takes over the holder's delegate; copies the interval and the argument (default without
  // one); the period starts now.
  StTimerTask(StDelegateHolder& delegate, DWORD interval, const W_L_PARAM* argument);
  // The same with a callable in place of a delegate.
  StTimerTask(Callback callback, DWORD interval, const W_L_PARAM& argument);
  StTimerTask(const StTimerTask&) = delete;
  StTimerTask& operator=(const StTimerTask&) = delete;

  // Runs the task when more than its interval has passed since its last run (unsigned, so a wrap
  // of the tick count still counts). Re-entry from a nested loop inside the call returns at once.
  void Tick(DWORD now);
  // Stopped and not inside its own tick: only then may the task be deleted.
  bool IsStopped() const;
  // Milliseconds from now until the first tick that would run the task (or, once stopped, let it
  // be deleted); 0 when that is due already.
  DWORD DueIn(DWORD now) const;
  // The stopped flag alone.
  bool IsStopRequested() const { return stopped_; }
  StTimerTask& SetStopped(bool stopped);
  // Takes over every field of other (its delegate included); other keeps no ownership.
  void Assign(StTimerTask& other);

  int GetFireCount() const { return fireCount_; }
  DWORD GetInterval() const { return interval_; }
  W_L_PARAM& GetArgument() { return argument_; }

 private:
  Callback callback_;
  StDelegateHolder delegate_;
  DWORD interval_;
  DWORD lastTick_;
  W_L_PARAM argument_;
  bool stopped_ = false;
  int fireCount_ = 0;
  int fireLimit_ = -1;
  bool inTick_ = false;
};

// Copies the argument record a task holds into *out: how a task's owner reads what its task
// runs with without touching the task's own record.
void CopyTaskParam(StTimerTask& record, W_L_PARAM* out);
