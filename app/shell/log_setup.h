#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "webrtc/base/logging.h"

// The program's log: every line of the program, of the engine, of GLib's domains and
// GStreamer's warnings and errors goes into rotating files in this run's numbered folder
// under the log root (see log_folders.h). A writer thread writes the files: no thread that logs
// waits on them. The writer hands on what is queued when the process ends normally, and
// within a second on a fatal signal.

// The total size of one run's log files.
inline constexpr size_t kRunLogBytes = 10485760;
// The severity key the program logs at: info and above.
inline constexpr int kProgramLogSeverityKey = 3;

// The severity of a key of the program's scale: 1 "debug sensitive" and 2 "debug verbose" take
// every line, 3 "debug info", 4 "debug warning", 5 "debug error", 6 "debug none". Empty for
// another key.
std::optional<rtc::LoggingSeverity> SeverityForKey(int key);

// Lines logged from now on, at the program's severity, are kept until the log exists and then
// written first: start-up's checks run before the log can be set up. Lines never handed to a
// log (a later start that ends at once, a log that cannot be opened) go to standard error at
// the end. Main thread, first thing in start-up.
void KeepEarlyLogLines();

// The process-wide file sink, made by the first call over that folder and size (later calls
// get the same sink whatever they pass) and registered at the key's severity. When its files
// cannot be opened, one line says so on standard error and no line is written. Any thread.
// The sink's folder, or empty when it could not be opened.
std::string StartLogSink(int severity_key, const std::string& folder, size_t total_bytes);

// Writes the counts of left-out repeats and waits (at most `limit`) until every line logged
// before the call is in the file; for an end that skips the process's normal exit. Any thread.
void FlushLog(std::chrono::milliseconds limit);

// Start-up's log set-up: this run's folder under GetLogFolder(), the file sink at info, and
// GLib's log led into it (the engine leads GStreamer's in when it is made). Once, on the main
// thread, before the engine's threads exist. Returns the run folder, or empty when no file
// could be opened.
std::string InitLogging();
