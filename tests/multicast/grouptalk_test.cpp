/*
 * Exercises CGroupTalk over real sockets between two network namespaces: the object under test
 * runs in side A, and peer sockets in side B send to it or read what it sends. Its callbacks
 * arrive on other threads, so an observer records them under a lock and the tests wait there for a
 * payload. Set-up is asynchronous too, which is why most tests probe until a datagram gets through
 * before they check anything. The queue tests throttle A's interface to hold the sender, and must
 * act on the queue before they lift the throttle.
 */
#include "multicast/grouptalk.h"

#include <arpa/inet.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/netns.h"
#include "tests/support/netns_udp_socket.h"

namespace {

using testsupport::NetnsPair;
using Side = testsupport::NetnsPair::Side;
using PeerSocket = testsupport::NetnsUdpSocket;
using testsupport::Ipv4Address;
using namespace std::chrono_literals;

// Lies in the administratively scoped multicast range, meant for private use.
constexpr char kGroup[] = "239.255.0.1";

// The result is in network byte order, ready for sockaddr_in; no htonl may be added.
in_addr_t Addr(const std::string& dotted) { return inet_addr(dotted.c_str()); }

// The reverse of Addr, so that failed comparisons print readable addresses. The buffer starts
// zeroed, so a failed conversion gives an empty string.
std::string Dotted(in_addr_t address) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr in{address};
  inet_ntop(AF_INET, &in, text, sizeof(text));
  return text;
}

// Holds copies of what a callback was given, so tests can look at it after the callback has
// returned.
struct Received {
  sockaddr_in local;
  sockaddr_in from;
  std::string data;
};

// Collects callbacks from the threads of CGroupTalk and wakes tests that wait for them. Nothing is
// ever removed, so a wait also succeeds for something that arrived before it began. Tests
// therefore need a distinct payload for each datagram they wait for.
class RecordingObserver : public CGroupTalkObserver {
 public:
  void OnReceive(const sockaddr_in* local, sockaddr_in from, const std::string* data) override {
    std::lock_guard<std::mutex> lock(mutex_);
    received_.push_back({*local, from, *data});
    changed_.notify_all();
  }
  void OnError(int code, const std::string& text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Joins code and text with a colon, the form the tests compare with: -1 and "bind failed!"
    // become "-1:bind failed!".
    errors_.push_back(std::to_string(code) + ":" + text);
    changed_.notify_all();
  }
  // Waits until a datagram with this payload has arrived.
  bool WaitForData(const std::string& data, std::chrono::milliseconds timeout = 5s) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return Find(data) != nullptr; });
  }
  bool WaitForError(std::chrono::milliseconds timeout = 5s) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Once an error is recorded, this returns true at once on each later call.
    return changed_.wait_for(lock, timeout, [&] { return !errors_.empty(); });
  }
  // Returns a copy made under the lock, so a test can loop over it while more datagrams come in.
  std::vector<Received> received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  std::vector<std::string> errors() {
    std::lock_guard<std::mutex> lock(mutex_);
    return errors_;
  }

 private:
  // The caller must hold mutex_, and the pointer is good only while it does: the next push_back
  // may move the elements.
  const Received* Find(const std::string& data) const {
    for (const auto& r : received_)
      if (r.data == data) return &r;
    return nullptr;
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Received> received_;
  std::vector<std::string> errors_;
};

class GroupTalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // googletest calls TearDown even after a skip or a failed SetUp. pair_ may then be null, but
    // talks_ is empty and nothing touches it.
    SKIP_WITHOUT_NETNS();
    std::string error;
    pair_ = NetnsPair::Create(&error);
    ASSERT_TRUE(pair_) << error;
  }
  void TearDown() override {
    // All are stopped before any is destroyed.
    for (auto& talk : talks_) talk->Stop();
    talks_.clear();
  }

  // A socket for an address of namespace A, made on a thread inside A.
  CGroupTalk* MakeTalk(const std::string& local_ip, RecordingObserver* observer) {
    // A socket belongs to the namespace its creating thread is in, and new threads inherit that
    // namespace. Constructing the object on the test's own thread would put it outside A.
    pair_->RunIn(Side::kA, [&] {
      talks_.push_back(std::make_unique<CGroupTalk>(observer, Addr(kGroup), Addr(local_ip), 64));
    });
    // talks_ keeps ownership. The pointer stays good when more are added, since only the
    // unique_ptr moves, and ends with talks_.clear().
    return talks_.back().get();
  }

  // Sends probes from the peer until the socket has reported one: it is then set up.
  static bool WaitUntilListening(PeerSocket& peer, RecordingObserver& observer,
                                 const std::string& talk_ip) {
    // UDP sent before the socket is bound is simply lost, so one probe is not enough. 100 tries of
    // 50 ms give the set-up about five seconds.
    for (int i = 0; i < 100; ++i) {
      // The number makes each wait look for its own probe. Probes stay in the observer's record,
      // so tests must pick out their own payloads.
      std::string probe = "probe" + std::to_string(i);
      peer.SendTo(probe, talk_ip, CGroupTalk::kPort);
      if (observer.WaitForData(probe, 50ms)) return true;
    }
    return false;
  }

  // Declared before talks_ and so destroyed after it: the sockets go before their namespaces.
  std::unique_ptr<NetnsPair> pair_;
  std::vector<std::unique_ptr<CGroupTalk>> talks_;
};

TEST_F(GroupTalkTest, ReceivesUnicastOnBoundSocketWithItsAddresses) {
  const auto& link = pair_->link(0);
  RecordingObserver observer;
  MakeTalk(link.address_a, &observer);
  PeerSocket peer(*pair_, Side::kB, link.address_b, 40000);
  ASSERT_TRUE(peer.bound());
  ASSERT_TRUE(WaitUntilListening(peer, observer, link.address_a));

  peer.SendTo("{\"CMD\":\"ACK\"}", link.address_a, CGroupTalk::kPort);
  ASSERT_TRUE(observer.WaitForData("{\"CMD\":\"ACK\"}"));
  for (const auto& r : observer.received()) {
    // Passes over the probes, which are in the record as well.
    if (r.data != "{\"CMD\":\"ACK\"}") continue;
    EXPECT_EQ(link.address_a, Dotted(r.local.sin_addr.s_addr));
    EXPECT_EQ(CGroupTalk::kPort, ntohs(r.local.sin_port));
    EXPECT_EQ(link.address_b, Dotted(r.from.sin_addr.s_addr));
    // The peer is bound to this port, so the sender's port must arrive unchanged, once converted
    // from network order.
    EXPECT_EQ(40000, ntohs(r.from.sin_port));
  }
  EXPECT_TRUE(observer.errors().empty());
}

// Sends sizes on both sides of the limit and checks which of them reach the observer.
TEST_F(GroupTalkTest, DatagramSizeLimitKeepsUpTo8192BytesAndDropsLarger) {
  const auto& link = pair_->link(0);
  RecordingObserver observer;
  MakeTalk(link.address_a, &observer);
  PeerSocket peer(*pair_, Side::kB, link.address_b, 40000);
  ASSERT_TRUE(WaitUntilListening(peer, observer, link.address_a));

  struct Case {
    size_t size;
    bool delivered;
  };
  // 8192 and 8193 sit on either side of the limit, and zero checks that an empty datagram is
  // reported too. The final 100 shows that ordinary traffic still passes after two drops.
  const Case cases[] = {{0, true}, {8192, true}, {8193, false}, {20000, false}, {100, true}};
  for (const auto& c : cases) {
    std::string payload(c.size, 'x');
    peer.SendTo(payload, link.address_a, CGroupTalk::kPort);
    // A marker after each case shows the socket kept receiving and orders the check.
    std::string marker = "after" + std::to_string(c.size);
    peer.SendTo(marker, link.address_a, CGroupTalk::kPort);
    // Both datagrams take the same path in order, so once the marker is in, a missing payload is
    // not merely late.
    ASSERT_TRUE(observer.WaitForData(marker)) << c.size;
    bool seen = false;
    for (const auto& r : observer.received()) seen |= r.data == payload;
    EXPECT_EQ(c.delivered, seen) << "size " << c.size;
  }
}

