#include "platform/shell/private_runtime_folder.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

std::string RuntimeRoot() {
  // Read each time: the variable is the user's session's, and tests set their own. A relative
  // value names no runtime folder (it would follow the current folder): then, as when it is
  // unset, the user's cache folder stands in.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return runtime;
  const std::string cache = g_get_user_cache_dir();
  return !cache.empty() && cache[0] == '/' ? cache : std::string();
}

}  // namespace

std::string PrivateRuntimeFolder(const std::string& name) {
  const std::string root = RuntimeRoot();
  if (root.empty() || name.empty() || name.find('/') != std::string::npos) return {};
  g_mkdir_with_parents(root.c_str(), 0700);
  const std::string folder = root + "/" + name;
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
    return {};
  if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return {};
  return folder;
}
