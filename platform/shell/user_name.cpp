/*
 * Looks up the effective user's entry in the password database and copies its login name out as
 * wide text, using the Win32 convention of reporting the needed size when the buffer is too small.
 */
#include "platform/shell/user_name.h"
#include "platform/shell/shell_text.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

bool GetUserNameW(wchar_t* buffer, uint32_t* size) {
  if (!size) return false;
  // The entry's strings live in this buffer, so it must outlast the use of found.
  std::vector<char> scratch(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, scratch.data(), scratch.size(), &found) != 0 || !found ||
      !found->pw_name || !found->pw_name[0]) {
    *size = 0;
    return false;
  }
  const std::wstring name = shell_text::FromUtf8(found->pw_name);
  // The NUL is counted: "anna" needs 5. A null buffer therefore serves as a size query.
  const auto needed = static_cast<uint32_t>(name.size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    return false;
  }
  std::copy(name.begin(), name.end(), buffer);
  buffer[name.size()] = L'\0';
  *size = needed;
  return true;
}
