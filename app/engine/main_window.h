#pragma once

#include <string>

#include "app/engine/msg_box_button.h"
#include "platform/win/win.h"

class MainWndCallback;

namespace webrtc {
class VideoTrackInterface;
}

// The engine's calls into the main window, in slot order. UI thread, except OnDeviceFound,
// OnDeviceRemoved, OnSessionEnded, OnNetworkChanged and QueueUIThreadCallback, which may come
// from any engine thread and must be handled before they return (QueueUIThreadCallback only
// posts; a device report or removal from the worker may be posted, the worker never waiting).
class MainWindow {
 public:
  virtual ~MainWindow() = default;
  // Called once by the session controller; the pointer stays valid while the window lives.
  virtual void RegisterObserver(MainWndCallback* callback) = 0;
  virtual bool IsWindow() = 0;
  // Shows the message box; with modal set, returns after the user closed it.
  virtual int ShowMessage(const std::wstring& title, const std::wstring& text, int kind, bool modal,
                          const MsgBoxButton* button) = 0;
  virtual int GetViewState() = 0;
  virtual void NotifyPeerConnected() = 0;
  // Updates the device's list item before returning when either flag is set.
  virtual void OnDeviceFound(const std::string& guid, bool is_new, bool name_changed) = 0;
  // Removes the device's list item (on the UI thread before returning).
  virtual void OnDeviceRemoved(const std::string& guid) = 0;
  // The share's connection is up: show the device as sharing.
  virtual void SwitchToStreamingUI(const std::string& guid) = 0;
  // The session ended: rebuild the device's list item before returning.
  virtual void OnSessionEnded(const std::string& guid) = 0;
  // The local interfaces changed: schedule a new search.
  virtual void OnNetworkChanged() = 0;
  virtual void StopSharingUI() = 0;
  virtual void StartLocalVideo(webrtc::VideoTrackInterface* track) = 0;
  virtual void StopLocalVideo() = 0;
  virtual void StartRemoteVideo(webrtc::VideoTrackInterface* track) = 0;
  virtual void StopRemoteVideo() = 0;
  // Any thread. Posts WM_UI_THREAD_CALLBACK (msg_id, data) to the UI thread; the UI thread owns
  // data from then on. False when the post failed (data is then still the caller's).
  virtual bool QueueUIThreadCallback(int msg_id, void* data) = 0;
  // The main window's handle; null before it exists.
  virtual HWND GetHandle() = 0;
  // The connection was lost (code points to 8): start reconnecting and show the notice. The
  // pointer stays the caller's.
  virtual void ShowReconnectNotice(int* code) = 0;
  virtual void CloseReconnectNotice() = 0;
  virtual bool IsReconnecting() = 0;
};
