/*
 * Runs the manager on real sockets inside one Linux network namespace and puts a simulated
 * receiver, or a plain UDP socket, in the other. SetUp starts the manager and waits for its first
 * socket and its first network report, so a test begins from a settled state. The tests then add
 * or remove addresses, or send datagrams, and read the outcome from the observer's calls, copies
 * of device entries, socket and thread counts, or the simulator's log. The manager works on its
 * own threads, so results are polled for with a time limit.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/engine/device_table.h"
#include "app/engine/engine_clock.h"
#include "app/engine/group_talk_manager.h"
#include "app/engine/interface_socket.h"
#include "app/engine/local_address_source.h"
#include "app/engine/message_ids.h"
#include "app/engine/signalling_messages.h"
#include "tests/app/engine/engine_fakes.h"
#include "tests/support/netns.h"
#include "tests/support/netns_udp_socket.h"

namespace {

using testsupport::NetnsPair;
using Side = NetnsPair::Side;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kSimPath = std::string(TEST_BINARY_ROOT) + "/tools/receiver-sim/receiver-sim";

// Polls every 20 ms and asks once more after the deadline, so a condition that came true during
// the last sleep still counts. The time spent in done() comes on top of the timeout.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return done();
}

// rfind with position 0 can match only at the start of a line, so this tests for a prefix without
// searching the whole text.
bool Contains(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const auto& line : lines)
    if (line.rfind(prefix, 0) == 0) return true;
  return false;
}

// Linux keeps one entry in this directory for each thread of the process, so counting entries
// counts threads, including those that run inside namespace A.
std::size_t ThreadCount() {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    (void)entry;
    ++count;
  }
  return count;
}

// The thread count once it has stayed the same for 200 ms (sockets start threads as they set up).
std::size_t SettledThreadCount() {
  std::size_t last = ThreadCount();
  // Four equal readings in a row, 50 ms apart, end the loop; any change sets the count back to 0.
  // There is no time limit, so it returns only once the number of threads holds still.
  for (int same = 0; same < 4;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::size_t now = ThreadCount();
    same = now == last ? same + 1 : 0;
    last = now;
  }
  return last;
}

// A file that does not exist gives an empty string, which StartSim relies on while it waits for
// the log to appear.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The program's address source, counting its scans.
class CountingAddressSource final : public LocalAddressSource {
 public:
  // Only the pointer is kept, so the counter must outlive the source. It is atomic because the
  // test reads it while the manager's threads may be scanning.
  explicit CountingAddressSource(std::atomic<int>* scans)
      : real_(MakeInterfaceAddressSource()), scans_(scans) {}
  std::optional<std::vector<uint32_t>> Scan() override {
    // Counted before the real scan, so a scan that yields nothing is counted as well.
    ++*scans_;
    return real_->Scan();
  }
  bool WaitForChange() override { return real_->WaitForChange(); }
  void Interrupt() override { real_->Interrupt(); }

 private:
  std::unique_ptr<LocalAddressSource> real_;
  std::atomic<int>* scans_;
};

// The real manager (getifaddrs, CGroupTalk) in namespace A; the simulated receiver in B.
class GroupTalkManagerNetnsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_NETNS();
    std::string error;
    pair_ = NetnsPair::Create(&error);
    ASSERT_TRUE(pair_) << error;
    // mkdtemp writes the generated name over the X characters, so this has to be a writable array
    // and not a string literal.
    char dir[] = "/tmp/engine-netns-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    dir_ = dir;
    // Threads started from a thread inside namespace A (watch, worker, sockets) stay in it.
    std::thread starter([this] {
      // Entering a namespace affects only the calling thread, so a short-lived thread does it and
      // the test's own thread stays outside. On failure manager_ stays null, and the assertion
      // after the join reports it.
      if (!pair_->EnterOnThisThread(Side::kA)) return;
      manager_ = std::make_unique<GroupTalkManager>(
          SystemEngineClock(), std::make_unique<CountingAddressSource>(&scans_),
          MakeGroupTalkSocketFactory());
      // Set before Init, so that the first network report, which SetUp waits for below, cannot be
      // missed.
      manager_->SetObserver(&observer_);
      manager_->Init();
    });
    starter.join();
    ASSERT_TRUE(manager_) << "could not enter namespace A";
    ASSERT_TRUE(WaitUntil([this] { return manager_->SocketCount() == 1; }, 5s));
    // The watch reports the change only after it has released the socket map.
    ASSERT_TRUE(WaitUntil([this] { return Contains(observer_.Calls(), "network"); }, 5s));
  }

  // Runs even when SetUp stopped at a failed assertion, so each member may still be empty here.
  // The simulator and the manager go before the directory that holds the log.
  void TearDown() override {
    sim_.reset();
    manager_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // The extra options follow the fixed ones. It returns once the log has some content, so the
  // test's next step does not run ahead of the simulator's start.
  void StartSim(std::vector<std::string> extra) {
    std::vector<std::string> argv = {kSimPath, "--bind-ip", pair_->link(0).address_b, "--log",
                                     log_path()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    std::string error;
    sim_ = pair_->Spawn(Side::kB, argv, &error);
    ASSERT_TRUE(sim_) << error;
    ASSERT_TRUE(WaitUntil([this] { return !ReadFile(log_path()).empty(); }, 5s));
  }

  std::string log_path() const { return dir_ + "/sim.log"; }

  // Returns a copy of the entry as it is now; call again to see later changes. For a guid not in
  // the table the copy's guid stays empty, which the sweep test uses to wait for the device.
  STRU_Peer Device(const std::string& guid) {
    STRU_Peer device;
    manager_->GetDeviceInfo(device, guid);
    return device;
  }

  // Sends the device a share request as the session controller does; returns its session id.
  std::string SendShareRequest(const std::string& guid) {
    const STRU_Peer device = Device(guid);
    std::string sid = ProcessMessageIds().NewSid(device.guid);
    signalling::OutgoingMessage request =
        signalling::BuildScreenSharedRQ(device, sid, ProcessMessageIds().NewMsgId());
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns the sid.
    EXPECT_TRUE(manager_->SendToPeer(device.guid, request.text.data(),
                                     static_cast<int>(request.text.size())));
    return sid;
  }

  // Members are destroyed in reverse order, so the namespaces, the scan counter and the observer
  // are declared before manager_, which uses them until it is gone.
  std::unique_ptr<NetnsPair> pair_;
  std::atomic<int> scans_{0};
  std::string dir_;
  enginetest::RecordingObserver observer_;
  std::unique_ptr<GroupTalkManager> manager_;
  std::unique_ptr<testsupport::ChildProcess> sim_;
};

TEST_F(GroupTalkManagerNetnsTest, DiscoveryThroughTheGroupEntersTheDevice) {
  const auto& link = pair_->link(0);
  // No report before a query: the device can only come from the answer to ours.
  StartSim({"--guid", "G-DISCO", "--name", "客厅电视 <b>#1*", "--width", "1280", "--height", "720",
            "--report-interval-ms", "600000", "--report-active-to", "unicast"});
  // Cleared so that the found call awaited below can only come from the query that follows.
  observer_.ClearCalls();
  manager_->SendFindDevice();
  ASSERT_TRUE(WaitUntil([this] { return Contains(observer_.Calls(), "found G-DISCO 1 0"); }, 5s))
      << ReadFile(log_path());

  STRU_Peer device = Device("G-DISCO");
  EXPECT_EQ(device.name, "客厅电视 <b>#1*");
  EXPECT_EQ(device.ip, link.address_b);
  EXPECT_EQ(device.port, 30001);
  // The local address and port are those of the manager's own socket in namespace A, the one on
  // which the answer arrived.
  EXPECT_EQ(device.local_ip, link.address_a);
  EXPECT_EQ(device.local_port, 30001);
  EXPECT_EQ(device.recv_width, 1280);
  EXPECT_EQ(device.recv_height, 720);
  EXPECT_NE(ReadFile(log_path()).find("FindDevice"), std::string::npos);
}

TEST_F(GroupTalkManagerNetnsTest, ReportingDeviceStaysAndIsSweptAfterThreeSilentSeconds) {
  StartSim({"--guid", "G-SWEEP", "--report-interval-ms", "500"});
  manager_->SendFindDevice();
  ASSERT_TRUE(WaitUntil([this] { return !Device("G-SWEEP").guid.empty(); }, 5s));

  // The main window sweeps every second; sweep more often to time the removal closely.
  auto sweep = [this] {
    std::vector<std::string> erased;
    // The removal works on the manager's own map inside the callback, not on a copy. It is given
    // the system clock because last_seen is compared with that clock.
    manager_->ForEachDevice([&](DeviceMap& devices) {
      erased = RemoveStaleDevices(devices, std::chrono::system_clock::now());
    });
    return erased;
  };
  // Four seconds is longer than the three a silent device is allowed, so an entry that the 500 ms
  // reports failed to refresh would be swept within this loop.
  auto until = Clock::now() + 4s;
  while (Clock::now() < until) {
    ASSERT_TRUE(sweep().empty()) << "a reporting device was swept";
    std::this_thread::sleep_for(100ms);
  }

  sim_->Terminate();
  // Read after the simulator is told to stop, so that the silence is measured from its final
  // report.
  auto last_seen = Device("G-SWEEP").last_seen;
  std::vector<std::string> erased;
  ASSERT_TRUE(WaitUntil(
      [&] {
        erased = sweep();
        return !erased.empty();
      },
      10s));
  EXPECT_EQ(erased, std::vector<std::string>{"G-SWEEP"});
  auto silent = std::chrono::system_clock::now() - last_seen;
  // The lower bound is the rule itself. The upper one leaves three more seconds for polling and a
  // slow machine.
  EXPECT_GT(silent, 3s);
  EXPECT_LT(silent, 6s);
}

TEST_F(GroupTalkManagerNetnsTest, ManualDeviceIsReachedOnPort30001AndAnswersBack) {
  const auto& link = pair_->link(0);
  StartSim({"--guid", "G-MANUAL", "--report-interval-ms", "600000"});
  ASSERT_TRUE(manager_->AddManualDevice(link.address_b));
  // A typed-in device is filed under its address, which serves as its guid. Its empty local_ip
  // shows that no socket has been tied to it yet.
  STRU_Peer manual = Device(link.address_b);
  ASSERT_TRUE(manual.local_ip.empty());

  observer_.ClearCalls();
  const std::string sid = SendShareRequest(manual.guid);

  // The device acknowledges and replies to the socket the request left from.
  ASSERT_TRUE(WaitUntil(
      [&] {
        // The call may carry the simulator's guid or an empty one, so both forms are accepted. The
        // sid is new for this request and ties the reply to it.
        auto calls = observer_.Calls();
        return Contains(calls, "message [G-MANUAL] [" + sid + "] [") ||
               Contains(calls, "message [] [" + sid + "] [");
      },
      5s))
      << ReadFile(log_path());
  std::string log = ReadFile(log_path());
  EXPECT_NE(log.find("ScreenSharedRQ"), std::string::npos);
  // The simulator must have seen the request come from port 30001 on A's address, the manager's
  // listening socket, since that is where its answers go.
  EXPECT_NE(log.find(link.address_a + ":30001"), std::string::npos);
}

// A third host announcing itself under the typed-in address, every 100 ms for longer than a
// silent device is held, never draws the share request away from the address the user typed.
TEST_F(GroupTalkManagerNetnsTest, ATypedInDeviceIsReachedAtItsAddressWhateverAnotherHostClaims) {
  const auto& link = pair_->link(0);
  StartSim({"--guid", "G-MANUAL", "--report-interval-ms", "600000"});
  std::string error;
  ASSERT_TRUE(pair_->AddAddress(Side::kB, link.ifname_b, "10.231.1.3/24", &error)) << error;
  // Port 0 lets the system choose a free port, so the claimant is told apart from the simulator by
  // both address and port.
  testsupport::NetnsUdpSocket claimant(*pair_, Side::kB, "10.231.1.3", 0);
  ASSERT_TRUE(claimant.bound());
  ASSERT_TRUE(manager_->AddManualDevice(link.address_b));
  // The claim uses the typed-in address as its GUID, the very key under which the manual entry is
  // stored, so it aims at that entry and not at a new one.
  const std::string claim = R"({"CMD":"ReportDeviceActive","GUID":")" + link.address_b +
                            R"(","DeviceName":")" + link.address_b + R"("})";
  for (auto until = Clock::now() + 5s; Clock::now() < until; std::this_thread::sleep_for(100ms))
    claimant.SendTo(claim, link.address_a, 30001);

  STRU_Peer manual = Device(link.address_b);
  EXPECT_TRUE(manual.manual);
  EXPECT_EQ(manual.ip, link.address_b);
  EXPECT_EQ(manual.port, 30001);
  SendShareRequest(manual.guid);
  EXPECT_TRUE(WaitUntil(
      [&] { return ReadFile(log_path()).find("ScreenSharedRQ") != std::string::npos; }, 5s))
      << ReadFile(log_path());
  // Checked after the simulator has logged the request. A full second without a datagram shows
  // that no copy went to the claimant.
  std::string heard;
  EXPECT_FALSE(claimant.Receive(&heard, nullptr, 1s)) << "the claimant got: " << heard;
}

TEST_F(GroupTalkManagerNetnsTest, InterfaceThatAppearsAndVanishesGetsAndLosesItsSocket) {
  const auto& link = pair_->link(0);
  observer_.ClearCalls();
  std::string error;
  ASSERT_TRUE(pair_->AddAddress(Side::kA, link.ifname_a, "10.231.1.77/24", &error)) << error;
  ASSERT_TRUE(WaitUntil([this] { return manager_->SocketCount() == 2; }, 3s));
  // Waiting for exactly one report before the address is removed keeps the two changes apart; done
  // back to back, they might be seen as one.
  ASSERT_TRUE(WaitUntil([this] { return observer_.Calls().size() == 1; }, 3s));

  ASSERT_TRUE(pair_->RemoveAddress(Side::kA, link.ifname_a, "10.231.1.77/24", &error)) << error;
  ASSERT_TRUE(WaitUntil([this] { return manager_->SocketCount() == 1; }, 3s));
  ASSERT_TRUE(WaitUntil([this] { return observer_.Calls().size() == 2; }, 3s));
  EXPECT_EQ(observer_.Calls(), (std::vector<std::string>{"network", "network"}));
}

// The addresses are read when the kernel says they changed, not on a clock: a quiet host is
// never scanned, and an address that comes or goes is still noticed.
TEST_F(GroupTalkManagerNetnsTest, AddressesAreReadOnlyWhenTheyChange) {
  // Quiet means that no scan started within 300 ms. WaitUntil repeats the check, so the scans that
  // follow start-up can die down first.
  auto quiet = [this] {
    int before = scans_;
    std::this_thread::sleep_for(300ms);
    return scans_ == before;
  };
  ASSERT_TRUE(WaitUntil(quiet, 5s)) << scans_ << " scans and counting";
  // The starting point for the limit below: one address added and one removed may cost at most
  // four scans together.
  const int settled = scans_;
  const auto& link = pair_->link(0);
  std::string error;
  ASSERT_TRUE(pair_->AddAddress(Side::kA, link.ifname_a, "10.231.1.66/24", &error)) << error;
  ASSERT_TRUE(WaitUntil([this] { return manager_->SocketCount() == 2; }, 3s));
  ASSERT_TRUE(pair_->RemoveAddress(Side::kA, link.ifname_a, "10.231.1.66/24", &error)) << error;
  ASSERT_TRUE(WaitUntil([this] { return manager_->SocketCount() == 1; }, 3s));
  ASSERT_TRUE(WaitUntil(quiet, 5s)) << scans_ << " scans and counting";
  // A notice or a burst of them per change, never a steady pace.
  EXPECT_LE(scans_ - settled, 4);
}

TEST_F(GroupTalkManagerNetnsTest, FlappingAddressLeavesNoSocketThreadBehind) {
  const auto& link = pair_->link(0);
  std::size_t baseline = SettledThreadCount();
  std::string error;
  // Some sockets are stopped while still setting up; each must end both of its threads.
  for (int flap = 0; flap < 6; ++flap) {
    ASSERT_TRUE(pair_->AddAddress(Side::kA, link.ifname_a, "10.231.1.88/24", &error)) << error;
    // The pauses grow from 40 ms to 190 ms (40 + 30 * 5), so that the sockets are stopped at
    // different stages of their set-up.
    std::this_thread::sleep_for(std::chrono::milliseconds(40 + 30 * flap));
    ASSERT_TRUE(pair_->RemoveAddress(Side::kA, link.ifname_a, "10.231.1.88/24", &error)) << error;
    std::this_thread::sleep_for(std::chrono::milliseconds(40 + 30 * flap));
  }
  ASSERT_TRUE(WaitUntil([this] { return manager_->SocketCount() == 1; }, 3s));
  // The socket count can fall before the threads have ended, so the thread count gets its own
  // wait. It must return to exactly the baseline, as a single thread left by any of the six rounds
  // would show.
  EXPECT_TRUE(WaitUntil([&] { return ThreadCount() == baseline; }, 3s))
      << ThreadCount() << " threads, " << baseline << " before";
}

TEST_F(GroupTalkManagerNetnsTest, InterfaceThatGoesDownLosesItsSocket) {
  const auto& link = pair_->link(0);
  const std::string& ns = pair_->name(Side::kA);
  // Taking the link down leaves its IPv4 address configured, so the socket has to go because of
  // the interface's state and not because an address vanished.
  ASSERT_EQ(testsupport::RunCommand({"ip", "-n", ns, "link", "set", link.ifname_a, "down"}), 0);
  EXPECT_TRUE(WaitUntil([this] { return manager_->SocketCount() == 0; }, 3s));
  ASSERT_EQ(testsupport::RunCommand({"ip", "-n", ns, "link", "set", link.ifname_a, "up"}), 0);
  EXPECT_TRUE(WaitUntil([this] { return manager_->SocketCount() == 1; }, 3s));
}

// The PC leaves its network mid-share for another on which some host has the device's old
// address (here as the gateway): the session's messages never go out through the new network.
TEST_F(GroupTalkManagerNetnsTest, ASessionNeverSpeaksThroughAnotherNetwork) {
  const testsupport::NetnsLink home = pair_->link(0);
  // The system picks this port, and the message below still arrives here, so the manager must
  // answer the port a report came from and not a fixed 30001.
  testsupport::NetnsUdpSocket device(*pair_, Side::kB, home.address_b, 0);
  ASSERT_TRUE(device.bound());
  // Reported about once a second, as a device does: a fresh link may lose the first datagram.
  ASSERT_TRUE(WaitUntil(
      [&] {
        device.SendTo(R"({"CMD":"ReportDevice","GUID":"G-HOME","DeviceName":"Home"})",
                      home.address_a, 30001);
        return WaitUntil([&] { return Device("G-HOME").local_ip == home.address_a; }, 1s);
      },
      5s));
  manager_->PinSessionDevice("G-HOME");
  const std::string message = "{\"CMD\":\"ScreenSharedRQ\"}";
  // This send must work before the move; otherwise the refusals at the end would prove nothing
  // about the change of network.
  ASSERT_TRUE(manager_->SendToPeer("G-HOME", message.data(), static_cast<int>(message.size())));
  std::string received;
  ASSERT_TRUE(device.Receive(&received));

  std::string error;
  const int index = pair_->AddLink(&error);
  ASSERT_GE(index, 0) << error;
  const testsupport::NetnsLink away = pair_->link(index);
  ASSERT_TRUE(WaitUntil([this] { return manager_->SocketCount() == 2; }, 3s));
  ASSERT_TRUE(pair_->RemoveAddress(Side::kA, home.ifname_a, home.address_a + "/24", &error))
      << error;
  ASSERT_TRUE(pair_->RemoveAddress(Side::kB, home.ifname_b, home.address_b + "/24", &error))
      << error;
  // The device's old address now sits on the new link. The device socket is still bound to that
  // address, so it would receive a datagram sent there through the new network.
  ASSERT_TRUE(pair_->AddAddress(Side::kB, away.ifname_b, home.address_b + "/32", &error)) << error;
  // The default route makes the old address reachable from A. Without it a send could fail merely
  // for want of a route, and the test would pass for the wrong reason.
  ASSERT_EQ(testsupport::RunCommand({"ip", "-n", pair_->name(Side::kA), "route", "add", "default",
                                     "via", away.address_b},
                                    &error),
            0)
      << error;
  // Waits until the home socket is gone and only the new network's is left, the one that must not
  // be used for this session.
  ASSERT_TRUE(WaitUntil([this] { return manager_->SocketCount() == 1; }, 3s));

  for (int attempt = 0; attempt < 3; ++attempt)
    EXPECT_FALSE(manager_->SendToPeer("G-HOME", message.data(), static_cast<int>(message.size())));
  EXPECT_FALSE(device.Receive(&received, nullptr, 1s)) << "reached the host on the new network";
}

}  // namespace
