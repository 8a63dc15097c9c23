#include "app/engine/sent_message_list.h"

#include <algorithm>

void SentMessageList::Append(PendingMessage message) {
  std::lock_guard<std::mutex> lock(mutex_);
  messages_.push_back(std::move(message));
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
  if (oldest.resend_count >= kMaxResends) {
    messages_.pop_front();
    return std::nullopt;
  }
  ++oldest.resend_count;
  return oldest.text;
}

void SentMessageList::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  messages_.clear();
}

std::size_t SentMessageList::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return messages_.size();
}
