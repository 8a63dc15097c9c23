#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/engine/stru_peer.h"

// The main window's calls into the engine (the session controller implements it), in slot
// order. UI thread, except DisconnectFromCurrentPeer, which may come from any thread.
class MainWndCallback {
 public:
  // Sends one discovery query.
  virtual void StartSearch() = 0;
  // Sends a share request to the device; failures come back as UI-thread messages.
  virtual void ConnectToPeer(const std::string& guid, bool retry) = 0;
  // Builds the peer connection and creates the offer; false when the connection failed.
  virtual bool StartSharing(const std::string& guid) = 0;
  // The user stops the share; only reads state, queues and posts.
  virtual void DisconnectFromCurrentPeer() = 0;
  // Runs one UI-thread message (UiThreadMessageId); takes ownership of data.
  virtual void UIThreadCallback(int msg_id, void* data) = 0;
  virtual void Close() = 0;
  // Copies the device's record; an empty guid in out means the table holds no such device.
  virtual void GetDeviceInfo(STRU_Peer& out, const std::string& guid) = 0;
  // Runs function with the live map under the table lock; it may erase entries.
  virtual void ForEachDevice(const std::function<void(DeviceMap&)>& function) = 0;
  virtual int32_t GetDeviceCount(bool include_manual) = 0;
  // Adds the device typed by the user (UTF-8 dotted address), replacing the previous one.
  virtual void AddManualDevice(const std::string& ip) = 0;
  virtual void RemoveManualDevice() = 0;
  virtual ~MainWndCallback() = default;
};
