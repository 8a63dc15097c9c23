#pragma once

// Logging: RTC_LOG(LS_INFO) << ...; each finished line goes to every registered sink whose
// minimum severity it reaches, formatted as
// "[YYYY-MM-DD HH:MM:SS.mmm][thread id] (file:line): text" in local time; a line made with no
// source file (file null or empty) leaves out "(file:line): ".
// Every line has its credentials masked (log_secrets.h) before any sink sees it.

#include <sstream>
#include <string>
#include <string_view>

namespace rtc {

enum LoggingSeverity { LS_VERBOSE, LS_INFO, LS_WARNING, LS_ERROR, LS_NONE };

// Receives finished lines. Called with the logging lock held, on the logging thread: a sink
// must not log and must not block for long (a file belongs behind an AsyncLogSink).
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void OnLogMessage(const std::string& message) = 0;
};

class LogMessage {
 public:
  LogMessage(const char* file, int line, LoggingSeverity severity);
  ~LogMessage();
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;

  std::ostream& stream() { return stream_; }

  // Any thread. The sink is not owned and must stay alive until RemoveLogToStream. A sink added
  // again keeps its place and takes the new severity.
  static void AddLogToStream(LogSink* sink, LoggingSeverity min_severity);
  static void RemoveLogToStream(LogSink* sink);
  // Any thread. Lines of at least this severity also go to standard error (LS_NONE: none,
  // the default).
  static void LogToDebug(LoggingSeverity min_severity);
  // Whether no sink would take a line of this severity.
  static bool IsNoop(LoggingSeverity severity);

 private:
  const char* file_;
  int line_;
  LoggingSeverity severity_;
  std::ostringstream stream_;
};

// The line prefix for a moment given as local broken-down time and milliseconds.
std::string FormatLogTime(int year, int month, int day, int hour, int minute, int second,
                          int millisecond);

// A finished line as LogMessage hands it to sinks: the prefix for now and this thread, the
// source part when `file` is given, the text with its credentials masked, and a line end.
std::string FormatLogLine(const char* file, int line, std::string_view text);

class LogMessageVoidify {
 public:
  void operator&(std::ostream&) {}
};

}  // namespace rtc

#define RTC_LOG(sev)                  \
  (rtc::LogMessage::IsNoop(rtc::sev)) \
      ? static_cast<void>(0)          \
      : rtc::LogMessageVoidify() & rtc::LogMessage(__FILE__, __LINE__, rtc::sev).stream()
