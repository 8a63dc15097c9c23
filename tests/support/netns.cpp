#include "tests/support/netns.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

extern char** environ;

namespace testsupport {
namespace {

std::string NetnsPath(const std::string& name) { return "/run/netns/" + name; }

std::vector<char*> ArgvPointers(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const auto& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

bool EnterNamespace(const std::string& name) {
  int fd = open(NetnsPath(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = setns(fd, CLONE_NEWNET) == 0;
  close(fd);
  return ok;
}

std::string UniquePrefix() {
  static std::atomic<int> counter{0};
  return "pst" + std::to_string(getpid()) + "_" + std::to_string(counter++);
}

}  // namespace

int RunCommand(const std::vector<std::string>& argv, std::string* output) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
  std::vector<char*> args = ArgvPointers(argv);
  pid_t pid = -1;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  std::string text;
  char buffer[512];
  ssize_t n;
  while (spawned == 0 && (n = read(pipe_fds[0], buffer, sizeof(buffer))) > 0)
    text.append(buffer, n);
  close(pipe_fds[0]);
  if (output) *output = text;
  if (spawned != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string NetnsUnavailableReason() {
  static std::once_flag once;
  static std::string reason;
  std::call_once(once, [] {
    if (geteuid() != 0) {
      reason = "the tests need root to create network namespaces";
      return;
    }
    std::string probe = UniquePrefix() + "probe";
    std::string output;
    if (RunCommand({"ip", "netns", "add", probe}, &output) != 0) {
      reason = "`ip netns add` failed: " + output;
      return;
    }
    RunCommand({"ip", "netns", "del", probe});
  });
  return reason;
}

ChildProcess::~ChildProcess() { Terminate(); }

bool ChildProcess::Wait(int timeout_ms, int* status) {
  if (reaped_) return true;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    int local_status = 0;
    pid_t done = waitpid(pid_, &local_status, WNOHANG);
    if (done == pid_ || (done < 0 && errno == ECHILD)) {
      reaped_ = true;
      if (status) *status = local_status;
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void ChildProcess::Terminate() {
  if (reaped_ || pid_ <= 0) return;
  kill(pid_, SIGTERM);
  if (!Wait(3000)) {
    kill(pid_, SIGKILL);
    Wait(10000);
  }
}

std::unique_ptr<NetnsPair> NetnsPair::Create(std::string* error) {
  std::unique_ptr<NetnsPair> pair(new NetnsPair());
  std::string prefix = UniquePrefix();
  std::string output;
  if (RunCommand({"ip", "netns", "add", prefix + "a"}, &output) != 0) {
    *error = "ip netns add: " + output;
    return nullptr;
  }
  pair->name_a_ = prefix + "a";
  if (RunCommand({"ip", "netns", "add", prefix + "b"}, &output) != 0) {
    *error = "ip netns add: " + output;
    return nullptr;
  }
  pair->name_b_ = prefix + "b";
  if (!pair->Ip(Side::kA, {"link", "set", "lo", "up"}, error) ||
      !pair->Ip(Side::kB, {"link", "set", "lo", "up"}, error) || pair->AddLink(error) < 0) {
    return nullptr;
  }
  const NetnsLink& first = pair->links_[0];
  if (!pair->Ip(Side::kA, {"route", "add", "224.0.0.0/4", "dev", first.ifname_a}, error) ||
      !pair->Ip(Side::kB, {"route", "add", "224.0.0.0/4", "dev", first.ifname_b}, error)) {
    return nullptr;
  }
  return pair;
}

NetnsPair::~NetnsPair() {
  // Deleting a namespace removes its end of every veth pair, and with it the peer end.
  if (!name_a_.empty()) RunCommand({"ip", "netns", "del", name_a_});
  if (!name_b_.empty()) RunCommand({"ip", "netns", "del", name_b_});
}

bool NetnsPair::Ip(Side side, const std::vector<std::string>& args, std::string* error) const {
  std::vector<std::string> argv = {"ip", "-n", name(side)};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string output;
  if (RunCommand(argv, &output) == 0) return true;
  if (error) {
    *error = "";
    for (const auto& arg : argv) *error += arg + " ";
    *error += "failed: " + output;
  }
  return false;
}

int NetnsPair::AddLink(std::string* error) {
  size_t index = links_.size();
  std::string subnet = "10.231." + std::to_string(index + 1) + ".";
  NetnsLink link{"veth" + std::to_string(index) + "a", "veth" + std::to_string(index) + "b",
                 subnet + "1", subnet + "2"};
  std::string output;
  // Both ends are made inside the namespaces, so their names never meet the host's.
  if (RunCommand({"ip", "link", "add", link.ifname_a, "netns", name_a_, "type", "veth", "peer",
                  "name", link.ifname_b, "netns", name_b_},
                 &output) != 0) {
    if (error) *error = "ip link add veth: " + output;
    return -1;
  }
  if (!AddAddress(Side::kA, link.ifname_a, link.address_a + "/24", error) ||
      !AddAddress(Side::kB, link.ifname_b, link.address_b + "/24", error) ||
      !Ip(Side::kA, {"link", "set", link.ifname_a, "up"}, error) ||
      !Ip(Side::kB, {"link", "set", link.ifname_b, "up"}, error)) {
    return -1;
  }
  links_.push_back(link);
  return static_cast<int>(index);
}

bool NetnsPair::AddAddress(Side side, const std::string& ifname, const std::string& cidr,
                           std::string* error) {
  return Ip(side, {"addr", "add", cidr, "dev", ifname}, error);
}

bool NetnsPair::RemoveAddress(Side side, const std::string& ifname, const std::string& cidr,
                              std::string* error) {
  return Ip(side, {"addr", "del", cidr, "dev", ifname}, error);
}

bool NetnsPair::SetLoss(Side side, const std::string& ifname, double percent, std::string* error) {
  return RunCommand({"ip", "netns", "exec", name(side), "tc", "qdisc", "replace", "dev", ifname,
                     "root", "netem", "loss", std::to_string(percent) + "%"},
                    error) == 0;
}

bool NetnsPair::EnterOnThisThread(Side side) const { return EnterNamespace(name(side)); }

bool NetnsPair::RunIn(Side side, const std::function<void()>& fn) const {
  bool entered = false;
  std::thread runner([&] {
    entered = EnterNamespace(name(side));
    if (entered) fn();
  });
  runner.join();
  return entered;
}

std::unique_ptr<ChildProcess> NetnsPair::Spawn(Side side, const std::vector<std::string>& argv,
                                               std::string* error,
                                               const std::string& stdout_path) const {
  // Everything that allocates happens before fork: the child only makes system calls.
  int ns_fd = open(NetnsPath(name(side)).c_str(), O_RDONLY | O_CLOEXEC);
  if (ns_fd < 0) {
    *error = "cannot open " + NetnsPath(name(side));
    return nullptr;
  }
  int out_fd = -1;
  if (!stdout_path.empty()) {
    out_fd = open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out_fd < 0) {
      close(ns_fd);
      *error = "cannot create " + stdout_path;
      return nullptr;
    }
  }
  std::vector<char*> args = ArgvPointers(argv);
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    // A test that dies must not leave its peer running: the orphan would hold the test's
    // output pipe open and stall the test runner.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(125);
    if (setns(ns_fd, CLONE_NEWNET) != 0) _exit(126);
    if (out_fd >= 0) dup2(out_fd, STDOUT_FILENO);
    execv(args[0], args.data());
    _exit(127);
  }
  close(ns_fd);
  if (out_fd >= 0) close(out_fd);
  if (pid < 0) {
    *error = "fork failed";
    return nullptr;
  }
  return std::make_unique<ChildProcess>(pid);
}

}  // namespace testsupport
