/*
 * Holds the timing rule of one repeating task: when it is due, what it calls and when it may be
 * deleted. Tick compares the given count with the last run, and DueIn predicts when that
 * comparison will next succeed. stopped_ and inTick_ work together, so a task stopped from its own
 * callback does not count as stopped until that call returns.
 */
#include "uilib/base/timer_task.h"

#include <cstdio>

std::string FormatTimerKey(int owner, int key) {
  // With 32-bit numbers of at most 11 characters each, the longest key takes 28 bytes including
  // its NUL.
  char text[48];
  std::snprintf(text, sizeof(text), "o:%d k:%d", owner, key);
  return text;
}

StTimerTask::StTimerTask(StDelegateHolder& delegate, DWORD interval, const W_L_PARAM* argument)
    : delegate_(delegate), interval_(interval), lastTick_(GetTickCount()) {
  if (argument != nullptr) argument_ = *argument;
}

StTimerTask::StTimerTask(Callback callback, DWORD interval, const W_L_PARAM& argument)
    : callback_(std::move(callback)),
      interval_(interval),
      lastTick_(GetTickCount()),
      argument_(argument) {}

void StTimerTask::Tick(DWORD now) {
  if (inTick_) return;
  inTick_ = true;
  // With interval 100 and a last run at 1000, a tick at 1100 does nothing and one at 1101 runs the
  // task.
  if (now - lastTick_ > interval_) {
    lastTick_ = now;
    // A limit of zero or less means no limit. The check comes before the call, so a limited task
    // stops one period after its last permitted run.
    if (fireLimit_ > 0 && fireCount_ >= fireLimit_) {
      stopped_ = true;
    } else if (!stopped_) {
      if (callback_) {
        ++fireCount_;
        // A copy, so that a callback that replaces this task's contents does not destroy the
        // callable it is running in.
        Callback call = callback_;
        call(argument_);
      } else if (!delegate_.IsEmpty()) {
        ++fireCount_;
        delegate_.Invoke(argument_);
      }
    }
  }
  inTick_ = false;
}

bool StTimerTask::IsStopped() const { return stopped_ && !inTick_; }

DWORD StTimerTask::DueIn(DWORD now) const {
  const DWORD elapsed = now - lastTick_;
  if (stopped_ || elapsed > interval_) return 0;
  // The extra 1 matches the strict comparison in Tick: interval 100 with 40 elapsed gives 61,
  // which brings the elapsed time to 101.
  return interval_ - elapsed + 1;
}

StTimerTask& StTimerTask::SetStopped(bool stopped) {
  stopped_ = stopped;
  return *this;
}

void StTimerTask::Assign(StTimerTask& other) {
  if (&other == this) return;
  callback_ = other.callback_;
  delegate_ = other.delegate_;
  interval_ = other.interval_;
  lastTick_ = other.lastTick_;
  argument_ = other.argument_;
  stopped_ = other.stopped_;
  fireCount_ = other.fireCount_;
  fireLimit_ = other.fireLimit_;
  // A task replaced from inside its own tick stays in its tick until that returns.
  inTick_ = inTick_ || other.inTick_;
}

void CopyTaskParam(StTimerTask& record, W_L_PARAM* out) {
  if (out != nullptr) *out = record.GetArgument();
}
