#include "app/engine/device_table.h"

#include <arpa/inet.h>

#include "app/engine/ipv4_text.h"
#include "rtcscreencapture/include/capture_size.h"

namespace {

constexpr uint16_t kManualDevicePort = 30001;

// A reported width or height as the capture may take it: even, and within the capture range,
// else the default. 0 means "not reported".
int32_t ReceiveLength(int32_t reported, int32_t largest, int32_t fallback) {
  return reported >= 2 && reported <= largest ? reported & ~1 : fallback;
}

}  // namespace

DeviceTable::DeviceTable(const EngineClock& clock) : clock_(clock) {}

DeviceTable::FoundResult DeviceTable::ApplyReport(const DeviceReport& report,
                                                  const sockaddr_in& from,
                                                  const sockaddr_in& local) {
  FoundResult result;
  CxAutoLock hold(&lock_);
  auto found = devices_.find(report.guid);
  if (found == devices_.end()) {
    result.is_new = true;
    found = devices_.emplace(report.guid, STRU_Peer(clock_.Now())).first;
    found->second.guid = report.guid;
    found->second.running_number = next_running_++;
  } else {
    result.name_changed = found->second.name != report.name;
  }
  STRU_Peer& device = found->second;
  device.name = report.name;
  device.last_seen = clock_.Now();
  // Any host can send a report with this GUID: while a session runs, the device stays where the
  // session found it, so the session's messages and screen cannot be drawn elsewhere.
  if (!device.requested && !device.sharing) {
    device.ip = Ipv4ToText(from.sin_addr.s_addr);
    device.port = ntohs(from.sin_port);
    device.local_ip = Ipv4ToText(local.sin_addr.s_addr);
    device.local_port = ntohs(local.sin_port);
  }
  device.recv_width =
      ReceiveLength(report.recv_width, cricket::kMaxCaptureWidth, cricket::kDefaultCaptureWidth);
  device.recv_height =
      ReceiveLength(report.recv_height, cricket::kMaxCaptureHeight, cricket::kDefaultCaptureHeight);
  device.model = report.model;
  return result;
}

void DeviceTable::GetDeviceInfo(STRU_Peer& out, const std::string& guid) {
  CxAutoLock hold(&lock_);
  auto found = devices_.find(guid);
  out = found != devices_.end() ? found->second : STRU_Peer(clock_.Now());
}

int32_t DeviceTable::GetDeviceCount(bool include_manual) {
  CxAutoLock hold(&lock_);
  auto count = static_cast<int32_t>(devices_.size());
  if (!include_manual) {
    for (const auto& entry : devices_) {
      if (entry.second.manual) return count - 1;
    }
  }
  return count;
}

void DeviceTable::ForEachDevice(const std::function<void(DeviceMap&)>& function) {
  CxAutoLock hold(&lock_);
  function(devices_);
}

bool DeviceTable::AddManualDevice(const std::string& ip,
                                  const std::function<void(const std::string&)>& on_removed) {
  if (!TextToIpv4(ip)) return false;
  CxAutoLock hold(&lock_);
  for (auto entry = devices_.begin(); entry != devices_.end(); ++entry) {
    if (!entry->second.manual) continue;
    std::string removed = entry->first;
    devices_.erase(entry);
    on_removed(removed);
    break;
  }
  auto found = devices_.try_emplace(ip, STRU_Peer(clock_.Now())).first;
  STRU_Peer& device = found->second;
  device.guid = ip;
  device.name = ip;
  device.ip = ip;
  device.port = kManualDevicePort;
  device.last_seen = clock_.Now();
  device.manual = true;
  return true;
}

void DeviceTable::RemoveManualDevice() {
  CxAutoLock hold(&lock_);
  for (auto entry = devices_.begin(); entry != devices_.end(); ++entry) {
    if (entry->second.manual) {
      devices_.erase(entry);
      return;
    }
  }
}

void DeviceTable::UpdateDevice(const STRU_Peer& record) {
  CxAutoLock hold(&lock_);
  auto found = devices_.find(record.guid);
  if (found != devices_.end()) found->second = record;
}

void DeviceTable::UpdateSharingDeviceName(const std::string& name) {
  CxAutoLock hold(&lock_);
  for (auto& entry : devices_) {
    if (entry.second.requested || entry.second.sharing) {
      entry.second.name = name;
      entry.second.rename_time = clock_.Now();
      return;
    }
  }
}

void DeviceTable::MarkRequested(const std::string& guid) {
  CxAutoLock hold(&lock_);
  auto found = devices_.find(guid);
  if (found == devices_.end()) return;
  found->second.sharing = false;
  found->second.requested = true;
}

void DeviceTable::MarkSharing(const std::string& guid, bool requested) {
  CxAutoLock hold(&lock_);
  auto found = devices_.find(guid);
  if (found == devices_.end()) return;
  found->second.sharing = true;
  found->second.requested = requested;
}

void DeviceTable::ClearSessionFlags(const std::string& guid) {
  CxAutoLock hold(&lock_);
  auto found = devices_.find(guid);
  if (found == devices_.end()) return;
  found->second.sharing = false;
  found->second.requested = false;
}

bool IsStaleDevice(const STRU_Peer& device, STRU_Peer::TimePoint now) {
  if (device.manual || device.sharing || device.requested) return false;
  return std::chrono::duration_cast<std::chrono::seconds>(now - device.last_seen) > kStaleDeviceAge;
}

std::vector<std::string> RemoveStaleDevices(DeviceMap& devices, STRU_Peer::TimePoint now) {
  std::vector<std::string> erased;
  for (auto entry = devices.begin(); entry != devices.end();) {
    if (IsStaleDevice(entry->second, now)) {
      erased.push_back(entry->first);
      entry = devices.erase(entry);
    } else {
      ++entry;
    }
  }
  return erased;
}
