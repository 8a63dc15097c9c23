/*
 * Packs the log folder into an archive with an external archiver. A job names the paths; the
 * export copies the logs to a temporary folder, runs the archiver on that copy with a time limit,
 * and removes the copy once the archiver has ended. LogExporter runs one such job at a time on its
 * own thread, guarded by an atomic flag, and passes the outcome to a callback on that thread.
 */
#include "app/shell/log_export.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <system_error>

#include "app/base/date_time.h"
#include "app/base/folders.h"
#include "app/shell/trusted_program.h"
#include "platform/shell/process.h"
#include "uilib/base/files.h"
#include "uilib/base/text_convert.h"
#include "webrtc/base/logging.h"

namespace {

namespace fs = std::filesystem;

constexpr char kArchiverName[] = "7zr";
// Begins with a slash because it is appended to the data folder as text.
constexpr char kTempCopyName[] = "/[LOG]OrvaneTessaro";

// Copies folders and regular files only; true when nothing was left out for an error.
bool CopyLogs(const fs::path& from, const fs::path& to) {
  std::error_code error;
  // symlink_status does not follow links, so a log root that is itself a link is refused; links
  // met further down are neither followed nor copied.
  if (!fs::is_directory(fs::symlink_status(from, error))) return false;
  bool complete = true;
  for (fs::recursive_directory_iterator it(from, fs::directory_options::none, error), end;
       !error && it != end; it.increment(error)) {
    const fs::file_status status = it->symlink_status(error);
    // Keeps the place below the root: from/a/x.log is copied to to/a/x.log.
    const fs::path target = to / fs::relative(it->path(), from, error);
    if (fs::is_directory(status)) {
      fs::create_directories(target, error);
    } else if (fs::is_regular_file(status)) {
      fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, error);
    }
    if (error) {
      complete = false;
      // Cleared so that one unreadable file does not end the walk. An error from increment is not
      // cleared: it stops the loop and makes the result false.
      error.clear();
    }
  }
  return complete && !error;
}

// The archiver runs with the user's rights, as the updater does, so it passes the same check;
// one that others could have replaced is passed over with a log line.
bool IsUsableArchiver(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error) || access(path.c_str(), X_OK) != 0) return false;
  if (IsTrustedProgram(path.string())) return true;
  RTC_LOG(LS_WARNING) << "archiver " << path.string() << " is writable by others; not used";
  return false;
}

}  // namespace

std::wstring ExportArchiveName(int64_t milliseconds_since_epoch) {
  std::string stamp;
  FormatDateTime(milliseconds_since_epoch, stamp, 4);
  return L"Orvane无线投屏日志 - " + Utf8ToWide(stamp) + L".7z";
}

LogExportJob MakeLogExportJob(const fs::path& archive) {
  LogExportJob job;
  job.archive = archive;
  job.log_root = WideToUtf8(GetLogFolder());
  const std::wstring data = GetDataFolder();
  // Without a data folder temp_copy stays empty, and ExportLogs then returns before it touches the
  // disk.
  if (!data.empty()) job.temp_copy = WideToUtf8(data) + kTempCopyName;
  return job;
}

fs::path FindArchiver() {
  const fs::path beside = WideToUtf8(GetModuleFolder()) + kArchiverName;
  if (IsUsableArchiver(beside)) return beside;
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  size_t start = 0;
  // Walks PATH piece by piece. For "/a:/b" (size 5) start goes 0, 3, 6: the missing last colon is
  // taken as 5, which yields "/b", and 6 ends the loop.
  while (start <= folders.size()) {
    const size_t colon = std::min(folders.find(':', start), folders.size());
    const std::string folder = folders.substr(start, colon - start);
    // An empty or relative PATH entry would mean the current folder: not searched.
    if (!folder.empty() && folder[0] == '/' && IsUsableArchiver(fs::path(folder) / kArchiverName))
      return fs::path(folder) / kArchiverName;
    start = colon + 1;
  }
  return {};
}

LogExportOutcome ExportLogs(const LogExportJob& job) {
  LogExportOutcome outcome;
  outcome.archive = job.archive;
  // temp_copy is deleted with all its contents below, so it must be a full path. An absolute
  // archive path also begins with a slash, so the archiver cannot take it for a switch.
  if (job.archive.empty() || !job.archive.is_absolute() || job.temp_copy.empty() ||
      !job.temp_copy.is_absolute())
    return outcome;
  const fs::path archiver = job.archiver.empty() ? FindArchiver() : job.archiver;
  if (archiver.empty()) {
    outcome.status = LogExportOutcome::Status::kNoArchiver;
    return outcome;
  }

  // A copy left by an interrupted export must not slip into this archive.
  std::error_code error;
  fs::remove_all(job.temp_copy, error);
  fs::create_directories(job.temp_copy, error);
  // Closed to other users before any log is copied in.
  fs::permissions(job.temp_copy, fs::perms::owner_all, error);
  // An incomplete copy is still archived; the outcome only records it.
  outcome.copy_complete = CopyLogs(job.log_root, job.temp_copy);

  // Set ahead, so a failed start, a nonzero exit or a missing archive all leave this status.
  outcome.status = LogExportOutcome::Status::kArchiverFailed;
  int spawn_error = 0;
  ProcessHandle process = SpawnProcess(
      archiver.string(), {"a", job.archive.string(), job.temp_copy.string()}, false, &spawn_error,
      /*hidden=*/true);
  if (process.IsValid()) {
    int exit_code = -1;
    ProcessHandle::WaitResult waited = process.WaitForExit(job.archiver_limit_ms, &exit_code);
    if (waited == ProcessHandle::WaitResult::kTimedOut) {
      kill(process.GetPid(), SIGKILL);
      // Waits again after the kill, so that the process is gone before its input folder is
      // removed.
      waited = process.WaitForExit(-1, &exit_code);
      outcome.status = LogExportOutcome::Status::kArchiverStopped;
    } else if (waited == ProcessHandle::WaitResult::kExited) {
      outcome.exit_code = exit_code;
      if (exit_code == 0 && fs::is_regular_file(job.archive, error))
        outcome.status = LogExportOutcome::Status::kWritten;
    }
  }
  // The archiver has ended (or never started): nothing reads the copy any more.
  fs::remove_all(job.temp_copy, error);
  return outcome;
}

LogExporter::~LogExporter() {
  // Destroying a joinable std::thread would end the program, so this blocks until the export and
  // its callback are done.
  if (worker_.joinable()) worker_.join();
}

bool LogExporter::Start(LogExportJob job, Done done) {
  // Tests and sets the flag in one step, so of two simultaneous calls only one goes on.
  if (running_->exchange(true)) return false;
  if (worker_.joinable()) worker_.join();  // the previous export has finished
  worker_ = std::thread([job = std::move(job), done = std::move(done), running = running_] {
    const LogExportOutcome outcome = ExportLogs(job);
    // Cleared before done runs, so whoever done notifies can start the next export. done must not
    // call Start itself: it runs on worker_, which Start would join.
    running->store(false);
    if (done) done(outcome);
  });
  return true;
}

bool LogExporter::IsRunning() const { return running_->load(); }
