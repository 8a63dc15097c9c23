/*
 * Keeps one process-wide handle behind a mutex. Both are function-local statics built on first
 * use, so callers do not depend on static initialization order.
 */
#include "app/engine/last_capturer.h"

#include <mutex>

namespace {

std::mutex& LastCapturerLock() {
  static std::mutex lock;
  return lock;
}

// The reference is unguarded: hold LastCapturerLock while using it.
SessionCapturer::Hold& LastCapturerSlot() {
  static SessionCapturer::Hold slot;
  return slot;
}

}  // namespace

SessionCapturer::Hold LastScreenCapturer() {
  std::lock_guard<std::mutex> guard(LastCapturerLock());
  return LastCapturerSlot();
}

void SetLastScreenCapturer(SessionCapturer::Hold capturer) {
  std::lock_guard<std::mutex> guard(LastCapturerLock());
  LastCapturerSlot() = std::move(capturer);
}
