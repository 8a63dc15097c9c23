/*
 * Gives copied pictures a file in a per-program folder under the user's runtime directory. Each
 * request makes or rechecks the folder, and the first successful one in a process also clears old
 * files out of it. Writing goes through the same request, so that clearing is over before the new
 * file exists. Failures come back as an empty path.
 */
#include "uilib/richedit/copied_pictures.h"

#include <dirent.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/shell/module_file.h"
#include "platform/shell/temp_file.h"
#include "uilib/base/guid.h"
#include "uilib/base/text_convert.h"

namespace {

// Refuses a folder someone else could read, swap or own.
bool IsPrivateFolder(const std::string& path) {
  struct stat info {};
  // lstat does not follow links, so a symbolic link put in the folder's place fails the directory
  // test.
  if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) {
    return false;
  }
  // A folder of the user's own with wider rights is narrowed, not refused: 0755 & 0077 leaves
  // 0055, so chmod runs, and only its failure refuses the folder.
  return (info.st_mode & 0077) == 0 || chmod(path.c_str(), 0700) == 0;
}

void RemoveEarlierFiles(const std::string& folder, time_t before) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".tmp") != 0) continue;
    const std::string path = folder + "/" + name;
    struct stat info {};
    // Whole seconds and a strict comparison: a file modified in the same second as the cut-off
    // stays.
    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_mtime < before) {
      unlink(path.c_str());
    }
  }
  closedir(dir);
}

std::string MakeFolder() {
  std::wstring program = GetModuleFileName();
  const size_t slash = program.rfind(L'/');
  if (slash != std::wstring::npos) program.erase(0, slash + 1);
  if (program.empty()) program = L"sender";
  const std::string folder =
      std::string(g_get_user_runtime_dir()) + "/" + WideToUtf8(program) + "-pictures";
  // EEXIST is the usual case after the first run, and it says nothing about what exists there, so
  // the check below must follow.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  if (!IsPrivateFolder(folder)) return {};
  return folder;
}

}  // namespace

std::wstring CopiedPictureFolder() {
  // Made again when removed while the program runs; earlier runs' files go on first use.
  const std::string folder = MakeFolder();
  static pid_t cleanedBy = 0;
  // A process id instead of a flag: a forked child inherits the value but does not match it, and
  // so counts as a new process.
  if (!folder.empty() && cleanedBy != getpid()) {
    cleanedBy = getpid();
    RemoveEarlierFiles(folder, std::time(nullptr));
  }
  return Utf8ToWide(folder);
}

std::wstring WriteCopiedPicture(std::span<const uint8_t> bytes) {
  const std::wstring folder = CopiedPictureFolder();
  if (folder.empty() || bytes.empty()) return {};
  const std::wstring path = folder + L"/" + Utf8ToWide(NewGuidString()) + L".tmp";
  if (!WriteNewFile(WideToUtf8(path), bytes.data(), bytes.size())) return {};
  return path;
}
