#pragma once

#include <string>
#include <vector>

// The maker's updater "OrvaneUpDate", started from the program's folder at every start: first
// a check run that start-up waits for (at most 10 s), then an automatic run that nothing waits
// for. Its arguments are separate entries, never a command line for a shell. A missing updater
// fails at once and start-up goes on.

inline constexpr int kUpdateCheckWaitMs = 10000;

// "server=<address>", "dev=OrvaneTessaro.Windows", "version=<version>", "check=true" (or
// "auto=true"), "LANG=#533", "title=Orvane无线投屏".
std::vector<std::string> UpdaterArguments(bool check_run);

// "<program folder>/OrvaneUpDate".
std::string UpdaterPath();

// How a launch went, for the log and the tests.
enum class UpdaterLaunch { kNotStarted, kRefused, kStarted, kEnded, kStillRunning };

// Runs the check run from the folder (the program's folder when empty) and waits for it at
// most wait_ms, then starts the automatic run. Returns how the check run went; the automatic
// run's outcome is in *auto_run when given. Main thread, during start-up.
UpdaterLaunch CheckForUpdate(const std::string& folder = {}, int wait_ms = kUpdateCheckWaitMs,
                             UpdaterLaunch* auto_run = nullptr);

// Starts the automatic run without waiting.
UpdaterLaunch StartAutoUpdate(const std::string& folder = {});
