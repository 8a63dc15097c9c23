#include "app/engine/seen_message_ids.h"

bool SeenMessageIds::Record(const std::string& msgid) {
  if (msgid.empty()) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  if (seen_.size() >= kMaxRemembered) seen_.clear();
  return seen_.insert(msgid).second;
}

void SeenMessageIds::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  seen_.clear();
}
