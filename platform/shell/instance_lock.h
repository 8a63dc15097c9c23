#pragma once

#include <string>

#include "platform/shell/scoped_fd.h"

// An exclusive lock on a file that the holding process keeps until it closes the lock or
// ends (the system drops it with the process, so a crash leaves no stale lock). The Linux form
// of a named mutex owned by one process. Not copied; one thread at a time.
class InstanceLock {
 public:
  enum class Result { kAcquired, kHeldElsewhere, kFailed };

  // Creates the file (mode 0600, never through a link) and tries to lock it without waiting.
  explicit InstanceLock(const std::string& path);
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  Result result() const { return result_; }

 private:
  shell::ScopedFd fd_;
  Result result_ = Result::kFailed;
};
