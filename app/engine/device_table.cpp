/*
 * Keeps the known devices in one map keyed by GUID, fed by received reports and by a manually
 * entered address. A report passes an address check, then a room check, and only then adds or
 * refreshes a record. While a session is pinned, its device's address comes from the pin and not
 * from later reports or updates. Each public method takes lock_ itself; the private helpers expect
 * it to be held already, and the free functions at the end take no lock.
 */
#include "app/engine/device_table.h"

#include <arpa/inet.h>

#include <algorithm>
#include <string_view>
#include <tuple>

#include "app/engine/engine_log.h"
#include "app/engine/ipv4_text.h"
#include "rtcscreencapture/include/capture_size.h"

namespace {

constexpr uint16_t kManualDevicePort = 30001;
// A claimant reporting every few milliseconds, or a flood finding the table full, is logged again
// only after this long.
constexpr auto kRepeatLogInterval = std::chrono::seconds(10);
// Claims remembered for the log's sake; past this the memory starts afresh.
constexpr size_t kMaxClaimsLogged = 64;
// Far more receivers than any LAN has; past it a new device takes the place of another.
constexpr size_t kMaxDevices = 256;

// A reported width or height as the capture may take it: even, and within the capture range,
// else the default. 0 means "not reported".
int32_t ReceiveLength(int32_t reported, int32_t largest, int32_t fallback) {
  // Clearing the lowest bit makes the length even: 1081 becomes 1080 when within the limit. Zero,
  // one, negative and too large values yield the fallback.
  return reported >= 2 && reported <= largest ? reported & ~1 : fallback;
}

// Whether the sweep may ever drop the device, whatever its silence.
bool IsSweepable(const STRU_Peer& device) {
  // A requested device is exempt as well as a sharing one, so silence while its reply is awaited
  // does not remove it.
  return !device.manual && !device.sharing && !device.requested;
}

}  // namespace

DeviceTable::DeviceTable(const EngineClock& clock) : clock_(clock) {}

DeviceTable::FoundResult DeviceTable::ApplyReport(const DeviceReport& report,
                                                  const sockaddr_in& from,
                                                  const sockaddr_in& local) {
  FoundResult result;
  const std::string from_ip = Ipv4ToText(from.sin_addr.s_addr);
  CxAutoLock hold(&lock_);
  const STRU_Peer::TimePoint now = clock_.Now();
  const bool session_device = session_ && session_->guid == report.guid;
  auto found = devices_.find(report.guid);
  // Any host can send a report with any GUID. The session's device stays where the session found
  // it; any other device stays where it is heard for as long as the sweep keeps it, so a
  // claimant can neither draw a share away nor take a listed device over.
  std::string held_ip;
  // The pin is consulted before the table, so it counts even when the device's record is gone. A
  // stale record holds no address, which is how a device that changed its IP gets back in after a
  // long silence.
  if (session_device) {
    held_ip = session_->ip;
  } else if (found != devices_.end() && !IsStaleDevice(found->second, now)) {
    held_ip = found->second.ip;
  }
  if (!held_ip.empty() && held_ip != from_ip) {
    LogClaim(report.guid, held_ip, from_ip);
    result.ignored = true;
    return result;
  }
  // This comes after the claim check, so an ignored claim never costs another device its place.
  // Known devices skip it and can still refresh themselves in a full table.
  if (found == devices_.end() && devices_.size() >= kMaxDevices) {
    std::optional<std::string> dropped = MakeRoom(from_ip);
    if (!dropped) {
      if (!table_full_logged_ || now - *table_full_logged_ >= kRepeatLogInterval) {
        EngineLogError("Device table full; a new device from " + from_ip + " finds no room");
        table_full_logged_ = now;
      }
      result.ignored = true;
      return result;
    }
    result.evicted = std::move(*dropped);
  }
  if (found == devices_.end()) {
    result.is_new = true;
    found = devices_.emplace(report.guid, STRU_Peer(now)).first;
    found->second.guid = report.guid;
    found->second.running_number = next_running_++;
  } else {
    result.name_changed = found->second.name != report.name;
    if (!found->second.ip.empty() && found->second.ip != from_ip)
      EngineLogInfo("Device " + report.guid + " moved from " + found->second.ip + " to " + from_ip);
  }
  STRU_Peer& device = found->second;
  device.name = report.name;
  device.last_seen = now;
  // The count stops at its maximum. Wrapping to 0 would make the longest-heard device look like
  // the first to drop in MakeRoom.
  if (device.heard_count < UINT32_MAX) ++device.heard_count;
  device.ip = from_ip;
  device.port = ntohs(from.sin_port);
  device.local_ip = Ipv4ToText(local.sin_addr.s_addr);
  device.local_port = ntohs(local.sin_port);
  // Must follow the address assignments above: the helper may learn the local interface from this
  // report before it puts the pinned values back.
  if (session_device) HoldSessionAddress(device);
  device.recv_width =
      ReceiveLength(report.recv_width, cricket::kMaxCaptureWidth, cricket::kDefaultCaptureWidth);
  device.recv_height =
      ReceiveLength(report.recv_height, cricket::kMaxCaptureHeight, cricket::kDefaultCaptureHeight);
  device.model = report.model;
  return result;
}

