#include "app/shell/log_folders.h"

#include <cstdio>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Logs name devices and addresses: only the user reads them. A link in the folder's place is
// refused, never followed: the start-up clean-up would otherwise change the mode of, and delete
// folders in, whatever it points at. Nothing logs to a file yet, so the refusal goes to stderr.
bool CreatePrivateFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  const fs::file_status status = fs::symlink_status(folder, error);
  if (fs::is_symlink(status)) {
    std::fprintf(stderr, "log folder %s is a link; logging to a file is off for this run\n",
                 folder.c_str());
    return false;
  }
  if (!fs::is_directory(status)) return false;
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
  return true;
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
  if (!CreatePrivateFolder(log_root)) return std::nullopt;
  bool exists[kRunLogFolderCount] = {};
  std::error_code error;
  for (int i = 0; i < kRunLogFolderCount; ++i) {
    // A link or file under a folder's name counts as taken too; it is removed (never followed)
    // when all five go.
    exists[i] = fs::exists(fs::symlink_status(log_root / std::to_string(i), error));
  }
  const RunLogFolderPlan plan = PlanRunLogFolder(exists);
  if (plan.remove_all) {
    for (int i = 0; i < kRunLogFolderCount; ++i)
      fs::remove_all(log_root / std::to_string(i), error);
  }
  const fs::path run_folder = log_root / std::to_string(plan.number);
  if (!CreatePrivateFolder(run_folder)) return std::nullopt;
  return run_folder;
}