// Uses two links and one observer for each. Both objects join the same group on the same port, so
// only the interface a datagram came in on can tell them apart.
TEST_F(GroupTalkTest, GroupDatagramArrivesOnlyOnTheInterfaceItCameIn) {
  std::string error;
  ASSERT_EQ(1, pair_->AddLink(&error)) << error;
  const auto& link0 = pair_->link(0);
  const auto& link1 = pair_->link(1);
  RecordingObserver observer0;
  RecordingObserver observer1;
  MakeTalk(link0.address_a, &observer0);
  MakeTalk(link1.address_a, &observer1);
  PeerSocket peer0(*pair_, Side::kB, link0.address_b, 40000);
  PeerSocket peer1(*pair_, Side::kB, link1.address_b, 40000);
  ASSERT_TRUE(WaitUntilListening(peer0, observer0, link0.address_a));
  ASSERT_TRUE(WaitUntilListening(peer1, observer1, link1.address_a));

  struct Case {
    PeerSocket* peer;
    std::string interface_b;
    RecordingObserver* expected;
    RecordingObserver* other;
    std::string local_a;
  };
  const Case cases[] = {{&peer0, link0.address_b, &observer0, &observer1, link0.address_a},
                        {&peer1, link1.address_b, &observer1, &observer0, link1.address_a}};
  for (const auto& c : cases) {
    // Chooses the link the group datagram leaves by. The destination is the same in both cases.
    c.peer->SetMulticastInterface(c.interface_b);
    // Naming the interface makes the two reports differ; otherwise the first would satisfy the
    // waits of the second case.
    std::string report = "{\"CMD\":\"ReportDevice\",\"via\":\"" + c.interface_b + "\"}";
    c.peer->SendTo(report, kGroup, CGroupTalk::kPort);
    ASSERT_TRUE(c.expected->WaitForData(report)) << c.interface_b;
    // Absence can only be shown by waiting. By now the right observer has the report, so a short
    // wait is enough.
    EXPECT_FALSE(c.other->WaitForData(report, 300ms)) << c.interface_b;
    for (const auto& r : c.expected->received()) {
      if (r.data != report) continue;
      EXPECT_EQ(c.local_a, Dotted(r.local.sin_addr.s_addr));
      EXPECT_EQ(c.interface_b, Dotted(r.from.sin_addr.s_addr));
    }
  }
}

TEST_F(GroupTalkTest, SendToGroupReachesReceiverButNotItself) {
  const auto& link = pair_->link(0);
  RecordingObserver observer;
  CGroupTalk* talk = MakeTalk(link.address_a, &observer);
  // Linux does not deliver group datagrams to a socket bound to a unicast address, so the device
  // binds the wildcard address and the group's port.
  PeerSocket device(*pair_, Side::kB, "0.0.0.0", CGroupTalk::kPort);
  ASSERT_TRUE(device.bound());
  device.JoinGroupOn(kGroup, link.address_b);
  ASSERT_TRUE(WaitUntilListening(device, observer, link.address_a));

  const std::string query = "{ \"CMD\":\"FindDevice\" }";
  // SendToGroup returns the number of bytes sent, whereas SendTo returns 0 for success.
  EXPECT_EQ(static_cast<int>(query.size()),
            talk->SendToGroup(query.data(), static_cast<int>(query.size())));
  std::string data;
  sockaddr_in from{};
  ASSERT_TRUE(device.Receive(&data, &from));
  EXPECT_EQ(query, data);
  EXPECT_EQ(link.address_a, Dotted(from.sin_addr.s_addr));
  // The query must leave from the port the object listens on, so that a device can answer to the
  // sender's address.
  EXPECT_EQ(CGroupTalk::kPort, ntohs(from.sin_port));
  // The sender belongs to the group itself, so its own query could loop back to it.
  EXPECT_FALSE(observer.WaitForData(query, 300ms));
}

