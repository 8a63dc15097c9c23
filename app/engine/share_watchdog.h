#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "app/engine/engine_clock.h"
#include "app/engine/sent_message_list.h"

// The watchdog of one share request: every 200 ms until ICE is up it resends the oldest
// unacknowledged message once the device has been silent for two whole seconds (three resends,
// then the message is dropped), and gives the request up after sixteen.
class ShareWatchdog {
 public:
  static constexpr std::chrono::milliseconds kTick{200};
  // Whole seconds of silence that must be exceeded before resending and before giving up.
  static constexpr int kResendAfterSeconds = 1;
  static constexpr int kGiveUpAfterSeconds = 15;

  // What the watchdog reads and does; called on the watchdog thread. None of them may wait for
  // the UI thread: the UI thread joins the watchdog.
  struct Hooks {
    std::function<bool()> session_open;  // the current GUID and SID are both set
    std::function<bool()> ice_up;        // ICE connected or completed
    std::function<EngineClock::TimePoint()> last_received;
    std::function<void(const std::string& text)> resend;  // to the current device, unchecked
    std::function<void()> give_up;  // a first request heard nothing: end it (reason 7)
  };

  enum class Pass { kGoOn, kEnd };

  // clock and sent must outlive the watchdog. retry: the request is a reconnection attempt,
  // which ends silently instead of giving up.
  ShareWatchdog(const EngineClock& clock, SentMessageList& sent, Hooks hooks, bool retry);
  ShareWatchdog(const ShareWatchdog&) = delete;
  ShareWatchdog& operator=(const ShareWatchdog&) = delete;
  // Stops and joins the thread.
  ~ShareWatchdog();

  // UI thread, once: starts the thread.
  void Start();
  // Any thread but the watchdog's own: ends the thread at once (no further pass) and joins it.
  void Stop();

  // One pass of the loop after its sleep. Watchdog thread; public so tests can step it.
  Pass RunPass();

 private:
  void Loop();

  const EngineClock& clock_;
  SentMessageList& sent_;
  const Hooks hooks_;
  const bool retry_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;  // guarded by mutex_
  std::thread thread_;
};
