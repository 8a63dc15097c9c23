#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// One sent session message waiting for its "ACK".
struct PendingMessage {
  std::string msgid;
  std::string text;
  uint32_t resend_count = 0;
  bool routed = true;  // false while no socket could take it; sent again when one appears
};

// The session's sent, unacknowledged messages, oldest first. Guarded by its own mutex, held only
// inside these calls.
class SentMessageList {
 public:
  // Resends of one message before it is given up.
  static constexpr uint32_t kMaxResends = 3;
  // A session keeps a few dozen messages waiting; a device that never acknowledges must not
  // make the list grow without end.
  static constexpr std::size_t kMaxMessages = 256;

  // Any thread. Appends a message that has just been sent; false when the list is full, and the
  // message (already sent once) is then not kept for resending.
  bool Append(PendingMessage message);
  // Any thread. Removes the first message with this msgid; false when none waits for it.
  bool Acknowledge(const std::string& msgid);
  // Watchdog thread. The oldest message's text to send again, counting the resend; a message
  // already resent kMaxResends times is dropped instead and nullopt returned.
  std::optional<std::string> TakeResend();
  // Any thread. Copies of the messages that found no route when they were sent.
  std::vector<PendingMessage> Unrouted() const;
  // Any thread. The message with this msgid has now gone out.
  void MarkRouted(const std::string& msgid);
  // Any thread. Drops every message; a session's leftovers must not be resent into the next.
  void Clear();
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::deque<PendingMessage> messages_;  // guarded by mutex_
};
