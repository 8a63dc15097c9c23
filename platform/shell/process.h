#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A started child process, owned until it has been reaped. Destroying the handle of a child
// that still runs leaves the child running and hands it to a background reaper, so no zombie
// stays behind. Move-only; one thread at a time.
class ProcessHandle {
 public:
  enum class WaitResult { kExited, kTimedOut, kFailed };

  ProcessHandle() = default;
  ProcessHandle(ProcessHandle&& other) noexcept;
  ProcessHandle& operator=(ProcessHandle&& other) noexcept;
  ~ProcessHandle();
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;

  bool IsValid() const { return pid_ > 0; }
  pid_t GetPid() const { return pid_; }

  // Waits at most timeoutMs (negative: no limit) for the child to end. kExited fills exitCode
  // (the exit status, or 128 + signal number for a child ended by a signal); kTimedOut leaves
  // the child running; kFailed when there is no child to wait for.
  WaitResult WaitForExit(int timeoutMs, int* exitCode);

 private:
  friend ProcessHandle SpawnProcess(const std::string&, const std::vector<std::string>&, bool, int*,
                                    bool);
  ProcessHandle(pid_t pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}
  void Release();

  pid_t pid_ = -1;
  int pidfd_ = -1;
  bool reaped_ = false;
};

// Starts program directly (no shell; nothing in the arguments is interpreted) with the
// arguments after argv[0], which is the program itself. searchPath: a program name without
// '/' is looked up on $PATH. hidden: the child's standard input, output and error are
// /dev/null (a program started hidden shows nothing). The child inherits no other descriptor.
// Any thread. An invalid handle on
// failure, with the errno value in *error when error is given.
ProcessHandle SpawnProcess(const std::string& program, const std::vector<std::string>& arguments,
                           bool searchPath, int* error, bool hidden = false);