// Two threads queue for two destinations at once. Their records may interleave in any way, but
// each destination must see its own in order.
TEST_F(GroupTalkTest, SendToKeepsQueueOrderPerDestination) {
  const auto& link = pair_->link(0);
  RecordingObserver observer;
  CGroupTalk* talk = MakeTalk(link.address_a, &observer);
  PeerSocket first(*pair_, Side::kB, link.address_b, 40001);
  PeerSocket second(*pair_, Side::kB, link.address_b, 40002);
  // Queued before the socket is necessarily up: sent once the sender starts.
  constexpr int kCount = 40;
  auto queue_from = [&](uint16_t port, const char* tag) {
    for (int i = 0; i < kCount; ++i) {
      // The string dies at the end of each pass, so the payload check below would also expose a
      // queued record that still leaned on the caller's buffer.
      std::string text = std::string(tag) + std::to_string(i);
      talk->SendTo(text.data(), static_cast<int>(text.size()), Ipv4Address(link.address_b, port));
    }
  };
  std::thread one(queue_from, 40001, "one-");
  std::thread two(queue_from, 40002, "two-");
  one.join();
  two.join();
  for (auto [peer, tag] : {std::pair{&first, "one-"}, std::pair{&second, "two-"}}) {
    for (int i = 0; i < kCount; ++i) {
      std::string data;
      sockaddr_in from{};
      ASSERT_TRUE(peer->Receive(&data, &from)) << tag << i;
      // Expects exactly "one-0" to "one-39" and "two-0" to "two-39", so a lost, doubled or swapped
      // record fails.
      EXPECT_EQ(std::string(tag) + std::to_string(i), data);
      EXPECT_EQ(CGroupTalk::kPort, ntohs(from.sin_port));
    }
  }
}

// Throttles an interface of namespace A to a trickle for its lifetime: datagrams then wait in
// the interface's queue, whose memory a socket with the minimal send buffer lacks, so its
// sender blocks in a send and everything queued after waits in the socket's own queue.
class ThrottledInterface {
 public:
  ThrottledInterface(const NetnsPair& pair, const std::string& ifname)
      : pair_(pair), ifname_(ifname) {
    // 1kbit is 125 bytes a second. A filler of 1000 bytes with its headers takes about 1042, so
    // the 4 kB burst lets roughly three through and each later one needs over eight seconds. The
    // queue limit of 1 MB is far above all 20 fillers together.
    added_ =
        Tc({"add", "dev", ifname_, "root", "tbf", "rate", "1kbit", "burst", "4kb", "limit", "1mb"});
  }
  // Runs at the end of the test body, before TearDown calls Stop, so a test that leaves early does
  // not keep its sender throttled. After an explicit Release it does nothing.
  ~ThrottledInterface() { Release(); }
  bool added() const { return added_; }
  // Ends the throttle; what waited in the interface's queue is dropped, the sender goes on.
  void Release() {
    if (added_) Tc({"del", "dev", ifname_, "root"});
    added_ = false;
  }

 private:
  bool Tc(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"ip", "netns", "exec", pair_.name(Side::kA), "tc", "qdisc"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    // Success is judged by the exit code alone. If adding fails, added_ stays false and the tests
    // skip.
    return testsupport::RunCommand(argv, &output) == 0;
  }
  const NetnsPair& pair_;
  std::string ifname_;
  bool added_ = false;
};

