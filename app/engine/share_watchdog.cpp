/*
 * Runs a thread that wakes at each tick, measures how long the device has been silent, and resends
 * or gives up accordingly. Loop does the sleeping and stopping, RunPass makes one decision, and
 * the hooks supply the session state and carry out the actions.
 */
#include "app/engine/share_watchdog.h"

#include <optional>

ShareWatchdog::ShareWatchdog(const EngineClock& clock, SentMessageList& sent, Hooks hooks,
                             bool retry)
    : clock_(clock), sent_(sent), hooks_(std::move(hooks)), retry_(retry) {}

ShareWatchdog::~ShareWatchdog() { Stop(); }

void ShareWatchdog::Start() {
  // A second Start while the thread runs does nothing. Stop leaves stop_ set, so a thread started
  // afterwards would end at its first wait.
  if (thread_.joinable()) return;
  thread_ = std::thread([this] { Loop(); });
}

void ShareWatchdog::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so the change can't fall between the waiter's check of stop_ and its
    // sleep, which would lose the wake-up.
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

ShareWatchdog::Pass ShareWatchdog::RunPass() {
  if (hooks_.ice_up()) return Pass::kEnd;
  auto silence = clock_.Now() - hooks_.last_received();
  // Whole seconds, fraction dropped, as the device's resend timing expects.
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(silence).count();
  // At 15.9 s the count is 15 and the request goes on; at 16.0 s it ends. Likewise 1.9 s resends
  // nothing and 2.0 s does.
  if (seconds > kGiveUpAfterSeconds) {
    if (!retry_) hooks_.give_up();
    return Pass::kEnd;
  }
  if (seconds > kResendAfterSeconds) {
    if (std::optional<std::string> text = sent_.TakeResend()) hooks_.resend(*text);
  }
  return Pass::kGoOn;
}

void ShareWatchdog::Loop() {
  while (hooks_.session_open()) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (wake_.wait_for(lock, kTick, [this] { return stop_; })) return;
    }
    // A session ended during the sleep must not be given up or resent into.
    if (!hooks_.session_open() || RunPass() == Pass::kEnd) return;
  }
}