// Frees one place and returns the dropped GUID, or nothing if the newcomer must be refused. A
// stale device goes first. Otherwise the address with the most droppable devices gives one up,
// unless the newcomer's own address already has that many. With 200 devices at A and 56 at B, a
// newcomer from B displaces one at A, while another from A is refused.
std::optional<std::string> DeviceTable::MakeRoom(const std::string& newcomer_ip) {
  const STRU_Peer::TimePoint now = clock_.Now();
  auto candidate = [&](const STRU_Peer& device) {
    // The pin is tested apart from the flags, because the session's device may be pinned while
    // neither flag is set.
    return IsSweepable(device) && !(session_ && session_->guid == device.guid);
  };
  // The views point into the records' ip strings. They stay valid because the only erase during
  // their use returns at once.
  std::map<std::string_view, size_t> held_by_address;
  for (auto entry = devices_.begin(); entry != devices_.end(); ++entry) {
    if (!candidate(entry->second)) continue;
    if (IsStaleDevice(entry->second, now)) {
      std::string dropped = entry->first;
      devices_.erase(entry);
      return dropped;
    }
    ++held_by_address[entry->second.ip];
  }
  size_t most = 0;
  for (const auto& [address, count] : held_by_address) most = std::max(most, count);
  auto newcomer = held_by_address.find(newcomer_ip);
  // most is 0 when every device is manual, in use or pinned, so there is nothing to drop. Past
  // this line at least one candidate matches, and least_heard is found.
  if (most == 0 || (newcomer != held_by_address.end() && newcomer->second >= most))
    return std::nullopt;
  auto least_heard = devices_.end();
  for (auto entry = devices_.begin(); entry != devices_.end(); ++entry) {
    const STRU_Peer& device = entry->second;
    if (!candidate(device) || held_by_address[device.ip] != most) continue;
    // Fewest reports loses, and a tie goes to the one silent longest: with 3 reports each, a
    // device last heard 10 s ago is dropped before one heard 2 s ago.
    if (least_heard == devices_.end() ||
        std::tie(device.heard_count, device.last_seen) <
            std::tie(least_heard->second.heard_count, least_heard->second.last_seen))
      least_heard = entry;
  }
  std::string dropped = least_heard->first;
  devices_.erase(least_heard);
  return dropped;
}

// Requires session_ to be set. Overwrites the record's remote and local address with the pinned
// ones.
void DeviceTable::HoldSessionAddress(STRU_Peer& device) {
  device.ip = session_->ip;
  device.port = session_->port;
  if (session_->local_ip.empty() && !device.local_ip.empty()) {
    // A manual device not heard from before the session: its first answer names the interface.
    session_->local_ip = device.local_ip;
    session_->local_port = device.local_port;
  }
  device.local_ip = session_->local_ip;
  device.local_port = session_->local_port;
}

void DeviceTable::LogClaim(const std::string& guid, const std::string& held,
                           const std::string& claimant) {
  const STRU_Peer::TimePoint now = clock_.Now();
  auto logged = claims_logged_.find(guid);
  // A different claimant for the same GUID is logged at once; only a repeat by the same one waits
  // out the interval.
  if (logged != claims_logged_.end() && logged->second.claimant == claimant &&
      now - logged->second.when < kRepeatLogInterval)
    return;
  if (logged == claims_logged_.end() && claims_logged_.size() >= kMaxClaimsLogged)
    claims_logged_.clear();
  claims_logged_[guid] = ClaimLog{claimant, now};
  EngineLogError("Device " + guid + " is claimed by " + claimant + " while heard at " + held +
                 "; the claim is ignored");
}

