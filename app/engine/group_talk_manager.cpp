/*
 * Moves signalling datagrams between the interface sockets, the device table and the observer.
 * Receive threads copy each datagram into one of two bounded queues; the worker pops them one at a
 * time, parses them and passes reports to the table and session messages to the observer. A watch
 * thread opens and closes sockets as the local addresses change, and senders choose from the same
 * socket map. socket_lock_ guards that map and receive_lock_ the queues. Shutdown depends on
 * order: watch, sockets, worker, then observer.
 */
#include "app/engine/group_talk_manager.h"

#include <arpa/inet.h>

#include <vector>

#include "app/engine/datagram_reader.h"
#include "app/engine/engine_log.h"
#include "app/base/folders.h"
#include "app/engine/group_talk_manager_observer.h"
#include "app/engine/ipv4_text.h"
#include "app/engine/json_fields.h"
#include "app/base/settings_file.h"
#include "app/engine/signalling_messages.h"
#include "multicast/talk_log.h"
#include "platform/shell/profile.h"
#include "uilib/base/text_convert.h"

namespace {

constexpr uint16_t kSignallingPort = 30001;
constexpr uint32_t kWorkerWakeMs = 1000;
// Scan numbers run from 0 to 9999 and wrap. Sockets that survive a scan all carry its number, so
// the next number always differs from theirs, even across the wrap.
constexpr int kScanNumberModulo = 10000;
// Datagrams waiting for the worker, per queue: enough for any burst a LAN of receivers and one
// session make; a flood beyond it is dropped instead of held (at most 8 KiB each).
constexpr size_t kMaxQueuedDatagrams = 256;

}  // namespace

GroupTalkManager::GroupTalkManager()
    : GroupTalkManager(SystemEngineClock(), MakeInterfaceAddressSource(),
                       MakeGroupTalkSocketFactory()) {}

GroupTalkManager::GroupTalkManager(const EngineClock& clock,
                                   std::unique_ptr<LocalAddressSource> addresses,
                                   InterfaceSocketFactory make_socket)
    : addresses_(std::move(addresses)), make_socket_(std::move(make_socket)), devices_(clock) {}

GroupTalkManager::~GroupTalkManager() { Stop(); }

void GroupTalkManager::Stop() {
  // Cleared before anything is woken, because both thread loops test it after waking.
  running_ = false;
  addresses_->Interrupt();
  // The watch thread ends before the sockets are stopped, so it cannot open a new one behind the
  // loop below.
  if (watch_.joinable()) watch_.join();
  {
    CxAutoLock hold(&socket_lock_);
    for (auto& entry : sockets_) entry.second.socket->Stop();
  }
  // Wakes an idle worker at once; otherwise the join could wait for the rest of its one-second
  // timeout.
  receive_event_.Set();
  if (worker_.joinable()) worker_.join();
  observer_ = nullptr;
  CxAutoLock hold(&receive_lock_);
  // The worker quits as soon as it sees the flag cleared, so datagrams may still be waiting here
  // unread.
  receive_queue_.clear();
  session_queue_.clear();
}

void GroupTalkManager::SetObserver(GroupTalkManagerObserver* observer) { observer_ = observer; }

void GroupTalkManager::Init() {
  // The exchange makes a repeated call return without starting more threads. The flag must be true
  // before the threads start, or their loops would end at once.
  if (running_.exchange(true)) return;
  StartWorker();
  watch_ = std::thread(&GroupTalkManager::WatchLoop, this);
}

void GroupTalkManager::StartWorker() {
  if (!worker_.joinable()) worker_ = std::thread(&GroupTalkManager::WorkerLoop, this);
}

void GroupTalkManager::SendFindDevice() { SendToAll(signalling::kFindDeviceQuery); }

void GroupTalkManager::ParseDatagram(const ReceivedDatagram& datagram) {
  DatagramContent content = ReadDatagram(datagram.data);
  GroupTalkManagerObserver* observer = this->observer();
  switch (content.kind) {
    case DatagramContent::Kind::kUnknown:
      EngineLogInfo("Received unknown message. " + MaskIcePwd(datagram.data));
      return;
    case DatagramContent::Kind::kNoCommand:
    case DatagramContent::Kind::kFindDevice:
      return;
    case DatagramContent::Kind::kReport: {
      DeviceTable::FoundResult found =
          devices_.ApplyReport(content.report, datagram.from, datagram.local);
      // The table is updated even without an observer. An ignored report changed nothing, so there
      // is nothing to announce.
      if (!observer || found.ignored) return;
      // The evicted device is announced before the newcomer that took its place.
      if (!found.evicted.empty()) observer->OnDeviceRemoved(found.evicted);
      observer->OnDeviceFound(content.guid, found.is_new, found.name_changed);
      return;
    }
    // The observer gets a pointer to a datagram that WorkerLoop owns and frees after this call, so
    // it is valid only during the callback.
    case DatagramContent::Kind::kSession:
      if (observer)
        observer->OnMessageFromPeer(content.guid, content.sid, &datagram, content.msgid);
      return;
  }
}

