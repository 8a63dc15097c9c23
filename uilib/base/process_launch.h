#pragma once

#include <string>
#include <vector>

#include "platform/shell/process.h"

// Results of LaunchProcess besides a waited-for exit code (exit codes are 0..255 here).
inline constexpr int kLaunchFailed = -1;
// The waited-for program was still running when the wait ran out; it is left running.
inline constexpr int kLaunchTimedOut = -2;
// How long LaunchProcess waits for a program when asked to.
inline constexpr int kLaunchWaitMs = 10000;

// Splits a parameter text into arguments the way the platform's command lines split: blanks
// and tabs separate; double quotes group (and are removed); 2n backslashes before a quote
// give n backslashes, 2n+1 give n and a literal quote; other backslashes are literal.
std::vector<std::wstring> SplitCommandLine(const std::wstring& parameters);

// True on a system that can start a program with raised rights. When the system cannot be
// identified, writes "检查系统版本失败" and a line feed to standard output and answers false.
bool IsWindowsVistaOrLater();

// Starts file with the parameters split into arguments (never through a shell). A file named
// "x.exe" that does not exist is started as "x". visible has no effect here (programs started
// here open no window of ours). elevated runs the program through pkexec; a failed elevated
// start answers 0 (and writes "所要执行的文件没有找到" when pkexec is missing). wait: waits up
// to kLaunchWaitMs and answers the exit code, or kLaunchTimedOut when the program still runs.
// A plain start that fails answers kLaunchFailed. process, when given, receives the started
// process, which the caller then owns. Any thread.
int LaunchProcess(const std::wstring& file, const std::wstring& parameters, bool visible,
                  bool elevated, bool wait, ProcessHandle* process = nullptr);

// Starts file with the parameters and does not wait; showCommand has no effect here.
// 0 when started, kLaunchFailed otherwise. Any thread.
int LaunchProcessAsync(const std::wstring& file, const std::wstring& parameters, int showCommand);
