// Discovery latency (query sent -> device in the table) over a real UDP round trip on loopback,
// and datagram throughput through receive, worker and acknowledgement.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "app/engine/group_talk_manager.h"
#include "app/engine/signalling_messages.h"
#include "tests/app/engine/engine_fakes.h"

namespace {

using namespace enginetest;

// A UDP socket on 127.0.0.1 with an ephemeral port; closed on destruction.
class LoopbackUdp {
 public:
  // Binding to port 0 lets the kernel pick a free port; getsockname then reads it back, so
  // address() can be used as a destination.
  LoopbackUdp() : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in local = Addr("127.0.0.1", 0);
    bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof(local));
    socklen_t length = sizeof(address_);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address_), &length);
  }
  ~LoopbackUdp() { close(fd_); }
  int fd() const { return fd_; }
  const sockaddr_in& address() const { return address_; }

 private:
  int fd_;
  sockaddr_in address_{};
};

// Receives until stopped; calls handle for each datagram. Polls with a short timeout so it ends.
class Reader {
 public:
  // The thread starts inside the constructor, so stop_ has to stay declared before thread_ to be
  // initialised first. The socket is held by reference and must outlive the Reader, while handle
  // is copied into the thread.
  Reader(const LoopbackUdp& udp, std::function<void(const sockaddr_in&, const std::string&)> handle)
      : thread_([this, &udp, handle] {
          char buffer[9000];
          while (!stop_) {
            pollfd pfd{udp.fd(), POLLIN, 0};
            // A timeout or a poll error goes back to the stop_ check, so destruction waits about
            // 50 ms at most when no handler is running.
            if (poll(&pfd, 1, 50) != 1) continue;
            sockaddr_in from{};
            socklen_t length = sizeof(from);
            ssize_t n = recvfrom(udp.fd(), buffer, sizeof(buffer), 0,
                                 reinterpret_cast<sockaddr*>(&from), &length);
            if (n >= 0) handle(from, std::string(buffer, static_cast<size_t>(n)));
          }
        }) {}
  // Once the join returns, handle can't run again, so whatever it refers to may then be destroyed.
  ~Reader() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The interface socket of the latency run: the "group" is a responder on loopback, and what
// comes back is handed to the manager as a socket's receive thread would.
class LoopbackSocket final : public InterfaceSocket {
 public:
  // Member order matters: udp_ is built before reader_ starts receiving on it, and is destroyed
  // after reader_ has joined its thread, so the descriptor is never closed under a poll.
  LoopbackSocket(CGroupTalkObserver* observer, const sockaddr_in& responder)
      : responder_(responder),
        reader_(udp_, [this, observer](const sockaddr_in& from, const std::string& data) {
          // This runs on the reader's thread, and data lives only for the duration of the call.
          observer->OnReceive(&udp_.address(), from, &data);
        }) {}
  void SendToGroup(const char* data, int length) override {
    sendto(udp_.fd(), data, length, 0, reinterpret_cast<const sockaddr*>(&responder_),
           sizeof(responder_));
  }
  void SendTo(const char*, int, const sockaddr_in&) override {}
  void ClearQueue() override {}
  void Stop() override {}

 private:
  sockaddr_in responder_;
  LoopbackUdp udp_;
  Reader reader_;
};

// Counts observer calls and lets the benchmark wait for a number of them.
class CountingObserver : public RecordingObserver {
 public:
  // Takes the address of a pointer because the observer is built before the manager it answers
  // through; the pointer must be filled in before the first message arrives.
  explicit CountingObserver(GroupTalkManager** manager) : manager_(manager) {}
  void OnDeviceFound(const std::string&, bool, bool) override { Bump(); }
  void OnMessageFromPeer(const std::string& guid, const std::string& sid, const ReceivedDatagram*,
                         const std::string& msgid) override {
    // The acknowledgement is handed over before the count goes up, so a waiter released by this
    // message knows that its SendToPeer call has returned.
    signalling::OutgoingMessage ack = signalling::BuildAck(msgid, sid);
    (*manager_)->SendToPeer(guid, ack.text.data(), static_cast<int>(ack.text.size()));
    Bump();
  }
  // The count runs from construction and is never reset, so callers pass an absolute target,
  // usually count() plus what they are about to cause. There is no timeout: an event that is lost
  // or dropped leaves the benchmark waiting for good.
  void WaitFor(uint64_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return count_ >= count; });
  }
  uint64_t count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
  }

 private:
  void Bump() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++count_;
    changed_.notify_all();
  }
  GroupTalkManager** manager_;
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t count_ = 0;
};

