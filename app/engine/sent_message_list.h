#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

// One sent session message waiting for its "ACK".
struct PendingMessage {
  std::string msgid;
  std::string text;
  uint32_t resend_count = 0;
};

// The session's sent, unacknowledged messages, oldest first. Guarded by its own mutex, held only
// inside these calls.
class SentMessageList {
 public:
  // Resends of one message before it is given up.
  static constexpr uint32_t kMaxResends = 3;

  // Any thread. Appends a message that has just been sent.
  void Append(PendingMessage message);
  // Any thread. Removes the first message with this msgid; false when none waits for it.
  bool Acknowledge(const std::string& msgid);
  // Watchdog thread. The oldest message's text to send again, counting the resend; a message
  // already resent kMaxResends times is dropped instead and nullopt returned.
  std::optional<std::string> TakeResend();
  // Any thread. Drops every message; a session's leftovers must not be resent into the next.
  void Clear();
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::deque<PendingMessage> messages_;  // guarded by mutex_
};
