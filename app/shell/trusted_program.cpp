/*
 * Decides from ownership and mode bits whether a program file and its folder pass for running.
 */
#include "app/shell/trusted_program.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// With root as owner, mode 0775 passes for group 0 but fails for group 1000; mode 0777 fails for
// both.
bool OwnedSafely(const struct stat& info) {
  return (info.st_uid == 0 || info.st_uid == geteuid()) && (info.st_mode & S_IWOTH) == 0 &&
         ((info.st_mode & S_IWGRP) == 0 || info.st_gid == 0);
}

}  // namespace

bool IsTrustedProgram(const std::string& path) {
  struct stat file {};
  if (stat(path.c_str(), &file) != 0) return true;
  const size_t slash = path.rfind('/');
  // The slash is kept, so "/app" gives "/" and not an empty folder name.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  struct stat dir {};
  if (!S_ISREG(file.st_mode) || stat(folder.c_str(), &dir) != 0) return false;
  return OwnedSafely(file) && OwnedSafely(dir);
}
