#include "platform/shell/file_bytes.h"
#include "platform/shell/scoped_fd.h"
#include "platform/shell/shell_text.h"

#include <fcntl.h>

#include <cerrno>

bool ReadFileBytes(const std::wstring& path, std::string& bytes, bool* missing) {
  bytes.clear();
  if (missing) *missing = false;
  shell::ScopedFd fd(open(shell_text::ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC));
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
    bytes.append(buffer, static_cast<size_t>(got));
  }
}
