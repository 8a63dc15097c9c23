/*
 * Starts child processes with posix_spawn and collects their exit status through a handle that
 * owns the pid and, where the kernel offers it, a process descriptor. SpawnProcess fills the
 * handle, WaitForExit alternates a non-blocking reap with a sleep until the child ends or time
 * runs out, and Release gives up whatever is left. The reaped_ flag ties them together: once it is
 * set, the pid may belong to another process and is not waited on again.
 */
#include "platform/shell/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace {

// Returns -1 when the call is not available or fails; WaitForExit then falls back to timed checks.
int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// An exit status of 3 stays 3, while a child killed by signal 9 gives 137.
int StatusToExitCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 0;
}

enum class ReapResult { kEnded, kRunning, kNoChild };

// waitpid without blocking; kEnded fills status.
ReapResult TryReap(pid_t pid, int* status) {
  for (;;) {
    const pid_t got = waitpid(pid, status, WNOHANG);
    if (got == pid) return ReapResult::kEnded;
    if (got == 0) return ReapResult::kRunning;
    if (errno != EINTR) return ReapResult::kNoChild;
  }
}

}  // namespace

// The source is left with -1 in both fields, so its destructor neither closes the descriptor nor
// reaps the child a second time.
ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : pid_(other.pid_), pidfd_(other.pidfd_), reaped_(other.reaped_) {
  other.pid_ = -1;
  other.pidfd_ = -1;
}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
  if (this != &other) {
    Release();
    pid_ = other.pid_;
    pidfd_ = other.pidfd_;
    reaped_ = other.reaped_;
    other.pid_ = -1;
    other.pidfd_ = -1;
  }
  return *this;
}

ProcessHandle::~ProcessHandle() { Release(); }

void ProcessHandle::Release() {
  if (pidfd_ >= 0) close(pidfd_);
  pidfd_ = -1;
  if (pid_ > 0 && !reaped_) {
    int status = 0;
    // This call already collects a child that has ended; only one still running needs the thread.
    if (TryReap(pid_, &status) == ReapResult::kRunning) {
      const pid_t pid = pid_;
      // The pid is captured by value because the detached thread outlives this handle.
      std::thread([pid] {
        int ignored = 0;
        while (waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
        }
      }).detach();
    }
  }
  pid_ = -1;
  reaped_ = false;
}

ProcessHandle::WaitResult ProcessHandle::WaitForExit(int timeoutMs, int* exitCode) {
  // An exit code is handed out once: a second call after kExited returns kFailed, although IsValid
  // stays true.
  if (pid_ <= 0 || reaped_) return WaitResult::kFailed;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  for (;;) {
    // Reaping comes before the deadline check, so a timeout of 0 still notices a child that has
    // already ended.
    const ReapResult reap = TryReap(pid_, &status);
    if (reap == ReapResult::kEnded) {
      reaped_ = true;
      if (exitCode) *exitCode = StatusToExitCode(status);
      return WaitResult::kExited;
    }
    if (reap == ReapResult::kNoChild) return WaitResult::kFailed;
    int waitMs = -1;
    if (timeoutMs >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      // Whole milliseconds are compared, so a remainder of less than 1 ms counts as timed out.
      if (left.count() <= 0) return WaitResult::kTimedOut;
      waitMs = static_cast<int>(left.count());
    }
    if (pidfd_ >= 0) {
      pollfd entry{pidfd_, POLLIN, 0};
      // The descriptor turns readable when the child ends. The result is not needed: after an end,
      // a timeout or an interrupting signal, the loop reaps and checks the time again.
      poll(&entry, 1, waitMs);
    } else {
      // Without a process descriptor, look again every 10 ms.
      std::this_thread::sleep_for(
          std::chrono::milliseconds(waitMs < 0 || waitMs > 10 ? 10 : waitMs));
    }
  }
}

ProcessHandle SpawnProcess(const std::string& program, const std::vector<std::string>& arguments,
                           bool searchPath, int* error, bool hidden) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  // The pointers refer to the caller's strings, which outlive the spawn call; the array must end
  // in a null pointer.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  // The child starts with no blocked signals and default handling of the ones a parent
  // commonly changes, whatever this process's threads have set.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (hidden) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  // A child gets the standard streams and nothing else, whatever this process opened without
  // close-on-exec (its log, sockets, or a library's descriptors).
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  pid_t pid = -1;
  const int result =
      searchPath ? posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ)
                 : posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The spawn functions return the error number themselves instead of setting errno.
  if (result != 0) {
    if (error) *error = result;
    return ProcessHandle();
  }
  if (error) *error = 0;
  return ProcessHandle(pid, OpenPidFd(pid));
}
