#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// Exporting the log files into a 7-Zip archive the user chose: the log root is copied to a
// private temporary folder (regular files and folders only; links are left out, so nothing but
// logs can end up in the archive), the archiver "7zr" (from the program's folder, else from
// PATH) is run on the copy with its arguments as separate entries ("a", archive, folder), and
// the copy is removed only once the archiver has ended.

// "Orvane无线投屏日志 - YYYYMMDD-HHMMSS.7z", the time in UTC+8 whatever the host's zone.
std::wstring ExportArchiveName(int64_t milliseconds_since_epoch);

struct LogExportJob {
  std::filesystem::path archive;          // where the user wants the archive; must be absolute
  std::filesystem::path log_root;         // what to export (GetLogFolder())
  std::filesystem::path temp_copy;        // the copy (GetDataFolder() + "/[LOG]OrvaneTessaro")
  std::filesystem::path archiver;         // empty: FindArchiver()
  int archiver_limit_ms = 5 * 60 * 1000;  // then the archiver is stopped
};

// A job for the archive path with the program's own folders.
LogExportJob MakeLogExportJob(const std::filesystem::path& archive);

// "<program folder>/7zr" when it is there and executable, else "7zr" from PATH; empty when
// neither exists.
std::filesystem::path FindArchiver();

struct LogExportOutcome {
  enum class Status {
    kWritten,          // the archiver ended with 0 and the archive exists
    kBadTarget,        // no archive path, or not an absolute one
    kNoArchiver,       // no "7zr" to run
    kArchiverFailed,   // it could not start, ended with an error, or wrote no archive
    kArchiverStopped,  // it ran past the limit and was stopped
  };
  Status status = Status::kBadTarget;
  int exit_code = -1;          // the archiver's, when it ended
  bool copy_complete = false;  // every log file was copied
  std::filesystem::path archive;
};

// Runs the whole export and returns when the archiver has ended and the copy is gone. Blocks:
// call it off the UI thread (LogExporter does). Any thread; one export at a time per job folder.
LogExportOutcome ExportLogs(const LogExportJob& job);

// Runs exports on a thread of their own, so the window stays responsive while the archiver
// works. The destructor waits for a running export.
class LogExporter {
 public:
  using Done = std::function<void(const LogExportOutcome&)>;
  LogExporter() = default;
  ~LogExporter();
  LogExporter(const LogExporter&) = delete;
  LogExporter& operator=(const LogExporter&) = delete;

  // False while an export runs (nothing is started). done runs on the export thread when the
  // export has finished; post from it to the UI thread.
  bool Start(LogExportJob job, Done done);
  bool IsRunning() const;

 private:
  std::thread worker_;
  std::shared_ptr<std::atomic<bool>> running_ = std::make_shared<std::atomic<bool>>(false);
};
