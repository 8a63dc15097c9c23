/*
 * Holds sent messages in sending order until an acknowledgement removes them or their resends run
 * out. Append adds at the back, TakeResend works only on the front, and Acknowledge may remove
 * from anywhere in between. Results leave as copies, so callers can send them without holding the
 * lock.
 */
#include "app/engine/sent_message_list.h"

#include <algorithm>

bool SentMessageList::Append(PendingMessage message) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (messages_.size() >= kMaxMessages) return false;
  messages_.push_back(std::move(message));
  return true;
}

bool SentMessageList::Acknowledge(const std::string& msgid) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = std::find_if(messages_.begin(), messages_.end(),
                            [&](const PendingMessage& m) { return m.msgid == msgid; });
  if (found == messages_.end()) return false;
  messages_.erase(found);
  return true;
}

std::optional<std::string> SentMessageList::TakeResend() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (messages_.empty()) return std::nullopt;
  PendingMessage& oldest = messages_.front();
  // With a limit of 3, three calls return the text and raise the count to 3; the fourth drops the
  // message. The next message gets its turn only on a later call.
  if (oldest.resend_count >= kMaxResends) {
    messages_.pop_front();
    return std::nullopt;
  }
  ++oldest.resend_count;
  // Returned by value, since another thread may acknowledge and erase the entry once the lock is
  // released.
  return oldest.text;
}

std::vector<PendingMessage> SentMessageList::Unrouted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<PendingMessage> unrouted;
  for (const PendingMessage& message : messages_)
    if (!message.routed) unrouted.push_back(message);
  return unrouted;
}

void SentMessageList::MarkRouted(const std::string& msgid) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (PendingMessage& message : messages_)
    if (message.msgid == msgid) message.routed = true;
}

void SentMessageList::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  messages_.clear();
}

std::size_t SentMessageList::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return messages_.size();
}