// Throttles the interface and sends fillers until the sender is held in a send; the number of
// fillers the peer has already taken out of the kFillers sent.
constexpr int kFillers = 20;
const std::string& Filler() {
  static const std::string filler(1000, 'f');
  return filler;
}
int HoldSender(CGroupTalk* talk, PeerSocket& peer, const sockaddr_in& to) {
  for (int i = 0; i < kFillers; ++i)
    talk->SendTo(Filler().data(), static_cast<int>(Filler().size()), to);
  // The first filler passing shows the sender at work; the throttle holds it soon after.
  std::string data;
  // Returns 1 or 0, never more: it takes at most one datagram from the peer. Callers treat 0 as a
  // sender that never started.
  int received = peer.Receive(&data, nullptr, 10s) && data == Filler() ? 1 : 0;
  // Gives the sender time to use up the burst and block. In 300 ms the throttle earns credit for
  // fewer than 40 bytes, so no further filler slips out.
  std::this_thread::sleep_for(300ms);
  return received;
}

TEST_F(GroupTalkTest, ClearQueueDropsEveryQueuedRecordUnsent) {
  const auto& link = pair_->link(0);
  RecordingObserver observer;
  CGroupTalk* talk = MakeTalk(link.address_a, &observer);
  PeerSocket peer(*pair_, Side::kB, link.address_b, 40000);
  ASSERT_TRUE(WaitUntilListening(peer, observer, link.address_a));
  const sockaddr_in to = Ipv4Address(link.address_b, 40000);
  auto send = [&](const std::string& text) {
    talk->SendTo(text.data(), static_cast<int>(text.size()), to);
  };

  ThrottledInterface throttle(*pair_, link.ifname_a);
  if (!throttle.added()) GTEST_SKIP() << "the kernel has no tbf queueing discipline";
  int fillers = HoldSender(talk, peer, to);
  ASSERT_EQ(fillers, 1) << "the sender never started";
  // Queued only now that the sender is held, so these records wait behind it.
  for (int i = 0; i < 5; ++i) send("cleared" + std::to_string(i));
  // Must come before the throttle ends, or the freed sender could send the records before they are
  // cleared.
  talk->ClearQueue();
  throttle.Release();
  send("after");

  std::string data;
  while (peer.Receive(&data, nullptr, 5s) && data != "after") {
    // Fillers that got past the throttle may still arrive. They add to the one HoldSender already
    // took.
    if (data == Filler()) ++fillers;
    // rfind with position 0 tests for a prefix: it returns 0 only when the text starts with
    // "cleared".
    EXPECT_NE(data.rfind("cleared", 0), 0u) << data << " was sent after ClearQueue";
  }
  EXPECT_EQ(data, "after") << "a record queued after the clear goes out normally";
  // Guards the test itself: if all 20 fillers had come through, the checks above would have proved
  // nothing.
  EXPECT_LT(fillers, kFillers) << "the sender was never held, so nothing waited to be cleared";
}

TEST_F(GroupTalkTest, QueueOfAHeldSenderIsBoundedAndRefusesTheExcess) {
  const auto& link = pair_->link(0);
  RecordingObserver observer;
  CGroupTalk* talk = MakeTalk(link.address_a, &observer);
  PeerSocket peer(*pair_, Side::kB, link.address_b, 40000);
  ASSERT_TRUE(WaitUntilListening(peer, observer, link.address_a));
  const sockaddr_in to = Ipv4Address(link.address_b, 40000);

  ThrottledInterface throttle(*pair_, link.ifname_a);
  if (!throttle.added()) GTEST_SKIP() << "the kernel has no tbf queueing discipline";
  ASSERT_EQ(HoldSender(talk, peer, to), 1) << "the sender never started";
  const int attempts = static_cast<int>(CGroupTalk::kMaxQueuedRecords) + 500;
  int refused = 0;
  // A nonzero result means the record was refused.
  for (int i = 0; i < attempts; ++i) refused += talk->SendTo("x", 1, to) != 0;
  // With the queue full at kMaxQueuedRecords, at least the 500 extra attempts must fail. Fillers
  // still waiting take places as well, at most 20, so the upper bound is 520; with 15 of them
  // waiting, 515 are refused.
  EXPECT_GE(refused, 500);
  EXPECT_LE(refused, 520);
  talk->ClearQueue();
  throttle.Release();
  // After the clear there must be room again.
  EXPECT_EQ(talk->SendTo("after", 5, to), 0);
  std::string data;
  while (peer.Receive(&data, nullptr, 5s) && data != "after") {
  }
  EXPECT_EQ(data, "after");
}