// Each iteration goes from SendFindDevice to the responder's thread, back to the LoopbackSocket's
// reader thread, into the manager's OnReceive and finally to OnDeviceFound, which wakes this
// thread. The manager is declared last, so it is destroyed before the observer and responder it
// uses.
void BM_DiscoveryLatency(benchmark::State& state) {
  LoopbackUdp responder;
  const std::string report =
      R"({"CMD":"ReportDevice","GUID":"BENCH","DeviceName":"会议室","RecvResolutionW":1920})";
  // Whatever arrives is answered with the same report, without looking at its contents. The GUID
  // never changes, so the loop relies on OnDeviceFound being called for a known device too.
  Reader answer(responder, [&](const sockaddr_in& from, const std::string&) {
    sendto(responder.fd(), report.data(), report.size(), 0,
           reinterpret_cast<const sockaddr*>(&from), sizeof(from));
  });
  auto addresses = std::make_shared<FakeAddressSource::Shared>();
  addresses->addresses = std::vector<uint32_t>{Ip("10.0.0.3")};
  GroupTalkManager* raw = nullptr;
  CountingObserver observer(&raw);
  sockaddr_in responder_address = responder.address();
  GroupTalkManager manager(
      SystemEngineClock(), std::make_unique<FakeAddressSource>(addresses),
      [responder_address](CGroupTalkObserver* o, in_addr_t) -> std::shared_ptr<InterfaceSocket> {
        return std::make_shared<LoopbackSocket>(o, responder_address);
      });
  raw = &manager;
  manager.SetObserver(&observer);
  manager.ScanNetwork();
  manager.Init();
  for (auto _ : state) {
    // The target is taken before the query goes out; read afterwards, it could already include the
    // answer, and the wait would be for one that never comes.
    uint64_t target = observer.count() + 1;
    manager.SendFindDevice();
    observer.WaitFor(target);
  }
}
// The measuring thread sleeps while other threads do the work, so its own CPU time would leave out
// most of the latency; wall time is used instead.
BENCHMARK(BM_DiscoveryLatency)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Datagrams are fed straight into OnReceive, so no kernel socket is involved on the receiving
// side.
void BM_DatagramThroughput(benchmark::State& state) {
  const int batch = static_cast<int>(state.range(0));
  auto addresses = std::make_shared<FakeAddressSource::Shared>();
  addresses->addresses = std::vector<uint32_t>{Ip("10.0.0.3")};
  SocketLog sockets;
  GroupTalkManager* raw = nullptr;
  CountingObserver observer(&raw);
  GroupTalkManager manager(SystemEngineClock(), std::make_unique<FakeAddressSource>(addresses),
                           sockets.Factory());
  raw = &manager;
  manager.SetObserver(&observer);
  manager.Init();
  sockaddr_in local = Addr("10.0.0.3", 30001);
  sockaddr_in from = Addr("10.0.0.9", 30001);
  std::string report = R"({"CMD":"ReportDevice","GUID":"G","DeviceName":"Room"})";
  manager.OnReceive(&local, from, &report);
  // Introduces G as a device before it sends messages, and waits so that this report's count can't
  // be taken for one of the first part's messages.
  observer.WaitFor(1);
  std::string message =
      "{\n   \"CMD\" : \"ICECandidate\",\n   \"GUID\" : \"G\",\n   \"MSGID\" : "
      "\"17000000000000001\",\n   \"SID\" : \"G17000000000000000\",\n   \"candidate\" : "
      "\"candidate:1 1 UDP 2122260223 10.0.0.9 50000 typ host\",\n   \"sdpMLineIndex\" : 0,\n"
      "   \"sdpMid\" : \"0\"\n}\n";
  // The receive queue holds a bounded backlog and drops the rest of a burst: the batch goes in
  // a part of a queue's worth at a time.
  constexpr int kPart = 128;
  // With a batch of 10000 this makes 78 parts of 128 and a last one of 16. Waiting after each part
  // keeps the backlog at 128 or fewer, as a dropped datagram would leave WaitFor short of its
  // target. The same message is sent each time, so every repeat has to reach OnMessageFromPeer.
  for (auto _ : state) {
    for (int fed = 0; fed < batch; fed += kPart) {
      const int part = std::min(kPart, batch - fed);
      uint64_t target = observer.count() + part;
      for (int i = 0; i < part; ++i) manager.OnReceive(&local, from, &message);
      observer.WaitFor(target);
    }
  }
  // Counts datagrams rather than iterations, which makes the reported rate datagrams per second of
  // wall time.
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_DatagramThroughput)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

// Written out instead of using BENCHMARK_MAIN so that the meaning of the figures is printed ahead
// of the results.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::printf(
      "engine: discovery latency (time per iteration) is query sent -> device entered,\n"
      "        over a UDP round trip on loopback;\n"
      "        throughput is datagrams/s through receive queue, worker, ACK routing.\n");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