void DeviceTable::PinSessionDevice(const std::string& guid) {
  CxAutoLock hold(&lock_);
  // Pinning the same device again keeps the first address, along with any local interface learned
  // since. Pinning an unknown GUID leaves no pin at all, as the old one is already dropped.
  if (session_ && session_->guid == guid) return;
  session_.reset();
  auto found = devices_.find(guid);
  if (found == devices_.end()) return;
  const STRU_Peer& device = found->second;
  session_ = HeldAddress{guid, device.ip, device.port, device.local_ip, device.local_port};
}

void DeviceTable::UnpinSessionDevice() {
  CxAutoLock hold(&lock_);
  session_.reset();
}

std::optional<uint32_t> DeviceTable::SessionDeviceAddress() {
  CxAutoLock hold(&lock_);
  if (!session_) return std::nullopt;
  return TextToIpv4(session_->ip);
}

void DeviceTable::GetDeviceInfo(STRU_Peer& out, const std::string& guid) {
  CxAutoLock hold(&lock_);
  auto found = devices_.find(guid);
  // out is overwritten in both cases; an unknown GUID gives a fresh record stamped with the
  // current time.
  out = found != devices_.end() ? found->second : STRU_Peer(clock_.Now());
}

int32_t DeviceTable::GetDeviceCount(bool include_manual) {
  CxAutoLock hold(&lock_);
  auto count = static_cast<int32_t>(devices_.size());
  if (!include_manual) {
    for (const auto& entry : devices_) {
      // Subtracting one is enough, because AddManualDevice removes the earlier manual entry before
      // it adds another: five entries with one manual give 4.
      if (entry.second.manual) return count - 1;
    }
  }
  return count;
}

void DeviceTable::ForEachDevice(const std::function<void(DeviceMap&)>& function) {
  CxAutoLock hold(&lock_);
  // The function runs with the lock held and may change the map, so it should be brief and must
  // not keep the reference afterwards.
  function(devices_);
}

bool DeviceTable::AddManualDevice(const std::string& ip,
                                  const std::function<void(const std::string&)>& on_removed) {
  // Checked before anything is removed, so a text that is no IPv4 address leaves the present
  // manual device in place.
  if (!TextToIpv4(ip)) return false;
  CxAutoLock hold(&lock_);
  for (auto entry = devices_.begin(); entry != devices_.end(); ++entry) {
    if (!entry->second.manual) continue;
    // The key is copied because erasing the entry destroys it. The callback then runs under the
    // lock, before the new device is in the table, and also when the same IP is entered again.
    std::string removed = entry->first;
    devices_.erase(entry);
    on_removed(removed);
    break;
  }
  auto found = devices_.try_emplace(ip, STRU_Peer(clock_.Now())).first;
  STRU_Peer& device = found->second;
  // The IP text serves as GUID and name too, since no report has supplied either.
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
  // A device removed in the meantime is not brought back by writing an older copy of its record.
  // Otherwise the copy replaces the whole record, flags and counters included, except for a pinned
  // address.
  if (found == devices_.end()) return;
  found->second = record;
  if (session_ && session_->guid == record.guid) HoldSessionAddress(found->second);
}

void DeviceTable::UpdateSharingDeviceName(const std::string& name) {
  CxAutoLock hold(&lock_);
  // Stops at the first device in map order that is requested or sharing, so one record at most is
  // renamed.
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
  // The two flags are set together so that a new request does not inherit sharing from an earlier
  // session.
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
  // With both flags off, a device that is not manual can be swept again. last_seen is untouched,
  // so one that fell silent during the session may go at the next sweep.
  found->second.sharing = false;
  found->second.requested = false;
}

bool IsStaleDevice(const STRU_Peer& device, STRU_Peer::TimePoint now) {
  if (!IsSweepable(device)) return false;
  // The silence is cut to whole seconds first, so with a limit of N seconds a device silent for
  // N.9 s still stays.
  return std::chrono::duration_cast<std::chrono::seconds>(now - device.last_seen) > kStaleDeviceAge;
}

// The caller must keep the map from changing meanwhile, for instance by calling this inside
// ForEachDevice. The erased GUIDs are returned so that the removals can be announced.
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