TEST_F(GroupTalkTest, StopDuringSetUpJoinsBothThreads) {
  const auto& link = pair_->link(0);
  // Each round races Stop against the receive thread's set-up; an unjoined sender would abort
  // the process, a missed wake-up would hang it.
  for (int round = 0; round < 200; ++round) {
    RecordingObserver observer;
    CGroupTalk* talk = MakeTalk(link.address_a, &observer);
    talk->SendTo("x", 1, Ipv4Address(link.address_b, 40000));
    // Only every third round sleeps, from 5 microseconds in round 1 to 995 in round 199, so that
    // Stop lands at different points of the set-up. The other rounds stop at once.
    if (round % 3 == 1) std::this_thread::sleep_for(std::chrono::microseconds(round * 5));
    talk->Stop();
    // A second Stop must return as well.
    talk->Stop();
    // Destroys the object inside the round, before the observer it points to goes out of scope.
    talks_.clear();
  }
}

TEST_F(GroupTalkTest, FailedSetUpReportsBindFailedAndRefusesToSend) {
  RecordingObserver observer;
  // An address that no interface of the namespace has: joining the group on it fails.
  CGroupTalk* talk = MakeTalk("10.231.99.1", &observer);
  // Waiting for the error first makes sure that set-up has already failed when the sends below are
  // tried.
  ASSERT_TRUE(observer.WaitForError());
  // Compares the whole list, so a second report would fail the test too.
  EXPECT_EQ(std::vector<std::string>{"-1:bind failed! \n"}, observer.errors());
  const std::string query = "{ \"CMD\":\"FindDevice\" }";
  EXPECT_EQ(-1, talk->SendToGroup(query.data(), static_cast<int>(query.size())));
  // Unlike the group send, this still returns 0, so callers cannot take that value as proof that
  // anything was sent.
  EXPECT_EQ(0, talk->SendTo("x", 1, Ipv4Address("10.231.1.2", 40000)));
  talk->Stop();
}

TEST_F(GroupTalkTest, VanishedAddressLeavesSendsFailingQuietlyAndStopWorking) {
  const std::string extra = "10.231.1.50";
  // Adds a second address, so the interface keeps its own one, and its link to the peer, when this
  // one is removed.
  ASSERT_TRUE(pair_->AddAddress(Side::kA, pair_->link(0).ifname_a, extra + "/24"));
  RecordingObserver observer;
  CGroupTalk* talk = MakeTalk(extra, &observer);
  PeerSocket peer(*pair_, Side::kB, pair_->link(0).address_b, 40000);
  // Shows the socket working first, so that the silence later comes from the removal.
  ASSERT_TRUE(WaitUntilListening(peer, observer, extra));

  ASSERT_TRUE(pair_->RemoveAddress(Side::kA, pair_->link(0).ifname_a, extra + "/24"));
  talk->SendTo("gone", 4, Ipv4Address(pair_->link(0).address_b, 40000));
  std::string data;
  EXPECT_FALSE(peer.Receive(&data, nullptr, 300ms));
  // A failed send must not reach OnError.
  EXPECT_TRUE(observer.errors().empty());
  // Stop must still return after the address has gone.
  talk->Stop();
}

}  // namespace
