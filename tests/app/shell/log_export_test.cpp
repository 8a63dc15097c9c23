/*
 * Checks exporting the logs to a 7z archive: finding the archiver, naming the archive, copying the
 * log root to a temporary folder, running the archiver on that copy and removing it afterwards.
 * Most tests build a fixture of log folders, make a job from it and look at the outcome and at
 * what is left on disk. Small shell scripts stand in for the archiver where a test needs it slow
 * or failing.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "app/shell/log_export.h"
#include "tests/app/shell/shell_test_folders.h"
#include "uilib/base/text_convert.h"

namespace {

namespace fs = std::filesystem;
using shell_testing::ReadText;
using shell_testing::ScopedEnv;
using shell_testing::TempFolder;
using shell_testing::WriteText;
using Status = LogExportOutcome::Status;

// Runs a program with its arguments and returns what it wrote to standard output.
std::string Output(const std::vector<std::string>& argv) {
  int out[2];
  if (pipe(out) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    close(out[0]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails. _exit ends the child without running the exit handlers or
    // flushing the stream buffers it copied from the test program.
    _exit(127);
  }
  // The parent's write end must be closed, or the read below would never see the end of the
  // output.
  close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof(buffer))) > 0;) text.append(buffer, n);
  close(out[0]);
  // Waits only after reading to the end: a child with more output than the pipe holds would block
  // on writing and never exit.
  waitpid(child, nullptr, 0);
  return text;
}

bool HaveArchiver() { return !FindArchiver().empty(); }

// Two run folders of logs, a stale copy from an interrupted export, and links that lead out
// of the log root to things that are not logs.
struct LogFixture {
  // Declared first, because root and copy are built from its path and members are initialised in
  // this order.
  TempFolder temp;
  fs::path root = temp.path() / "log";
  fs::path copy = temp.path() / "[LOG]OrvaneTessaro";
  LogFixture() {
    WriteText(root / "0" / "webrtc_log_0", "first run\n");
    WriteText(root / "1" / "webrtc_log_0", "second run\n");
    WriteText(root / "1" / "webrtc_log_1", "second run, later\n");
    WriteText(temp.path() / "private" / "secret.txt", "not a log");
    fs::create_symlink(temp.path() / "private" / "secret.txt", root / "1" / "secret-link");
    fs::create_directory_symlink(temp.path() / "private", root / "private-folder");
    WriteText(copy / "stale-from-last-time", "stale");
  }
  // Leaves the archiver empty, so ExportLogs looks for one itself unless the test sets it.
  LogExportJob Job(const fs::path& archive) const {
    LogExportJob job;
    job.archive = archive;
    job.log_root = root;
    job.temp_copy = copy;
    return job;
  }
};

// An archiver on the PATH that others could replace is passed over, as an unsafe updater is.
TEST(LogExport, AnArchiverOthersCanChangeIsNotUsed) {
  TempFolder temp;
  const fs::path open_folder = temp.path() / "open";
  const fs::path safe_folder = temp.path() / "safe";
  for (const fs::path& folder : {open_folder, safe_folder}) {
    WriteText(folder / "7zr", "#!/bin/sh\nexit 0\n");
    fs::permissions(folder / "7zr", fs::perms::owner_all, fs::perm_options::replace);
    fs::permissions(folder,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace);
  }
  fs::permissions(open_folder, fs::perms::all, fs::perm_options::replace);
  fs::permissions(temp.path(), fs::perms::owner_all | fs::perms::others_exec,
                  fs::perm_options::replace);
  ScopedEnv path("PATH", open_folder.string() + ":" + safe_folder.string());
  // The open folder comes first on PATH, so getting the second one shows that the first was passed
  // over.
  EXPECT_EQ(FindArchiver(), safe_folder / "7zr");
  fs::permissions(safe_folder / "7zr", fs::perms::others_write, fs::perm_options::add);
  EXPECT_EQ(FindArchiver(), fs::path()) << "a program writable by others is not run";
}

TEST(LogExport, ArchiveNameUsesChinaTimeWhateverTheZone) {
  ScopedEnv zone("TZ", "America/New_York");
  tzset();
  // 1704067200000 ms is midnight UTC on 1 January 2024, so 08:00 in China; New York time would
  // give 19:00 on 31 December.
  EXPECT_EQ(ExportArchiveName(1704067200000), L"Orvane无线投屏日志 - 20240101-080000.7z");
  EXPECT_EQ(ExportArchiveName(1718462096000), L"Orvane无线投屏日志 - 20240615-223456.7z");
}

TEST(LogExport, TheProgramsJobExportsTheLogRootThroughACopyInTheDataFolder) {
  TempFolder data;
  ScopedEnv home("XDG_DATA_HOME", data.path().string());
  const LogExportJob job = MakeLogExportJob("/somewhere/logs.7z");
  EXPECT_EQ(job.archive, "/somewhere/logs.7z");
  // The empty last part stands for a trailing slash, which counts when paths are compared.
  EXPECT_EQ(job.log_root, data.path() / "OrvaneTessaro" / "log" / "");
  EXPECT_EQ(job.temp_copy, data.path() / "OrvaneTessaro" / "[LOG]OrvaneTessaro");
  EXPECT_TRUE(job.archiver.empty());
}

TEST(LogExport, WritesAnArchiveThat7zrListsWithLogsOnly) {
  if (!HaveArchiver()) GTEST_SKIP() << "7zr is not installed";
  LogFixture logs;
  // Blanks, quotes and Chinese in the chosen path reach the archiver unchanged.
  const fs::path archive = logs.temp.path() / "my logs" / "Orvane无线投屏日志 - \"x\" $(id).7z";
  fs::create_directories(archive.parent_path());

  const LogExportOutcome outcome = ExportLogs(logs.Job(archive));
  EXPECT_EQ(outcome.status, Status::kWritten);
  EXPECT_EQ(outcome.exit_code, 0);
  // Links left out on purpose do not make the copy count as incomplete.
  EXPECT_TRUE(outcome.copy_complete);
  EXPECT_FALSE(fs::exists(logs.copy)) << "the copy is removed after the archiver";

  const std::string listing = Output({"7zr", "l", "-slt", archive.string()});
  EXPECT_NE(listing.find("Path = [LOG]OrvaneTessaro/0/webrtc_log_0"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Path = [LOG]OrvaneTessaro/1/webrtc_log_1"), std::string::npos);
  EXPECT_EQ(listing.find("secret"), std::string::npos) << "a link led out of the logs";
  EXPECT_EQ(listing.find("private"), std::string::npos);
  EXPECT_EQ(listing.find("stale-from-last-time"), std::string::npos);
  // Both run folders hold a webrtc_log_0, so reading the one from folder 1 shows that they were
  // kept apart.
  EXPECT_NE(Output({"7zr", "e", "-so", archive.string(), "[LOG]OrvaneTessaro/1/webrtc_log_0"})
                .find("second run"),
            std::string::npos);
}

TEST(LogExport, NoLogsYetStillRunsTheArchiverAndRemovesTheCopy) {
  if (!HaveArchiver()) GTEST_SKIP() << "7zr is not installed";
  TempFolder temp;
  LogExportJob job;
  job.archive = temp.path() / "empty.7z";
  job.log_root = temp.path() / "no-log-yet";
  job.temp_copy = temp.path() / "copy";
  const LogExportOutcome outcome = ExportLogs(job);
  EXPECT_EQ(outcome.status, Status::kWritten);
  // A missing log root shows only here: the status is still kWritten and an archive exists.
  EXPECT_FALSE(outcome.copy_complete);
  EXPECT_TRUE(fs::exists(job.archive));
  EXPECT_FALSE(fs::exists(job.temp_copy));
}

// A slow archiver: still finds the copy when it ends, and the copy goes only after that.
TEST(LogExport, TheCopyStaysUntilASlowArchiverHasEnded) {
  LogFixture logs;
  const fs::path slow = logs.temp.path() / "slow-7zr";
  // The script gets the archive as its second argument and the copy as its third. It lists the
  // copy after two seconds, so "0" and "1" alone prove that the copy was still there, without the
  // stale file or the link to the private folder.
  WriteText(slow, "#!/bin/sh\nsleep 2\nls \"$3\" > \"$2\"\n");
  fs::permissions(slow, fs::perms::owner_all);
  LogExportJob job = logs.Job(logs.temp.path() / "out.7z");
  job.archiver = slow;
  const LogExportOutcome outcome = ExportLogs(job);
  EXPECT_EQ(outcome.status, Status::kWritten);
  EXPECT_EQ(ReadText(job.archive), "0\n1\n") << "the copy was complete when the archiver ended";
  EXPECT_FALSE(fs::exists(logs.copy));

  // exec puts sleep in the shell's own process, so stopping the archiver ends the sleep too
  // instead of leaving it behind.
  WriteText(slow, "#!/bin/sh\nexec sleep 60\n");
  job.archiver_limit_ms = 200;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(ExportLogs(job).status, Status::kArchiverStopped);
  // Far below the 60 seconds of sleep, so passing means the archiver was stopped and not waited
  // for, with room for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  EXPECT_FALSE(fs::exists(logs.copy));
}

TEST(LogExport, FailuresAreReportedAndLeaveNoCopy) {
  LogFixture logs;
  struct Case {
    const char* what;
    fs::path archive;
    fs::path archiver;
    Status status;
  };
  const fs::path failing = logs.temp.path() / "failing-7zr";
  WriteText(failing, "#!/bin/sh\nexit 2\n");
  fs::permissions(failing, fs::perms::owner_all);
  const Case cases[] = {
      {"relative target", "logs.7z", failing, Status::kBadTarget},
      {"no target", "", failing, Status::kBadTarget},
      {"archiver fails", logs.temp.path() / "a.7z", failing, Status::kArchiverFailed},
      {"archiver cannot start", logs.temp.path() / "b.7z", logs.temp.path() / "missing",
       Status::kArchiverFailed},
  };
  for (const Case& c : cases) {
    LogExportJob job = logs.Job(c.archive);
    job.archiver = c.archiver;
    const LogExportOutcome outcome = ExportLogs(job);
    EXPECT_EQ(outcome.status, c.status) << c.what;
    // Refused before any work, or cleaned up after the archiver.
    EXPECT_EQ(fs::exists(logs.copy / "stale-from-last-time"), c.status == Status::kBadTarget)
        << c.what;
    EXPECT_FALSE(fs::exists(logs.temp.path() / "a.7z")) << c.what;
    // Put back for the next case, as all share one fixture and a case that gets past the target
    // check removes the copy.
    WriteText(logs.copy / "stale-from-last-time", "stale");
  }

  // No "7zr" beside the program and none on PATH.
  ScopedEnv path("PATH", (logs.temp.path() / "empty-path").string());
  ASSERT_TRUE(FindArchiver().empty());
  const LogExportOutcome none = ExportLogs(logs.Job(logs.temp.path() / "c.7z"));
  EXPECT_EQ(none.status, Status::kNoArchiver);
  EXPECT_TRUE(fs::exists(logs.copy / "stale-from-last-time"))
      << "nothing touched without an archiver";
}

TEST(LogExport, ExporterRunsOneExportAtATimeOffTheCallingThread) {
  LogFixture logs;
  const fs::path slow = logs.temp.path() / "slow-7zr";
  // One second of sleep keeps the first export running while the second Start is tried; then an
  // empty archive is created.
  WriteText(slow, "#!/bin/sh\nsleep 1\n: > \"$2\"\n");
  fs::permissions(slow, fs::perms::owner_all);
  LogExportJob job = logs.Job(logs.temp.path() / "out.7z");
  job.archiver = slow;

  // Declared before the exporter and so destroyed after it, as the callback holds them by
  // reference.
  std::mutex mutex;
  std::condition_variable finished;
  std::optional<LogExportOutcome> result;
  LogExporter exporter;
  ASSERT_TRUE(exporter.Start(job, [&](const LogExportOutcome& outcome) {
    std::lock_guard<std::mutex> lock(mutex);
    result = outcome;
    finished.notify_all();
  }));
  EXPECT_TRUE(exporter.IsRunning());
  EXPECT_FALSE(exporter.Start(job, nullptr)) << "a second export while one runs";
  std::unique_lock<std::mutex> lock(mutex);
  // Waiting releases the mutex so the callback can store its result; the predicate also covers a
  // callback that finished before the wait began.
  ASSERT_TRUE(
      finished.wait_for(lock, std::chrono::seconds(60), [&] { return result.has_value(); }));
  EXPECT_EQ(result->status, Status::kWritten);
}

}  // namespace
