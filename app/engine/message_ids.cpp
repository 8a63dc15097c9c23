/*
 * Builds message and session ids from clock readings that are forced to grow under a mutex, so
 * concurrent callers of one source get different numbers.
 */
#include "app/engine/message_ids.h"

#include <chrono>

MessageIdSource::MessageIdSource(const EngineClock& clock) : clock_(clock) {}

uint64_t MessageIdSource::NextTicks() {
  using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
  int64_t now = std::chrono::duration_cast<Ticks>(clock_.Now().time_since_epoch()).count();
  uint64_t ticks = now > 0 ? static_cast<uint64_t>(now) : 0;
  std::lock_guard<std::mutex> lock(mutex_);
  // With last_ at 100, a reading of 90 or 100 gives 101, and 250 gives 250.
  last_ = ticks > last_ ? ticks : last_ + 1;
  return last_;
}

std::string MessageIdSource::NewMsgId() { return std::to_string(NextTicks()); }

std::string MessageIdSource::NewSid(const std::string& guid) {
  return guid + std::to_string(NextTicks());
}

MessageIdSource& ProcessMessageIds() {
  static MessageIdSource source(SystemEngineClock());
  return source;
}
