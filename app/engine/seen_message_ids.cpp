/*
 * Remembers message ids up to a fixed bound: the set answers lookups, while the queue keeps
 * arrival order so the oldest can be evicted.
 */
#include "app/engine/seen_message_ids.h"

bool SeenMessageIds::Record(const std::string& msgid) {
  if (msgid.empty()) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  if (seen_.count(msgid)) return false;
  // Evicting before inserting caps both containers at 4096 ids; a duplicate has already returned,
  // so it evicts nothing.
  if (order_.size() >= kMaxRemembered) {
    seen_.erase(order_.front());
    order_.pop_front();
  }
  seen_.insert(msgid);
  order_.push_back(msgid);
  return true;
}

void SeenMessageIds::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  seen_.clear();
  order_.clear();
}
