#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "app/engine/device_table.h"
#include "app/engine/engine_clock.h"
#include "app/engine/interface_socket.h"
#include "app/engine/local_address_source.h"
#include "app/engine/received_datagram.h"
#include "multicast/grouptalk.h"
#include "uilib/base/event.h"
#include "uilib/base/lock.h"

class GroupTalkManagerObserver;

// Carries all of the engine's signalling: keeps one socket per local IPv4 address (rescanned
// whenever the host's addresses change), reads every received datagram on one worker thread, keeps
// the device table and routes outgoing messages to the interface a device was heard on.
class GroupTalkManager final : public CGroupTalkObserver {
 public:
  // The program's manager: system clock, getifaddrs, CGroupTalk sockets.
  GroupTalkManager();
  // For tests: the clock must outlive the manager.
  GroupTalkManager(const EngineClock& clock, std::unique_ptr<LocalAddressSource> addresses,
                   InterfaceSocketFactory make_socket);
  GroupTalkManager(const GroupTalkManager&) = delete;
  GroupTalkManager& operator=(const GroupTalkManager&) = delete;
  // Main thread at exit: Stop. The observer must still be alive.
  ~GroupTalkManager();
  // Main thread: ends the watch, stops every socket (what is queued is sent first), joins the
  // worker and forgets the observer; from then on no thread of the manager calls the observer,
  // so it may go. Again: nothing more.
  void Stop();

  // Set once by the session controller before Init; not owned.
  void SetObserver(GroupTalkManagerObserver* observer);
  // UI thread, once: starts the worker and the network watch (the first scan opens the sockets).
  void Init();

  // Discovery: the fixed query to the group through every interface socket. UI thread.
  void SendFindDevice();
  // Worker thread: reads one datagram. Malformed, oversized or non-JSON input is dropped; text
  // that is not JSON is logged first, its ICE password masked.
  void ParseDatagram(const ReceivedDatagram& datagram);

  // Device table operations; see DeviceTable. Any thread.
  void GetDeviceInfo(STRU_Peer& out, const std::string& guid);
  int32_t GetDeviceCount(bool include_manual);
  void ForEachDevice(const std::function<void(DeviceMap&)>& function);
  // UI thread. Reports the replaced manual device (under the table lock) and the new one. False
  // when ip is not a dotted IPv4 address; nothing changes then.
  bool AddManualDevice(const std::string& ip);
  void RemoveManualDevice();
  void UpdateDevice(const STRU_Peer& record);
  void UpdateSharingDeviceName(const std::string& name);
  void MarkRequested(const std::string& guid);
  void MarkSharing(const std::string& guid, bool requested);
  void ClearSessionFlags(const std::string& guid, int reason);
  // The session controller holds the session device's address from the start of a session
  // until it really ends (see DeviceTable); what arrives from that address meanwhile is read
  // before any waiting discovery traffic.
  void PinSessionDevice(const std::string& guid);
  void UnpinSessionDevice();
  // Remembers the manual device in the settings file once a share reached it; reported devices
  // are never remembered.
  void SaveManualIP(const std::string& guid);

  // Transport. Any thread unless noted.
  // Queues a received datagram for the worker: the session device's in a queue of its own that
  // the worker empties first, everything else behind it. Each queue is bounded; a datagram that
  // finds its queue full is dropped.
  void QueueDatagram(const sockaddr_in* local, const sockaddr_in& from, const std::string& data);
  std::unique_ptr<ReceivedDatagram> PopDatagram();
  // The text to the group through every socket.
  void SendToAll(const std::string& text);
  // Routes a session message to the device: through the socket of the interface it was heard
  // on and no other, or for the manual device not heard from yet through every socket to its
  // address, port 30001. False for an unknown device or while that interface has no socket
  // (the caller sends again when the sockets change).
  bool SendToPeer(const std::string& guid, const char* data, int length);
  // Queues the message through every socket to ip:30001. False, sending nothing, when ip is not a
  // dotted IPv4 address; true otherwise, even with no socket.
  bool SendToAddress(const std::string& ip, const char* data, int length);
  // Drops what waits in every socket's send queue (a share was closed).
  void ClearSendQueues();

  // Network-watch thread (public so tests can drive scans): one rescan of the local addresses.
  void ScanNetwork();
  // Number of open interface sockets.
  std::size_t SocketCount();

  // CGroupTalkObserver, on a socket's receive thread.
  void OnReceive(const sockaddr_in* local, sockaddr_in from, const std::string* data) override;
  void OnError(int code, const std::string& text) override;

 private:
  struct SocketEntry {
    std::shared_ptr<InterfaceSocket> socket;
    int scan_number = 0;
  };

  // Starts the worker thread unless it runs; only after the running flag is set.
  void StartWorker();
  void WorkerLoop();
  void WatchLoop();
  GroupTalkManagerObserver* observer() const { return observer_.load(); }

  std::unique_ptr<LocalAddressSource> addresses_;
  InterfaceSocketFactory make_socket_;

  std::map<uint32_t, SocketEntry> sockets_;  // keyed by network-order address; socket_lock_
  std::atomic<GroupTalkManagerObserver*> observer_{nullptr};
  DeviceTable devices_;
  std::thread worker_;
  std::thread watch_;
  std::atomic<bool> running_{false};
  std::deque<std::unique_ptr<ReceivedDatagram>> receive_queue_;  // receive_lock_
  std::deque<std::unique_ptr<ReceivedDatagram>> session_queue_;  // receive_lock_
  bool dropping_ = false;                                        // receive_lock_
  // The session device's address (network order), 0 without a session: read per datagram.
  std::atomic<uint32_t> session_address_{0};
  CxLock socket_lock_;
  CxLock receive_lock_;
  CxEvent receive_event_;
  int scan_number_ = 0;  // network-watch thread only
};
