/*
 * Starts other programs, either directly or through pkexec, and can wait for them to end. Both
 * launch functions turn the wide file name into a UTF-8 path and split the parameter text into an
 * argument list before they call SpawnProcess. No state is kept between calls: the started process
 * sits in a local handle, which LaunchProcess moves to the caller on request.
 */
#include "uilib/base/process_launch.h"

#include <sys/utsname.h>

#include <cerrno>
#include <cstdio>

#include "platform/shell/temp_file.h"
#include "uilib/base/text_convert.h"

namespace {

std::vector<std::string> ToUtf8Arguments(const std::wstring& parameters) {
  std::vector<std::string> arguments;
  for (const std::wstring& argument : SplitCommandLine(parameters)) {
    arguments.push_back(WideToUtf8(argument));
  }
  return arguments;
}

// The platform's program names end in ".exe"; ours do not.
std::string ProgramPath(const std::wstring& file) {
  std::string path = WideToUtf8(file);
  constexpr char kSuffix[] = ".exe";
  constexpr size_t kSuffixLength = sizeof(kSuffix) - 1;
  // A file that exists under its full name keeps it, and a name that is nothing but the suffix is
  // not cut to an empty path. The comparison is case-sensitive, so "tool.EXE" stays as it is.
  if (!PathExists(path) && path.size() > kSuffixLength &&
      path.compare(path.size() - kSuffixLength, kSuffixLength, kSuffix) == 0) {
    path.resize(path.size() - kSuffixLength);
  }
  return path;
}

void WriteLine(const char* text) {
  std::fputs(text, stdout);
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

}  // namespace

std::vector<std::wstring> SplitCommandLine(const std::wstring& parameters) {
  std::vector<std::wstring> arguments;
  std::wstring current;
  // Kept apart from current being empty, so that a pair of quotes with nothing between them still
  // yields an empty argument.
  bool inArgument = false;
  bool quoted = false;
  size_t i = 0;
  while (i < parameters.size()) {
    const wchar_t ch = parameters[i];
    if (ch == L'\\') {
      size_t backslashes = 0;
      while (i < parameters.size() && parameters[i] == L'\\') {
        ++backslashes;
        ++i;
      }
      inArgument = true;
      if (i < parameters.size() && parameters[i] == L'"') {
        // Three backslashes before a quote append one backslash and a literal quote, which is
        // skipped. Two append one backslash and leave i on the quote, so the next turn treats it
        // as a grouping quote.
        current.append(backslashes / 2, L'\\');
        if (backslashes % 2 == 1) {
          current += L'"';
          ++i;
        }
      } else {
        current.append(backslashes, L'\\');
      }
      continue;
    }
    if (ch == L'"') {
      quoted = !quoted;
      inArgument = true;
    } else if ((ch == L' ' || ch == L'\t') && !quoted) {
      if (inArgument) arguments.push_back(current);
      current.clear();
      inArgument = false;
    } else {
      current += ch;
      inArgument = true;
    }
    ++i;
  }
  // The last argument has no blank after it to push it; an unclosed quote simply runs to the end
  // of the text.
  if (inArgument) arguments.push_back(current);
  return arguments;
}

bool IsWindowsVistaOrLater() {
  utsname name{};
  if (uname(&name) != 0) {
    WriteLine("检查系统版本失败");
    return false;
  }
  return true;
}

int LaunchProcess(const std::wstring& file, const std::wstring& parameters, bool /*visible*/,
                  bool elevated, bool wait, ProcessHandle* process) {
  int result = 0;
  const std::string program = ProgramPath(file);
  std::vector<std::string> arguments = ToUtf8Arguments(parameters);
  ProcessHandle started;
  int error = 0;
  // When the system cannot be identified, an elevated request falls through to the plain start.
  if (elevated && IsWindowsVistaOrLater()) {
    // pkexec takes the program to run as its first argument, ahead of that program's own
    // parameters.
    arguments.insert(arguments.begin(), program);
    started = SpawnProcess("pkexec", arguments, true, &error);
    if (!started.IsValid()) {
      if (error == ENOENT) WriteLine("所要执行的文件没有找到");
      return result;
    }
  } else {
    started = SpawnProcess(program, arguments, false, &error);
    if (!started.IsValid()) return kLaunchFailed;
  }
  if (wait) {
    int exitCode = 0;
    switch (started.WaitForExit(kLaunchWaitMs, &exitCode)) {
      case ProcessHandle::WaitResult::kExited:
        result = exitCode;
        break;
      case ProcessHandle::WaitResult::kTimedOut:
        result = kLaunchTimedOut;
        break;
      case ProcessHandle::WaitResult::kFailed:
        break;
    }
  }
  // Moved only after the wait, which still needs the handle here. The early returns above leave
  // *process untouched.
  if (process) *process = std::move(started);
  return result;
}

int LaunchProcessAsync(const std::wstring& file, const std::wstring& parameters,
                       int /*showCommand*/) {
  ProcessHandle started =
      SpawnProcess(ProgramPath(file), ToUtf8Arguments(parameters), false, nullptr);
  return started.IsValid() ? 0 : kLaunchFailed;
}
