/*
 * Creates files that must not exist yet and fills them from memory or from another file. Both
 * writers follow the same course: create exclusively, write everything, close, and unlink the path
 * if a step after creation failed. A failed creation returns before the unlink, because whatever
 * stands at that path belongs to someone else.
 */
#include "platform/shell/temp_file.h"

#include "platform/shell/file_bytes.h"
#include "platform/shell/scoped_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace {

using shell::ScopedFd;

// write may take fewer bytes than asked or be interrupted by a signal, so the loop advances by
// what was taken until nothing is left.
bool WriteAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t written = write(fd, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

int CreateExclusive(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

bool WriteNewFile(const std::string& path, const void* bytes, size_t count) {
  ScopedFd fd(CreateExclusive(path));
  if (fd.get() < 0) return false;
  const bool written = WriteAll(fd.get(), static_cast<const char*>(bytes), count);
  // Close stands first so that it runs even after a failed write, and its own failure counts as a
  // lost file.
  if (!fd.Close() || !written) {
    unlink(path.c_str());
    return false;
  }
  return true;
}

bool CopyToNewFile(const std::string& source, const std::string& path, size_t max_bytes) {
  ScopedFd in(OpenRegularFileForReading(source));
  if (in.get() < 0) return false;
  struct stat info {};
  // The source is checked before the target is created, so a refused source leaves nothing behind.
  if (fstat(in.get(), &info) != 0 || static_cast<uint64_t>(info.st_size) > max_bytes) return false;
  ScopedFd out(CreateExclusive(path));
  if (out.get() < 0) return false;
  bool ok = true;
  size_t copied = 0;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = read(in.get(), buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    // A file growing while it is copied stays under the cap too.
    copied += static_cast<size_t>(got);
    // Tested before the write: exactly max_bytes passes, one byte more fails the copy.
    if (copied > max_bytes) {
      ok = false;
      break;
    }
    if (!WriteAll(out.get(), buffer, static_cast<size_t>(got))) {
      ok = false;
      break;
    }
  }
  if (!out.Close() || !ok) {
    unlink(path.c_str());
    return false;
  }
  return true;
}

bool PathExists(const std::string& path) {
  struct stat info {};
  // stat follows links, so a dangling link counts as absent here although CreateExclusive would
  // refuse its path.
  return stat(path.c_str(), &info) == 0;
}
