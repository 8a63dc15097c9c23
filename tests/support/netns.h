#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testsupport {

// Empty when this process may create network namespaces (root, a working `ip netns`), else the
// reason it may not. Probed once per process.
std::string NetnsUnavailableReason();

// Skips the current test with a clear message when namespaces are unavailable.
#define SKIP_WITHOUT_NETNS()                                                           \
  do {                                                                                 \
    std::string netns_reason = ::testsupport::NetnsUnavailableReason();                \
    if (!netns_reason.empty()) GTEST_SKIP() << "network namespaces: " << netns_reason; \
  } while (0)

// Runs a program with arguments (no shell) and waits; returns its exit status, -1 when it could
// not run. Its output (stdout and stderr) goes to *output when given.
int RunCommand(const std::vector<std::string>& argv, std::string* output = nullptr);

// A process started in a namespace; terminated (SIGTERM, then SIGKILL after 3 s) and reaped on
// destruction.
class ChildProcess {
 public:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  // Waits up to timeout_ms for the process to end; true with its wait status when it did.
  bool Wait(int timeout_ms, int* status = nullptr);
  // SIGTERM, then SIGKILL if it has not ended within 3 s; reaps it.
  void Terminate();

 private:
  pid_t pid_;
  bool reaped_ = false;
};

// One veth pair between the two namespaces: its interface names and addresses (dotted, /24).
struct NetnsLink {
  std::string ifname_a;
  std::string ifname_b;
  std::string address_a;
  std::string address_b;
};

// Two fresh network namespaces with uniquely named, joined by one veth pair (10.231.1.1/24 in
// A, 10.231.1.2/24 in B), loopback up and the multicast range routed through the pair in both.
// Everything is removed on destruction, also after a failed test.
class NetnsPair {
 public:
  enum class Side { kA, kB };

  // Test thread. Null with *error set when any step fails (what was made is removed again).
  static std::unique_ptr<NetnsPair> Create(std::string* error);
  NetnsPair(const NetnsPair&) = delete;
  NetnsPair& operator=(const NetnsPair&) = delete;
  ~NetnsPair();

  const std::string& name(Side side) const { return side == Side::kA ? name_a_ : name_b_; }
  const NetnsLink& link(size_t index) const { return links_[index]; }
  size_t link_count() const { return links_.size(); }

  // Adds another veth pair (10.231.N.1/24 and .2/24 for the N-th link), up, no multicast
  // route; returns its index, or -1 with *error set.
  int AddLink(std::string* error);
  // Adds or removes an address ("10.231.9.1/24") on an interface of one side.
  bool AddAddress(Side side, const std::string& ifname, const std::string& cidr,
                  std::string* error = nullptr);
  bool RemoveAddress(Side side, const std::string& ifname, const std::string& cidr,
                     std::string* error = nullptr);
  // Random loss on an interface's egress through netem; false with *error when the kernel has
  // no netem (the caller then skips).
  bool SetLoss(Side side, const std::string& ifname, double percent, std::string* error);

  // Runs fn on a new thread that has entered the namespace, and waits for it. Threads and
  // sockets fn creates belong to the namespace. False when the namespace could not be entered.
  bool RunIn(Side side, const std::function<void()>& fn) const;
  // Enters the namespace on the calling thread (a thread of the caller's own, never the test's
  // main thread); threads it starts afterwards inherit it.
  bool EnterOnThisThread(Side side) const;
  // Starts a program inside the namespace; null with *error set on failure. stdout_path, when
  // not empty, receives its standard output.
  std::unique_ptr<ChildProcess> Spawn(Side side, const std::vector<std::string>& argv,
                                      std::string* error,
                                      const std::string& stdout_path = "") const;

 private:
  NetnsPair() = default;
  bool Ip(Side side, const std::vector<std::string>& args, std::string* error) const;

  std::string name_a_;
  std::string name_b_;
  std::vector<NetnsLink> links_;
};

}  // namespace testsupport
