/*
 * Locates the user's data and temporary folders and tests or creates folders, converting between
 * wide text and UTF-8 at the public functions. The environment is asked first for the data folder,
 * with the home folder as the fallback.
 */
#include "platform/shell/folders.h"
#include "platform/shell/shell_text.h"

#include <glib.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // Without an absolute HOME, the password entry of the effective user decides. Its strings live
  // in buffer, so the path is copied into the result before buffer goes.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return {};
}

// Stops at one character so that the root "/" survives, while "/a//" becomes "/a".
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool IsFolderUtf8(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::wstring GetLocalAppDataFolder() {
  // The XDG rules: a relative $XDG_DATA_HOME is invalid and must be ignored.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') {
    return shell_text::FromUtf8(WithoutTrailingSlash(data));
  }
  const std::string home = HomeFolder();
  if (home.empty()) return {};
  return shell_text::FromUtf8(WithoutTrailingSlash(home) + "/.local/share");
}

std::wstring GetTempFolder() { return shell_text::FromUtf8(WithoutTrailingSlash(g_get_tmp_dir())); }

bool IsFolder(const std::wstring& path) { return IsFolderUtf8(shell_text::ToUtf8(path)); }

bool IsSomethingElseThanAFile(const std::wstring& path) {
  struct stat info {};
  return lstat(shell_text::ToUtf8(path).c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

bool CreateFolder(const std::wstring& path) {
  const std::string target = WithoutTrailingSlash(shell_text::ToUtf8(path));
  if (target.empty()) return false;
  // Walk the parents first so a missing ~/.local/share is made as well.
  for (size_t slash = target.find('/', 1); slash != std::string::npos;
       slash = target.find('/', slash + 1)) {
    // The search began at index 1 to pass over the root slash: "/a/b/c" gives the parents "/a" and
    // "/a/b".
    const std::string parent = target.substr(0, slash);
    // EEXIST is accepted because another process may create the folder between the check and
    // mkdir.
    if (!IsFolderUtf8(parent) && mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) {
      return false;
    }
  }
  if (mkdir(target.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // EEXIST can also mean that a file has this name, so this last check decides the answer.
  return IsFolderUtf8(target);
}
