#include "app/shell/log_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <system_error>

#include "platform/shell/scoped_fd.h"

namespace {

namespace fs = std::filesystem;

// How deep removal goes into an old run folder; anything deeper is left where it is.
constexpr int kMaxRemovalDepth = 16;

// Opens the folder `name` in `parent`, creating it when missing, and makes it private to the user
// (logs name devices and addresses). Never through a link: a link in the folder's place is
// refused, since the start-up clean-up would otherwise change the mode of, and delete folders
// in, whatever it points at. Nothing logs to a file yet, so the refusal goes to stderr. The
// folder's descriptor, which the caller closes, or -1.
int OpenPrivateFolderAt(int parent, const std::string& name, const fs::path& shown) {
  mkdirat(parent, name.c_str(), 0700);
  const int folder = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) {
    struct stat info {};
    if (fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
      std::fprintf(stderr, "log folder %s is a link; logging to a file is off for this run\n",
                   shown.c_str());
    }
    return -1;
  }
  fchmod(folder, 0700);
  return folder;
}

// Removes `name` in `parent` with everything in it. A link is removed itself, never followed.
void RemoveTreeAt(int parent, const char* name, int depth) {
  if (unlinkat(parent, name, 0) == 0 || depth >= kMaxRemovalDepth) return;
  const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string child = entry->d_name;
    if (child != "." && child != "..") RemoveTreeAt(fd, child.c_str(), depth + 1);
  }
  closedir(dir);
  unlinkat(parent, name, AT_REMOVEDIR);
}

}  // namespace

RunLogFolderPlan PlanRunLogFolder(const bool (&exists)[kRunLogFolderCount]) {
  RunLogFolderPlan plan;
  if (exists[kRunLogFolderCount - 1]) {
    plan.remove_all = true;
    return plan;
  }
  for (int i = kRunLogFolderCount - 2; i >= 0; --i) {
    if (exists[i]) {
      plan.number = i + 1;
      break;
    }
  }
  return plan;
}

std::optional<fs::path> PrepareRunLogFolder(const fs::path& log_root) {
  // The root as spelled, without its trailing '/': with it, a link in the root's place would
  // be resolved by every call below. Links above the root (the user's own data folder) count
  // as the folders they name.
  std::string spelled = log_root.string();
  while (spelled.size() > 1 && spelled.back() == '/') spelled.pop_back();
  const fs::path root(spelled);
  const std::string root_name = root.filename().string();
  if (root_name.empty() || root_name == "." || root_name == "..") return std::nullopt;
  std::error_code error;
  const fs::path above = root.has_parent_path() ? root.parent_path() : fs::path(".");
  fs::create_directories(above, error);
  const shell::ScopedFd parent(open(above.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parent.get() < 0) return std::nullopt;
  const shell::ScopedFd root_folder(OpenPrivateFolderAt(parent.get(), root_name, root));
  if (root_folder.get() < 0) return std::nullopt;

  bool exists[kRunLogFolderCount] = {};
  for (int i = 0; i < kRunLogFolderCount; ++i) {
    // A link or file under a folder's name counts as taken too; it is removed (never followed)
    // when all five go.
    struct stat info {};
    exists[i] =
        fstatat(root_folder.get(), std::to_string(i).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
  }
  const RunLogFolderPlan plan = PlanRunLogFolder(exists);
  if (plan.remove_all) {
    for (int i = 0; i < kRunLogFolderCount; ++i)
      RemoveTreeAt(root_folder.get(), std::to_string(i).c_str(), 0);
  }
  const std::string number = std::to_string(plan.number);
  const fs::path run_folder = root / number;
  if (shell::ScopedFd(OpenPrivateFolderAt(root_folder.get(), number, run_folder)).get() < 0)
    return std::nullopt;
  return run_folder;
}
