#include "platform/shell/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

InstanceLock::InstanceLock(const std::string& path)
    : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
  if (fd_.get() < 0) return;
  if (flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) {
    result_ = Result::kAcquired;
  } else if (errno == EWOULDBLOCK) {
    result_ = Result::kHeldElsewhere;
  }
}
