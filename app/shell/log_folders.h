#pragma once

#include <filesystem>
#include <optional>

// The numbered run folders 0..4 under the log root. Each start logs into the next free number
// above the highest existing one (a gap below it is not filled); once folder 4 exists, the
// next start removes all five and logs into 0, so the logs of at most five runs remain.

inline constexpr int kRunLogFolderCount = 5;

// The number this run logs into, given which folders exist, and whether all must go first.
struct RunLogFolderPlan {
  int number = 0;
  bool remove_all = false;
};
RunLogFolderPlan PlanRunLogFolder(const bool (&exists)[kRunLogFolderCount]);

// Creates the log root (private to the user), applies the plan to what is on disk and creates
// this run's folder. A folder that cannot be removed is left where it is (its files are
// reused or overwritten). Nothing at or under the root is reached through a link: a linked root
// or run folder gives no folder, a link among the old runs is removed itself. `log_root` may end
// in '/'. The run folder's path, or empty when it cannot be created.
std::optional<std::filesystem::path> PrepareRunLogFolder(const std::filesystem::path& log_root);
