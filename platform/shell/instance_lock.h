#pragma once

#include <string>

#include "platform/shell/scoped_fd.h"

// An exclusive lock on a file that the holding process keeps until it closes the lock or
// ends (the system drops it with the process, so a crash leaves no stale lock). The Linux form
// of a named mutex owned by one process. Not copied; one thread at a time.
class InstanceLock {
 public:
  enum class Result { kAcquired, kHeldElsewhere, kFailed };

  // Creates the file (mode 0600, never through a link) and tries to lock it without waiting. A
  // file there that is not this user's private regular file is removed first and made anew.
  explicit InstanceLock(const std::string& path);
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  Result result() const { return result_; }
  // True when another user's (or a non-private) file stood at the path and was replaced.
  bool replaced_foreign() const { return replaced_foreign_; }

 private:
  bool replaced_foreign_ = false;  // before fd_: set while fd_ is made
  shell::ScopedFd fd_;
  Result result_ = Result::kFailed;
};
