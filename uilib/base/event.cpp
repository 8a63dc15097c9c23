/*
 * Builds a manual-reset event from a flag, a mutex and a condition variable kept together in one
 * State object. Close drops that object, and its absence is what the other calls test before they
 * lock.
 */
#include "uilib/base/event.h"

#include <chrono>

CxEvent::CxEvent(bool initialState)
    : initialState_(initialState), state_(std::make_unique<State>()) {
  state_->signaled = initialState_;
}

CxEvent::~CxEvent() = default;

uint32_t CxEvent::Wait(uint32_t ms) {
  if (!state_) return kSignaled;
  std::unique_lock<std::mutex> guard(state_->mutex);
  if (ms == kInfinite) {
    // The predicate ends the wait at once if the flag is already set, and resumes it after a
    // spurious wake-up.
    state_->changed.wait(guard, [this] { return state_->signaled; });
    return kSignaled;
  }
  const bool set = state_->changed.wait_for(guard, std::chrono::milliseconds(ms),
                                            [this] { return state_->signaled; });
  return set ? kSignaled : kTimeout;
}

void CxEvent::Set() {
  if (!state_) return;
  {
    std::lock_guard<std::mutex> guard(state_->mutex);
    state_->signaled = true;
  }
  state_->changed.notify_all();
}

void CxEvent::Reset() {
  if (!state_) return;
  std::lock_guard<std::mutex> guard(state_->mutex);
  state_->signaled = false;
}

void CxEvent::Close() { state_.reset(); }