void GroupTalkManager::GetDeviceInfo(STRU_Peer& out, const std::string& guid) {
  devices_.GetDeviceInfo(out, guid);
}

int32_t GroupTalkManager::GetDeviceCount(bool include_manual) {
  return devices_.GetDeviceCount(include_manual);
}

void GroupTalkManager::ForEachDevice(const std::function<void(DeviceMap&)>& function) {
  devices_.ForEachDevice(function);
}

bool GroupTalkManager::AddManualDevice(const std::string& ip) {
  GroupTalkManagerObserver* observer = this->observer();
  bool added = devices_.AddManualDevice(ip, [observer](const std::string& removed) {
    if (observer) observer->OnDeviceRemoved(removed);
  });
  if (!added) {
    EngineLogError("AddManualDevice: not an IPv4 address");
    return false;
  }
  // Runs after the table lock is released. The address text goes where a report passes the
  // device's guid.
  if (observer) observer->OnDeviceFound(ip, true, true);
  return true;
}

void GroupTalkManager::RemoveManualDevice() { devices_.RemoveManualDevice(); }

void GroupTalkManager::UpdateDevice(const STRU_Peer& record) { devices_.UpdateDevice(record); }

void GroupTalkManager::UpdateSharingDeviceName(const std::string& name) {
  devices_.UpdateSharingDeviceName(name);
}

void GroupTalkManager::MarkRequested(const std::string& guid) { devices_.MarkRequested(guid); }

void GroupTalkManager::MarkSharing(const std::string& guid, bool requested) {
  devices_.MarkSharing(guid, requested);
}

void GroupTalkManager::ClearSessionFlags(const std::string& guid, int /*reason*/) {
  devices_.ClearSessionFlags(guid);
}

void GroupTalkManager::PinSessionDevice(const std::string& guid) {
  devices_.PinSessionDevice(guid);
  // Kept as an atomic copy so that QueueDatagram can compare senders without taking the table's
  // lock. 0 stands for no held address.
  session_address_ = devices_.SessionDeviceAddress().value_or(0);
}

void GroupTalkManager::UnpinSessionDevice() {
  devices_.UnpinSessionDevice();
  session_address_ = 0;
}

void GroupTalkManager::SaveManualIP(const std::string& guid) {
  STRU_Peer device;
  devices_.GetDeviceInfo(device, guid);
  if (!device.manual) return;
  std::wstring path = GetSettingsFilePath();
  std::wstring merged =
      MergeManualIPList(WideToUtf8(ReadManualIPListWhole(path)), device.name, device.ip);
  // This replaces the key's whole value, so the stored list is read and merged first.
  WritePrivateProfileStringW(kManualIPSection, kManualIPKey, merged.c_str(), path.c_str());
}

void GroupTalkManager::QueueDatagram(const sockaddr_in* local, const sockaddr_in& from,
                                     const std::string& data) {
  auto datagram = std::make_unique<ReceivedDatagram>();
  datagram->from = from;
  if (local) datagram->local = *local;
  datagram->data = data;
  // Read once, so that both tests below see the same value even if the session is unpinned
  // meanwhile. Only the sender's address counts, not its port.
  const uint32_t session = session_address_;
  const bool from_session = session != 0 && from.sin_addr.s_addr == session;
  CxAutoLock hold(&receive_lock_);
  auto& queue = from_session ? session_queue_ : receive_queue_;
  if (queue.size() >= kMaxQueuedDatagrams) {
    // Logs on the change into dropping, not per datagram. With 256 waiting the newcomer is dropped
    // and logged; at 255 one is queued but the flag stays; it clears only when a datagram finds
    // its queue below 128. A queue hovering near its limit therefore does not fill the log.
    if (!dropping_) EngineLogError("Receive queue full; datagrams are dropped");
    dropping_ = true;
    return;
  }
  if (queue.size() < kMaxQueuedDatagrams / 2) dropping_ = false;
  queue.push_back(std::move(datagram));
  receive_event_.Set();
}

std::unique_ptr<ReceivedDatagram> GroupTalkManager::PopDatagram() {
  CxAutoLock hold(&receive_lock_);
  auto& queue = session_queue_.empty() ? receive_queue_ : session_queue_;
  if (queue.empty()) return nullptr;
  std::unique_ptr<ReceivedDatagram> datagram = std::move(queue.front());
  queue.pop_front();
  // Reset only when both queues are empty, since the worker takes one datagram per pass and must
  // return for the rest. Holding the lock that QueueDatagram holds while it pushes and sets the
  // event keeps a new arrival's signal from being erased.
  if (session_queue_.empty() && receive_queue_.empty()) receive_event_.Reset();
  return datagram;
}

void GroupTalkManager::SendToAll(const std::string& text) {
  CxAutoLock hold(&socket_lock_);
  for (auto& entry : sockets_)
    entry.second.socket->SendToGroup(text.data(), static_cast<int>(text.size()));
}

