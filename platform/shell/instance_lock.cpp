#include "platform/shell/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

int OpenLockFile(const std::string& path, int extra_flags) {
  return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | extra_flags, 0600);
}

// Only a private regular file of this user is a lock of ours; another user's (left from a time
// the folder was open to others) must neither stop this start nor learn of it.
bool IsOurs(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 077) == 0;
}

// Opens the lock file; one that is not ours is removed (the folder is ours) and made anew.
int OpenOwnLockFile(const std::string& path, bool* replaced_foreign) {
  const int fd = OpenLockFile(path, 0);
  if (fd < 0 || IsOurs(fd)) return fd;
  close(fd);
  *replaced_foreign = unlink(path.c_str()) == 0;
  return *replaced_foreign ? OpenLockFile(path, O_EXCL) : -1;
}

}  // namespace

InstanceLock::InstanceLock(const std::string& path)
    : fd_(OpenOwnLockFile(path, &replaced_foreign_)) {
  if (fd_.get() < 0) return;
  if (flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) {
    result_ = Result::kAcquired;
  } else if (errno == EWOULDBLOCK) {
    result_ = Result::kHeldElsewhere;
  }
}
