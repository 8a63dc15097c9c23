#include "platform/shell/file_bytes.h"
#include "platform/shell/scoped_fd.h"
#include "platform/shell/shell_text.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

int OpenRegularFileForReading(const std::string& path) {
  shell::ScopedFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return -1;
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) return -1;
  if (!S_ISREG(info.st_mode)) {
    errno = EINVAL;
    return -1;
  }
  // Reads of a regular file block as usual; the flag only kept the open from waiting.
  fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return fd.Release();
}

bool IsRegularFile(const std::wstring& path) {
  struct stat info {};
  return !path.empty() && lstat(shell_text::ToUtf8(path).c_str(), &info) == 0 &&
         S_ISREG(info.st_mode);
}

bool ReadFileBytes(const std::wstring& path, size_t max_bytes, std::string& bytes, bool* missing) {
  bytes.clear();
  if (missing) *missing = false;
  shell::ScopedFd fd(OpenRegularFileForReading(shell_text::ToUtf8(path)));
  if (fd.get() < 0) {
    if (missing) *missing = errno == ENOENT;
    return false;
  }
  char buffer[16384];
  for (;;) {
    const ssize_t got = read(fd.get(), buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      bytes.clear();
      return false;
    }
    // The file may grow while it is read: the cap holds for what is read, not for its size.
    if (bytes.size() + static_cast<size_t>(got) > max_bytes) {
      bytes.clear();
      return false;
    }
    bytes.append(buffer, static_cast<size_t>(got));
  }
}
