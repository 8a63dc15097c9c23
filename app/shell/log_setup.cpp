#include "app/shell/log_setup.h"

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

#include "app/base/folders.h"
#include "app/shell/glib_log_route.h"
#include "app/shell/log_folders.h"
#include "uilib/base/text_convert.h"
#include "webrtc/base/async_log_sink.h"
#include "webrtc/base/file_rotating_stream.h"
#include "webrtc/base/log_repeats.h"

namespace {

// What may wait for the writer: far more than a burst of the program's own lines, little beside
// the memory of a share.
constexpr size_t kQueuedLogBytes = 2 * 1024 * 1024;
// How long a fatal signal waits for the last lines to reach the file.
constexpr std::chrono::milliseconds kCrashFlushLimit{1000};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Set once the writer writes the file; read by the fatal-signal handler.
std::atomic<rtc::AsyncLogSink*> g_crash_writer{nullptr};
struct sigaction g_previous_actions[std::size(kCrashSignals)];

// Lines that never reach a log file: those kept before start-up gave up on the file.
class StandardErrorSink : public rtc::LogSink {
 public:
  void OnLogMessage(const std::string& message) override { std::fputs(message.c_str(), stderr); }
};

// The process-wide log: one writer, registered from the first request on, and the file it
// writes to once one is open.
struct ProgramLog {
  ~ProgramLog() {
    if (!writer) return;
    g_crash_writer.store(nullptr);
    rtc::WriteLibraryRepeatCounts(true);
    rtc::LogMessage::RemoveLogToStream(writer.get());
    // A later start ends before any log exists: what it kept goes to standard error.
    writer->Start(&standard_error);
    writer.reset();
  }

  std::mutex mutex;
  std::unique_ptr<rtc::AsyncLogSink> writer;
  std::unique_ptr<rtc::CallSessionFileRotatingLogSink> file;
  StandardErrorSink standard_error;
  std::string folder;
  bool open = false;
};

ProgramLog& Program() {
  static ProgramLog program;
  return program;
}

void OnCrashSignal(int number) {
  if (rtc::AsyncLogSink* writer = g_crash_writer.load()) writer->FlushFromSignal(kCrashFlushLimit);
  for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
    if (kCrashSignals[i] == number) sigaction(number, &g_previous_actions[i], nullptr);
  }
  raise(number);
}

// A crash still gets the queued lines into the file before the process ends as it would have.
void FlushLogOnCrash(rtc::AsyncLogSink* writer) {
  g_crash_writer.store(writer);
  struct sigaction action {};
  action.sa_handler = &OnCrashSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_NODEFER;
  for (size_t i = 0; i < std::size(kCrashSignals); ++i)
    sigaction(kCrashSignals[i], &action, &g_previous_actions[i]);
}

rtc::LoggingSeverity ProgramSeverity(int key) { return SeverityForKey(key).value_or(rtc::LS_INFO); }

// Made and registered on the first call. Program().mutex held.
rtc::AsyncLogSink& RegisteredWriter(ProgramLog& program, rtc::LoggingSeverity severity) {
  if (!program.writer) {
    program.writer = std::make_unique<rtc::AsyncLogSink>(
        kQueuedLogBytes, [] { rtc::WriteLibraryRepeatCounts(false); });
  }
  rtc::LogMessage::AddLogToStream(program.writer.get(), severity);
  return *program.writer;
}

}  // namespace

std::optional<rtc::LoggingSeverity> SeverityForKey(int key) {
  switch (key) {
    case 1:  // nothing here logs below verbose, so sensitive and verbose take the same lines
    case 2:
      return rtc::LS_VERBOSE;
    case 3:
      return rtc::LS_INFO;
    case 4:
      return rtc::LS_WARNING;
    case 5:
      return rtc::LS_ERROR;
    case 6:
      return rtc::LS_NONE;
    default:
      return std::nullopt;
  }
}

void KeepEarlyLogLines() {
  ProgramLog& program = Program();
  std::lock_guard<std::mutex> lock(program.mutex);
  if (!program.file) RegisteredWriter(program, ProgramSeverity(kProgramLogSeverityKey));
}

std::string StartLogSink(int severity_key, const std::string& folder, size_t total_bytes) {
  ProgramLog& program = Program();
  std::lock_guard<std::mutex> lock(program.mutex);
  if (program.file) return program.open ? program.folder : std::string();
  program.file = std::make_unique<rtc::CallSessionFileRotatingLogSink>(folder, total_bytes);
  program.folder = folder;
  program.open = program.file->Init();
  rtc::AsyncLogSink& writer = RegisteredWriter(program, ProgramSeverity(severity_key));
  if (!program.open) {
    std::fputs("Init() must be called before adding this sink.\n", stderr);
    rtc::LogMessage::RemoveLogToStream(&writer);
    writer.Start(&program.standard_error);
    return std::string();
  }
  writer.Start(program.file.get());
  FlushLogOnCrash(&writer);
  return program.folder;
}

void FlushLog(std::chrono::milliseconds limit) {
  rtc::WriteLibraryRepeatCounts(true);
  ProgramLog& program = Program();
  rtc::AsyncLogSink* writer;
  {
    std::lock_guard<std::mutex> lock(program.mutex);
    writer = program.open ? program.writer.get() : nullptr;
  }
  if (writer) writer->Flush(limit);
}

std::string InitLogging() {
  const std::wstring log_root = GetLogFolder();
  std::string folder;
  if (!log_root.empty()) {
    if (const auto run_folder = PrepareRunLogFolder(WideToUtf8(log_root))) folder = *run_folder;
  }
  const std::string opened = StartLogSink(kProgramLogSeverityKey, folder, kRunLogBytes);
  RouteGLibLogToRtcLog();
  return opened;
}
