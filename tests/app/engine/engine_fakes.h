/*
 * Stands in for the clock, the address lookup, the sockets and the observer that the engine is
 * given, so tests run without a network and without waiting for real time. Tests push state in
 * through FakeClock and the shared part of FakeAddressSource, and read results from the sockets
 * kept in SocketLog and the lines kept by RecordingObserver. The engine may call these objects
 * from its own threads, so their changing state sits behind mutexes or in atomics. Objects the
 * engine holds by reference or captured pointer have to outlive it.
 */
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/engine/engine_clock.h"
#include "app/engine/group_talk_manager_observer.h"
#include "app/engine/interface_socket.h"
#include "app/engine/ipv4_text.h"
#include "app/engine/local_address_source.h"
#include "app/engine/received_datagram.h"

namespace enginetest {

// A wall clock that moves only when told.
class FakeClock final : public EngineClock {
 public:
  // Starts at a fixed moment rather than the real time, so each run sees the same values.
  FakeClock() : now_(TimePoint(std::chrono::seconds(1700000000))) {}
  TimePoint Now() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return now_;
  }
  // Any std::chrono step that converts to nanoseconds without loss is accepted; the cast then cuts
  // it down to the tick of TimePoint.
  void Advance(std::chrono::nanoseconds step) {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ += std::chrono::duration_cast<TimePoint::duration>(step);
  }
  void Set(TimePoint now) {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ = now;
  }

 private:
  // Mutable because Now() is const and still has to lock.
  mutable std::mutex mutex_;
  TimePoint now_;
};

// Addresses the test sets; nullopt stands for a failed lookup. Each Set is a change the watch
// hears of.
class FakeAddressSource final : public LocalAddressSource {
 public:
  // Held by shared_ptr because the manager owns the source itself, while the test keeps changing
  // the addresses from outside.
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::vector<uint32_t>> addresses = std::vector<uint32_t>{};
    // Counts the calls of Set. Comparing counts rather than addresses makes a Set with the same
    // list wake the watch as well.
    int generation = 0;
    bool interrupted = false;

    void Set(std::optional<std::vector<uint32_t>> next) {
      std::lock_guard<std::mutex> lock(mutex);
      addresses = std::move(next);
      ++generation;
      changed.notify_all();
    }
  };
  explicit FakeAddressSource(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  // Notes the generation under the same lock that reads the addresses, so a Set arriving right
  // after the scan differs from seen_ and is not lost.
  std::optional<std::vector<uint32_t>> Scan() override {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    seen_ = shared_->generation;
    return shared_->addresses;
  }
  // Returns at once if a Set came after the last Scan, otherwise blocks. It does not update seen_,
  // so the caller has to scan before the next wait or that wait returns immediately too. False
  // means interrupted, even if a change is pending as well.
  bool WaitForChange() override {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->changed.wait(lock,
                          [this] { return shared_->interrupted || shared_->generation != seen_; });
    return !shared_->interrupted;
  }
  // The flag is never reset, so an interrupt that comes before the wait still ends it, as it does
  // each later one.
  void Interrupt() override {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->interrupted = true;
    shared_->changed.notify_all();
  }

 private:
  std::shared_ptr<Shared> shared_;
  // Read and written under the shared mutex. It starts equal to generation, so a wait before any
  // Set blocks.
  int seen_ = 0;
};

// Records what the manager asks of a socket.
class FakeSocket final : public InterfaceSocket {
 public:
  struct Sent {
    std::string data;
    std::string to_ip;
    uint16_t to_port;
  };
  explicit FakeSocket(uint32_t local) : local(local) {}
  void SendToGroup(const char* data, int length) override {
    std::lock_guard<std::mutex> lock(mutex);
    group.emplace_back(data, length);
  }
  void SendTo(const char* data, int length, const sockaddr_in& to) override {
    std::lock_guard<std::mutex> lock(mutex);
    unicast.push_back(
        {std::string(data, length), Ipv4ToText(to.sin_addr.s_addr), ntohs(to.sin_port)});
  }
  void ClearQueue() override { ++clears; }
  void Stop() override { ++stops; }

  // In the byte order of s_addr, since Ipv4ToText reads both.
  const uint32_t local;
  std::mutex mutex;
  std::vector<std::string> group;
  std::vector<Sent> unicast;
  // Atomic, so a test can read the counters without taking the mutex.
  std::atomic<int> clears{0};
  std::atomic<int> stops{0};
};

// Keeps every socket the manager made, in order.
struct SocketLog {
  // Guards the list made, not the sockets in it, which have mutexes of their own.
  std::mutex mutex;
  std::vector<std::shared_ptr<FakeSocket>> made;

  // The returned function captures this, so the log must outlive whoever holds the factory. The
  // log keeps its own reference to each socket, which lets a test read the stop count after the
  // manager has let go of it.
  InterfaceSocketFactory Factory() {
    return [this](CGroupTalkObserver*, in_addr_t local) -> std::shared_ptr<InterfaceSocket> {
      auto socket = std::make_shared<FakeSocket>(local);
      std::lock_guard<std::mutex> lock(mutex);
      made.push_back(socket);
      return socket;
    };
  }
  // Searches from the newest, so an address that went away and came back yields its latest socket.
  // Returns null if none was made for the address.
  std::shared_ptr<FakeSocket> For(const std::string& ip) {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = made.rbegin(); it != made.rend(); ++it)
      if (Ipv4ToText((*it)->local) == ip) return *it;
    return nullptr;
  }
};

// Records observer calls as text lines, e.g. "found A 1 0", "message ACK guid sid msgid".
class RecordingObserver : public GroupTalkManagerObserver {
 public:
  void OnSignedIn() override {}
  void OnDisconnected() override {}
  void OnPeerConnected() override {}
  void OnDeviceFound(const std::string& guid, bool is_new, bool name_changed) override {
    Add("found " + guid + " " + std::to_string(is_new) + " " + std::to_string(name_changed));
  }
  void OnDeviceRemoved(const std::string& guid) override { Add("removed " + guid); }
  void OnDisconnectFromCurrentPeer(const std::string&, int) override {}
  void OnPeerCallReply(const std::string&, const std::string&, const std::string&) override {}
  void OnMessageFromPeer(const std::string& guid, const std::string& sid,
                         const ReceivedDatagram* datagram, const std::string& msgid) override {
    // Brackets keep empty fields visible: a message without GUID and SID but with id 5 begins
    // "message [] [] [5]".
    Add("message [" + guid + "] [" + sid + "] [" + msgid + "] " +
        (datagram ? datagram->data : std::string("(none)")));
  }
  void OnServerMessage(const std::string&, const std::string&) override {}
  void OnNetworkChanged() override { Add("network"); }

  // Returns a copy made under the lock, so the caller can walk through it while another thread
  // adds lines.
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  void ClearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
  }

 private:
  void Add(std::string line) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(line));
  }
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

// The text must be a valid dotted address, because the result is dereferenced unchecked.
inline uint32_t Ip(const char* text) { return *TextToIpv4(text); }

inline sockaddr_in Addr(const char* ip, uint16_t port) { return MakeSocketAddress(Ip(ip), port); }

}  // namespace enginetest
