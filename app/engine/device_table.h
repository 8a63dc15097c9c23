#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/engine/engine_clock.h"
#include "app/engine/stru_peer.h"
#include "uilib/base/lock.h"

// What a discovery answer ("ReportDevice" / "ReportDeviceActive") says about its sender.
struct DeviceReport {
  std::string guid;
  std::string name;
  std::string model;
  int32_t recv_width = 0;   // 0: not reported; any value may arrive
  int32_t recv_height = 0;  // 0: not reported; any value may arrive
};

// The device table: every reported device and the one manually added device, keyed by guid,
// under one re-entrant CxLock. Every operation takes the lock for its own duration; callbacks
// that run under it say so.
class DeviceTable {
 public:
  // The clock must outlive the table.
  explicit DeviceTable(const EngineClock& clock);
  DeviceTable(const DeviceTable&) = delete;
  DeviceTable& operator=(const DeviceTable&) = delete;

  struct FoundResult {
    bool is_new = false;
    bool name_changed = false;
    bool ignored = false;  // another address claims the device, or no room: nothing changed
    std::string evicted;   // the device that gave way to this new one, if any
  };
  // Worker thread. Enters or refreshes the reporting device: its address and port as the
  // sender's, its interface as the receiving socket's, its receive size made even and within
  // the capture range (else 1920 by 1080). Flags, running number and rename time of a known
  // device stay. A device belongs to the address it is heard at for as long as the stale-device
  // sweep keeps it (IsStaleDevice; a device typed in, requested or sharing, always) and, while
  // it is the session's, to the session's address: a report from another address then changes
  // nothing (the claim is logged). A device the sweep would drop is followed where it moved.
  // A full table (256) makes room for a new device by dropping another (MakeRoom).
  FoundResult ApplyReport(const DeviceReport& report, const sockaddr_in& from,
                          const sockaddr_in& local);

  // The current session's device, from the start of the session until it really ends
  // (whatever its flags say meanwhile): its address and interface are held as they were at the
  // start, or as first learned for a manual device not heard from yet. Pinning the guid already
  // pinned keeps the held address (a reconnection); an unknown guid pins nothing.
  void PinSessionDevice(const std::string& guid);
  void UnpinSessionDevice();
  // The session device's address (network order), if a session holds one.
  std::optional<uint32_t> SessionDeviceAddress();

  // Copies the device's record; for an unknown guid a default record with an empty guid.
  void GetDeviceInfo(STRU_Peer& out, const std::string& guid);
  // The number of devices; with include_manual false the manual device is not counted.
  int32_t GetDeviceCount(bool include_manual);
  // Runs function with the live map under the lock; it may read, change and erase entries.
  void ForEachDevice(const std::function<void(DeviceMap&)>& function);
  // UI thread. Replaces the manual device by a new one for the dotted IPv4 address ip; the
  // replaced one's guid goes to on_removed while the lock is held. False, with nothing changed,
  // when ip is not a dotted IPv4 address.
  bool AddManualDevice(const std::string& ip,
                       const std::function<void(const std::string&)>& on_removed);
  // Erases the manual device, if any.
  void RemoveManualDevice();
  // Overwrites the record with the same guid, if any; the session device keeps its held
  // address (a manual one learns its interface once).
  void UpdateDevice(const STRU_Peer& record);
  // Renames the first device (key order) that is requested or sharing, and stamps the rename.
  void UpdateSharingDeviceName(const std::string& name);
  void MarkRequested(const std::string& guid);
  void MarkSharing(const std::string& guid, bool requested);
  void ClearSessionFlags(const std::string& guid);

 private:
  struct HeldAddress {
    std::string guid;
    std::string ip;
    uint16_t port = 0;
    std::string local_ip;
    uint16_t local_port = 0;
  };
  void HoldSessionAddress(STRU_Peer& device);
  // Logs a claim on the device from another address, at most once per claimant and interval.
  void LogClaim(const std::string& guid, const std::string& held, const std::string& claimant);
  // Drops a device from the full table to make room for a newcomer heard from newcomer_ip;
  // the dropped guid, or nothing when none may go. A device the sweep would drop goes first.
  // Else only devices the sweep could ever drop are candidates, never the session's: the
  // address holding most of them gives way, so a flood from one host crowds out only its own,
  // and a newcomer from that address gets no room. Of its devices, the one heard least often
  // goes, then the one heard longest ago.
  std::optional<std::string> MakeRoom(const std::string& newcomer_ip);

  const EngineClock& clock_;
  CxLock lock_;
  DeviceMap devices_;                   // guarded by lock_
  int32_t next_running_ = 0;            // guarded by lock_; only grows
  std::optional<HeldAddress> session_;  // guarded by lock_
  struct ClaimLog {
    std::string claimant;
    STRU_Peer::TimePoint when;
  };
  std::map<std::string, ClaimLog> claims_logged_;          // guarded by lock_; by guid, bounded
  std::optional<STRU_Peer::TimePoint> table_full_logged_;  // guarded by lock_
};

// How long, in whole seconds, a reported device may stay silent before the sweep removes it.
inline constexpr std::chrono::seconds kStaleDeviceAge{3};

// Whether the stale-device sweep drops the device: not added by hand, neither sharing nor
// requested, and silent for more than kStaleDeviceAge in whole seconds (3.9 s stays, 4 s goes).
// The table holds a device to its address by the same rule and clock (the engine's).
bool IsStaleDevice(const STRU_Peer& device, STRU_Peer::TimePoint now);

// The stale-device sweep, run inside ForEachDevice: erases every device IsStaleDevice drops;
// returns the erased guids so the caller can drop their list items.
std::vector<std::string> RemoveStaleDevices(DeviceMap& devices, STRU_Peer::TimePoint now);
