/*
 * Checks with real child processes that a later start finds the running first one and activates it
 * through a socket, and that locks, sockets and folders of other users are not taken for our own.
 * CheckSingleInstance answers true when it found an instance, so a test that wants to be the first
 * start expects false. SendActivation connects to a listener's path; with a WaitThread the
 * activation arrives as a thread message, which CountActivations takes from the queue. Most paths
 * lie in a fresh TempFolder, which keeps the tests apart.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/engine/ui_thread_messages.h"
#include "app/shell/single_instance.h"
#include "app/shell/wait_thread.h"
#include "platform/shell/activation_socket.h"
#include "platform/shell/instance_lock.h"
#include "platform/shell/private_runtime_folder.h"
#include "platform/shell/process.h"
#include "platform/win/message_loop.h"
#include "platform/win/message_queue.h"
#include "uilib/base/text_convert.h"
#include "tests/app/shell/shell_test_folders.h"

namespace {

namespace fs = std::filesystem;
using shell_testing::ScopedEnv;
using shell_testing::TempFolder;

// Gives this thread its message queue, so messages can be posted to it.
void MakeMessageQueue() {
  MSG msg{};
  // PM_NOREMOVE leaves a message that is already queued in place for CountActivations.
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
}

// Counts the activation messages that reach this thread's queue within the time given.
int CountActivations(std::chrono::milliseconds within, int enough) {
  int count = 0;
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < deadline && count < enough) {
    MSG msg{};
    // Empties the whole queue before count is compared again, so two messages waiting together
    // give 2 even when enough is 1, and a test that expects exactly 1 fails.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.hwnd == nullptr && msg.message == WM_ACTIVATE_INSTANCE) ++count;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return count;
}

// Runs this test program again as a later start of the program (see test_main.cpp); its exit
// code is 0 when it found the first instance.
int RunSecondStart(const fs::path& runtime) {
  // The link names the running binary itself, whatever argv[0] or the working directory is.
  const std::string self = fs::read_symlink("/proc/self/exe");
  // Both variables are set in this process for the child to inherit, and go back to their old
  // values on return, after the child was waited for.
  ScopedEnv marker(shell_testing::kSecondStartVariable, "1");
  ScopedEnv folder("XDG_RUNTIME_DIR", runtime.string());
  int error = 0;
  ProcessHandle child = SpawnProcess(self, {}, false, &error);
  // -1 stands for a child that did not start or did not exit within 60 seconds, apart from the 0
  // and 1 that test_main.cpp returns.
  if (!child.IsValid()) return -1;
  int code = -1;
  if (child.WaitForExit(60000, &code) != ProcessHandle::WaitResult::kExited) return -1;
  return code;
}

TEST(SingleInstance, SecondStartActivatesTheFirstThroughAPrivateSocket) {
  TempFolder runtime;
  // The child has exited when this returns, so it no longer counts as the first instance and the
  // check below can take that place.
  EXPECT_EQ(RunSecondStart(runtime.path()), 1) << "alone, a start is the first instance";
  ScopedEnv folder("XDG_RUNTIME_DIR", runtime.path().string());
  ASSERT_FALSE(CheckSingleInstance()) << "the first start";
  WaitThread waiter;
  ASSERT_TRUE(waiter.IsListening());
  // The queue has to exist before the thread id is handed over, because a message posted to a
  // thread without a queue is lost.
  MakeMessageQueue();
  waiter.SetUiThreadId(GetCurrentThreadId());
  waiter.Start();

  EXPECT_EQ(RunSecondStart(runtime.path()), 0);
  // Takes the first activation out of the queue, so the count after the next start begins at zero.
  EXPECT_EQ(CountActivations(std::chrono::seconds(20), 1), 1);
  EXPECT_EQ(RunSecondStart(runtime.path()), 0) << "every later start finds the first";
  EXPECT_EQ(CountActivations(std::chrono::seconds(20), 1), 1);

  const fs::path private_folder = runtime.path() / "OrvaneTessaro";
  struct stat info {};
  ASSERT_EQ(stat(private_folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(GetInstanceSocketPath().c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(GetInstanceSocketPath(),
            (private_folder / WideToUtf8(GetInstanceEventName())).string());

  // The stop request comes before the wake, so the thread finds it already set when its wait ends.
  waiter.SignalStop(true);
  waiter.Wake();
  waiter.Join();
}

TEST(SingleInstance, NoActivationAfterTheStopRequest) {
  TempFolder runtime;
  const std::string path = (runtime.path() / "activate").string();
  WaitThread waiter(path);
  MakeMessageQueue();
  waiter.SetUiThreadId(GetCurrentThreadId());
  waiter.Start();
  // Stopping before sending fixes the order: the connection is accepted as sent, yet must not turn
  // into a message.
  waiter.SignalStop(true);
  EXPECT_TRUE(SendActivation(path));
  waiter.Join();  // the connection ends the wait, and the stop request the thread
  // Counted after Join, when the thread can post nothing more, so a wrongly posted message would
  // already be in the queue.
  EXPECT_EQ(CountActivations(std::chrono::milliseconds(300), 1), 0);
}

TEST(SingleInstance, AnotherUserCannotReachTheChannel) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempFolder runtime;
  ScopedEnv folder("XDG_RUNTIME_DIR", runtime.path().string());
  const std::string path = GetInstanceSocketPath();
  ASSERT_FALSE(path.empty());
  ActivationListener listener(path);
  ASSERT_TRUE(listener.IsOpen());
  const pid_t child = fork();
  if (child == 0) {
    // The group goes first, since a process that has given up root may no longer change it.
    const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
    // Exit codes are 2 for a failed change of user, 1 for a connection that was made and 0 for one
    // refused. _exit ends the child here, so it neither removes the parent's folder nor runs
    // further tests.
    _exit(!dropped ? 2 : SendActivation(path) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "another user connected";
  EXPECT_NE(listener.Wait(100), ActivationListener::WaitResult::kActivated);
}

TEST(SingleInstance, SeveralStartsTogetherGiveActivationsButNeverData) {
  TempFolder runtime;
  const std::string path = (runtime.path() / "activate").string();
  ActivationListener listener(path);
  ASSERT_TRUE(listener.IsOpen());
  // Nobody waits yet, so the connections queue up on the listening socket.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(SendActivation(path));
  EXPECT_EQ(listener.Wait(10000), ActivationListener::WaitResult::kActivated);
  EXPECT_EQ(listener.Wait(0), ActivationListener::WaitResult::kTimedOut)
      << "the three waiting connections gave one activation";
  // Called before the wait starts, to show that a wake is kept until the next Wait.
  listener.Wake();
  EXPECT_EQ(listener.Wait(10000), ActivationListener::WaitResult::kWoken);
  EXPECT_FALSE(SendActivation((runtime.path() / "nobody-listens").string()));
}

TEST(InstanceLockTest, HeldOnceAndFreedWhenTheHolderDies) {
  TempFolder runtime;
  const std::string path = (runtime.path() / "lock").string();
  {
    InstanceLock first(path);
    EXPECT_EQ(first.result(), InstanceLock::Result::kAcquired);
    // Both locks are in one process, so the holder must count per lock object: a plain POSIX
    // record lock would be granted to the same process again.
    EXPECT_EQ(InstanceLock(path).result(), InstanceLock::Result::kHeldElsewhere);
  }
  // The first lock ended with the block above, and an unnamed lock like this one is released at
  // the end of its own statement.
  EXPECT_EQ(InstanceLock(path).result(), InstanceLock::Result::kAcquired);

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    InstanceLock lock(path);
    (void)!write(ready[1], "x", 1);
    pause();
    _exit(0);
  }
  char byte = 0;
  // Blocks until the child's byte arrives, which it writes only after its attempt to lock.
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  EXPECT_EQ(InstanceLock(path).result(), InstanceLock::Result::kHeldElsewhere);
  // SIGKILL lets no destructor run, so only the kernel's clean-up can free the lock; the waitpid
  // makes sure that has happened before the next try.
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(InstanceLock(path).result(), InstanceLock::Result::kAcquired) << "no stale lock";
  close(ready[0]);
  close(ready[1]);

  // The link's target does not exist, so an open that creates files and follows links would make
  // it.
  fs::create_symlink(runtime.path() / "elsewhere", runtime.path() / "link");
  EXPECT_EQ(InstanceLock((runtime.path() / "link").string()).result(),
            InstanceLock::Result::kFailed);
  EXPECT_FALSE(fs::exists(runtime.path() / "elsewhere")) << "never created through a link";
}

// Another user's lock (held) and listening socket, left in the folder from a time it was open to
// others: this start neither ends nor connects to them.
TEST(SingleInstance, AnotherUsersLockAndSocketAreNotTakenForAnInstance) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempFolder runtime;
  ScopedEnv folder("XDG_RUNTIME_DIR", runtime.path().string());
  const fs::path ours = runtime.path() / "OrvaneTessaro";
  fs::create_directory(ours);
  // Both paths are asked for before the folders are opened to all, since PrivateRuntimeFolder sets
  // a folder back to owner-only and could shut the stranger out.
  const std::string lock_path = GetInstanceLockPath();
  const std::string socket_path = GetInstanceSocketPath();
  ASSERT_FALSE(lock_path.empty());
  ASSERT_FALSE(socket_path.empty());
  fs::permissions(runtime.path(), fs::perms::all);
  fs::permissions(ours, fs::perms::all);

  // The stranger reports through ready that its lock and socket are up, then holds both until done
  // tells it that this start has tried.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t stranger = fork();
  if (stranger == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    InstanceLock lock(lock_path);
    ActivationListener listener(socket_path);
    if (lock.result() != InstanceLock::Result::kAcquired || !listener.IsOpen()) _exit(3);
    chmod(lock_path.c_str(), 0666);
    (void)!write(ready[1], "x", 1);
    char byte = 0;
    (void)!read(done[0], &byte, 1);
    // A connection made meanwhile would still be queued, so a wait of 0 is enough to see it.
    _exit(listener.Wait(0) == ActivationListener::WaitResult::kActivated ? 1 : 0);
  }
  close(ready[1]);  // so a stranger that fails to set up ends the read
  close(done[0]);
  char byte = 0;
  if (read(ready[0], &byte, 1) != 1) {
    int status = 0;
    waitpid(stranger, &status, 0);
    FAIL() << "the stranger could not set up: " << WEXITSTATUS(status);
  }
  EXPECT_FALSE(CheckSingleInstance()) << "another user's lock ended this start";
  EXPECT_FALSE(SendActivation(socket_path));
  (void)!write(done[1], "x", 1);
  int status = 0;
  ASSERT_EQ(waitpid(stranger, &status, 0), stranger);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the stranger's socket was connected to";
  struct stat info {};
  ASSERT_EQ(stat(lock_path.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, geteuid()) << "the lock file is ours now";
  close(ready[0]);
  close(done[1]);
}

TEST(PrivateRuntimeFolderTest, ARelativeRuntimeVariableIsNoRuntimeFolder) {
  ScopedEnv folder("XDG_RUNTIME_DIR", "relative/run");
  const std::string made = PrivateRuntimeFolder("OrvaneTessaro-relative-test");
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(made[0], '/') << made;
  // This folder lies outside any TempFolder, so the test removes it itself.
  fs::remove(made);
}

TEST(PrivateRuntimeFolderTest, MadePrivateAndNeverALink) {
  TempFolder runtime;
  ScopedEnv folder("XDG_RUNTIME_DIR", runtime.path().string());
  fs::create_directory(runtime.path() / "open");
  fs::permissions(runtime.path() / "open", fs::perms::all);
  // A folder of our own that is too open is tightened and used, while the cases below give an
  // empty string.
  EXPECT_EQ(PrivateRuntimeFolder("open"), (runtime.path() / "open").string());
  EXPECT_EQ(fs::status(runtime.path() / "open").permissions() & fs::perms::all,
            fs::perms::owner_all);
  fs::create_directory(runtime.path() / "target");
  // The target is an ordinary folder of ours, so the link alone is the reason for the refusal.
  fs::create_directory_symlink(runtime.path() / "target", runtime.path() / "linked");
  EXPECT_EQ(PrivateRuntimeFolder("linked"), "");
  EXPECT_EQ(PrivateRuntimeFolder("a/b"), "");
  // Only root can give a folder away; the checks above still run for other users.
  if (geteuid() == 0) {
    fs::create_directory(runtime.path() / "theirs");
    ASSERT_EQ(chown((runtime.path() / "theirs").c_str(), 65534, 65534), 0);
    EXPECT_EQ(PrivateRuntimeFolder("theirs"), "") << "another user's folder";
  }
}

}  // namespace
