#pragma once

#include <string>

struct ReceivedDatagram;

// How the device table and transport report to the session controller, in slot order.
class GroupTalkManagerObserver {
 public:
  // Never called by the manager.
  virtual void OnSignedIn() = 0;
  virtual void OnDisconnected() = 0;
  virtual void OnPeerConnected() = 0;
  // A device was entered or updated. Worker thread for reports; UI thread for the manual device.
  virtual void OnDeviceFound(const std::string& guid, bool is_new, bool name_changed) = 0;
  // A device left the table. UI thread with the table lock held (it is re-entrant) for the
  // replaced manual device; worker thread, no lock held, for one a full table dropped.
  virtual void OnDeviceRemoved(const std::string& guid) = 0;
  // The device ended the share (its "Reason"). Called by the controller's own handling.
  virtual void OnDisconnectFromCurrentPeer(const std::string& guid, int reason) = 0;
  // The device's answer to a share request. Called by the controller's own handling.
  virtual void OnPeerCallReply(const std::string& sid, const std::string& reply,
                               const std::string& busy_reason) = 0;
  // Every received message that is not discovery. Worker thread; datagram valid for the call.
  virtual void OnMessageFromPeer(const std::string& guid, const std::string& sid,
                                 const ReceivedDatagram* datagram, const std::string& msgid) = 0;
  // Never called by the manager.
  virtual void OnServerMessage(const std::string& first, const std::string& second) = 0;
  // The set of local addresses changed. Network-watch thread, with no engine lock held.
  virtual void OnNetworkChanged() = 0;
  virtual ~GroupTalkManagerObserver() = default;
};
