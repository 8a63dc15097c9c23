/*
 * Turns each LogMessage into one finished line and hands it to standard error and the registered
 * sinks. The text gathers in the message's stream, and the destructor formats, masks and delivers
 * it. One process-wide state holds the sinks and thresholds under a mutex. An atomic copy of the
 * lowest threshold lets IsNoop answer without that mutex, so each change to the thresholds must
 * refresh it.
 */
#include "webrtc/base/logging.h"

#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

#include "webrtc/base/log_secrets.h"

namespace rtc {
namespace {

struct SinkEntry {
  LogSink* sink;
  LoggingSeverity min_severity;
};

struct LogState {
  std::mutex mutex;
  std::vector<SinkEntry> sinks;
  LoggingSeverity debug_severity = LS_NONE;
  // Lowest severity anyone takes; read without the lock to skip formatting quickly.
  std::atomic<int> min_severity{LS_NONE};
};

LogState& State() {
  static LogState* state = new LogState();  // outlives every static sink's destructor
  return *state;
}

// The caller holds the mutex. Sinks at LS_WARNING and LS_INFO with debug output at LS_NONE give
// LS_INFO; with no sinks the result is the debug severity itself.
void UpdateMinSeverity(LogState& state) {
  int min = state.debug_severity;
  for (const SinkEntry& entry : state.sinks) min = std::min<int>(min, entry.min_severity);
  state.min_severity.store(min, std::memory_order_relaxed);
}

// Gives the part after the last slash, "b.cpp" for "a/b.cpp", or the whole name when there is no
// slash. The result points into the argument.
const char* BaseName(const char* file) {
  const char* slash = file;
  for (const char* p = file; *p; ++p) {
    if (*p == '/') slash = p + 1;
  }
  return slash;
}

}  // namespace

std::string FormatLogTime(int year, int month, int day, int hour, int minute, int second,
                          int millisecond) {
  char text[40];
  snprintf(text, sizeof(text), "[%04d-%02d-%02d %02d:%02d:%02d.%03d]", year, month, day, hour,
           minute, second, millisecond);
  return text;
}

std::string FormatLogLine(const char* file, int line, std::string_view text) {
  timeval now{};
  gettimeofday(&now, nullptr);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  std::string formatted =
      FormatLogTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                    local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec / 1000));
  char where[300];
  // "[time][thread] (file:line): text"; lines handed on from other logs name no source file.
  int used = snprintf(where, sizeof(where), "[%ld] ", static_cast<long>(syscall(SYS_gettid)));
  // snprintf returns the length it needed, which may exceed the buffer, so it is checked before it
  // serves as an offset. An overlong file name is cut to fit.
  if (file && *file && used > 0 && static_cast<size_t>(used) < sizeof(where)) {
    snprintf(where + used, sizeof(where) - used, "(%s:%d): ", BaseName(file), line);
  }
  formatted += where;
  formatted += MaskCredentials(text);
  // The time prefix means the string is not empty here, so back() is valid even for empty text.
  if (formatted.back() != '\n') formatted += '\n';
  return formatted;
}

LogMessage::LogMessage(const char* file, int line, LoggingSeverity severity)
    : file_(file), line_(line), severity_(severity) {}

LogMessage::~LogMessage() {
  // Formatted before the lock is taken, so masking a long text does not hold up other threads. Two
  // threads' lines may therefore arrive slightly out of time order.
  const std::string line = FormatLogLine(file_, line_, stream_.str());
  LogState& state = State();
  // Held through the sink calls, so RemoveLogToStream waits for a delivery in progress and the
  // sink may be destroyed once it returns.
  std::lock_guard<std::mutex> lock(state.mutex);
  if (severity_ >= state.debug_severity) fputs(line.c_str(), stderr);
  for (const SinkEntry& entry : state.sinks) {
    if (severity_ >= entry.min_severity) entry.sink->OnLogMessage(line);
  }
}

void LogMessage::AddLogToStream(LogSink* sink, LoggingSeverity min_severity) {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  auto registered = std::find_if(state.sinks.begin(), state.sinks.end(),
                                 [sink](const SinkEntry& entry) { return entry.sink == sink; });
  if (registered != state.sinks.end())
    registered->min_severity = min_severity;
  else
    state.sinks.push_back({sink, min_severity});
  UpdateMinSeverity(state);
}

void LogMessage::RemoveLogToStream(LogSink* sink) {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  std::erase_if(state.sinks, [sink](const SinkEntry& entry) { return entry.sink == sink; });
  UpdateMinSeverity(state);
}

void LogMessage::LogToDebug(LoggingSeverity min_severity) {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.debug_severity = min_severity;
  UpdateMinSeverity(state);
}

bool LogMessage::IsNoop(LoggingSeverity severity) {
  // Relaxed order is enough for a quick filter: the destructor compares the severities again under
  // the lock.
  return severity < State().min_severity.load(std::memory_order_relaxed);
}

}  // namespace rtc
