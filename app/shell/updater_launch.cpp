/*
 * Launches an updater program twice during start-up: a check run that is waited for, then an
 * automatic run that is not. CheckForUpdate and StartAutoUpdate both go through Start, which tests
 * the file before spawning it and reports through its outcome argument. The automatic run is
 * attempted however the check run went, even while that one is still running.
 */
#include "app/shell/updater_launch.h"

#include <unistd.h>

#include "platform/shell/process.h"
#include "app/shell/program_constants.h"
#include "app/shell/trusted_program.h"
#include "uilib/base/files.h"
#include "uilib/base/text_convert.h"
#include "webrtc/base/logging.h"

namespace {

constexpr char kUpdaterName[] = "OrvaneUpDate";

// A trailing slash is not doubled: "/opt" and "/opt/" both give "/opt/OrvaneUpDate".
std::string PathIn(const std::string& folder) {
  if (folder.empty()) return UpdaterPath();
  return folder.back() == '/' ? folder + kUpdaterName : folder + "/" + kUpdaterName;
}

ProcessHandle Start(const std::string& path, bool check_run, UpdaterLaunch& outcome) {
  // Written first because the callers pass an uninitialised variable; the early return below and a
  // failed spawn both leave this value standing.
  outcome = UpdaterLaunch::kNotStarted;
  // Without an updater beside the program (the usual case) start-up spends no process start on it.
  if (access(path.c_str(), X_OK) != 0) return {};
  // The updater runs with the user's rights at every start.
  if (!IsTrustedProgram(path)) {
    outcome = UpdaterLaunch::kRefused;
    RTC_LOG(LS_WARNING) << "updater " << path << " is writable by others; not started";
    return {};
  }
  int error = 0;
  ProcessHandle process =
      SpawnProcess(path, UpdaterArguments(check_run), false, &error, /*hidden=*/true);
  if (process.IsValid()) outcome = UpdaterLaunch::kStarted;
  return process;
}

}  // namespace

std::vector<std::string> UpdaterArguments(bool check_run) {
  return {std::string("server=") + kUpdateServerAddress,
          "dev=OrvaneTessaro.Windows",
          std::string("version=") + kProgramVersion,
          check_run ? "check=true" : "auto=true",
          "LANG=#533",
          "title=Orvane无线投屏"};
}

// No separator is added here, so the module folder has to end in one.
std::string UpdaterPath() { return WideToUtf8(GetModuleFolder()) + kUpdaterName; }

UpdaterLaunch CheckForUpdate(const std::string& folder, int wait_ms, UpdaterLaunch* auto_run) {
  UpdaterLaunch outcome;
  ProcessHandle check = Start(PathIn(folder), true, outcome);
  if (check.IsValid()) {
    int exit_code = 0;
    // Replaces kStarted: a wait result other than kExited counts as still running. The exit code
    // does not affect the outcome.
    outcome = check.WaitForExit(wait_ms, &exit_code) == ProcessHandle::WaitResult::kExited
                  ? UpdaterLaunch::kEnded
                  : UpdaterLaunch::kStillRunning;
  }
  const UpdaterLaunch automatic = StartAutoUpdate(folder);
  if (auto_run) *auto_run = automatic;
  return outcome;
}

UpdaterLaunch StartAutoUpdate(const std::string& folder) {
  UpdaterLaunch outcome;
  // Not waited for: the handle hands the running updater to the background reaper.
  Start(PathIn(folder), false, outcome);
  return outcome;
}