bool GroupTalkManager::SendToPeer(const std::string& guid, const char* data, int length) {
  STRU_Peer device;
  devices_.GetDeviceInfo(device, guid);
  // An unknown guid yields a record with an empty guid, which would equal an empty argument; the
  // first test rejects that case.
  if (device.guid.empty() || device.guid != guid) return false;
  // Without a known interface the recorded port is not used either: SendToAddress goes to the
  // fixed signalling port.
  if (device.local_ip.empty()) return SendToAddress(device.ip, data, length);
  std::optional<uint32_t> local = TextToIpv4(device.local_ip);
  std::optional<uint32_t> remote = TextToIpv4(device.ip);
  if (!local || !remote) return false;
  sockaddr_in destination = MakeSocketAddress(*remote, device.port);
  // The device record is a copy, so the table's lock is not held while this one is taken.
  CxAutoLock hold(&socket_lock_);
  // Only that interface: on another network the same address may be a stranger's.
  auto found = sockets_.find(*local);
  if (found == sockets_.end()) return false;
  found->second.socket->SendTo(data, length, destination);
  return true;
}

bool GroupTalkManager::SendToAddress(const std::string& ip, const char* data, int length) {
  // A bad text must not turn into 255.255.255.255 and go out as a broadcast.
  std::optional<uint32_t> address = TextToIpv4(ip);
  if (!address) return false;
  sockaddr_in destination = MakeSocketAddress(*address, kSignallingPort);
  CxAutoLock hold(&socket_lock_);
  for (auto& entry : sockets_) entry.second.socket->SendTo(data, length, destination);
  return true;
}

void GroupTalkManager::ClearSendQueues() {
  CxAutoLock hold(&socket_lock_);
  for (auto& entry : sockets_) entry.second.socket->ClearQueue();
}

// Marks and sweeps: each address found stamps its socket with the current scan number, and sockets
// left with an older one are closed. If scan 7 saw A and B and scan 8 sees only A, B still carries
// 7 and is removed.
void GroupTalkManager::ScanNetwork() {
  // The lookup runs before socket_lock_ is taken, so senders do not wait for it.
  std::optional<std::vector<uint32_t>> addresses = addresses_->Scan();
  // Without an answer the current sockets are kept: a failed lookup says nothing about them.
  if (!addresses) return;
  scan_number_ = (scan_number_ + 1) % kScanNumberModulo;
  bool changed = false;
  {
    CxAutoLock hold(&socket_lock_);
    for (uint32_t address : *addresses) {
      // INADDR_LOOPBACK is in host order while the addresses are in network order, hence the
      // conversion.
      if (address == htonl(INADDR_LOOPBACK)) continue;
      auto found = sockets_.find(address);
      if (found == sockets_.end()) {
        EngineLogInfo("网络发生变化，新增网络设备地址: " + Ipv4ToText(address));
        // The 0 is only a placeholder; the stamp after this block keeps the new socket from being
        // swept in the same scan.
        found = sockets_.emplace(address, SocketEntry{make_socket_(this, address), 0}).first;
        changed = true;
      }
      found->second.scan_number = scan_number_;
    }
    for (auto entry = sockets_.begin(); entry != sockets_.end();) {
      if (entry->second.scan_number == scan_number_) {
        ++entry;
        continue;
      }
      // Erasing only drops the map's shared reference, so the socket is stopped explicitly first.
      entry->second.socket->Stop();
      entry = sockets_.erase(entry);
      changed = true;
    }
  }
  GroupTalkManagerObserver* observer = this->observer();
  // Called after socket_lock_ is released, and once per scan however many sockets came or went.
  if (changed && observer) observer->OnNetworkChanged();
}

std::size_t GroupTalkManager::SocketCount() {
  CxAutoLock hold(&socket_lock_);
  return sockets_.size();
}

void GroupTalkManager::OnReceive(const sockaddr_in* local, sockaddr_in from,
                                 const std::string* data) {
  // Oversized data is refused before it is copied. QueueDatagram copies the rest, so the caller's
  // buffer need not outlive this call.
  if (!data || data->size() > kMaxDatagramBytes) return;
  QueueDatagram(local, from, *data);
}

// Socket errors change nothing here; only ScanNetwork adds or removes sockets.
void GroupTalkManager::OnError(int /*code*/, const std::string& /*text*/) {}

void GroupTalkManager::WorkerLoop() {
  while (running_) {
    receive_event_.Wait(kWorkerWakeMs);
    // Null after a timeout or the wake-up from Stop. The receive lock is already free when parsing
    // starts, so slow parsing does not block the receive threads.
    std::unique_ptr<ReceivedDatagram> datagram = PopDatagram();
    if (datagram) ParseDatagram(*datagram);
  }
}

void GroupTalkManager::WatchLoop() {
  // Scans once, then again only when the source says the addresses may have changed: an idle
  // host does not wake this thread at all.
  do {
    // Catches a Stop that came before the first scan or during the wait, so no further scan
    // starts.
    if (!running_) break;
    ScanNetwork();
  } while (addresses_->WaitForChange());
}
