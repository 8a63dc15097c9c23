#pragma once

#include <atomic>
#include <string>

#include "platform/shell/activation_socket.h"
#include "platform/win/win_types.h"
#include "uilib/base/thread.h"

// The first instance's activation-wait thread: waits on the user's activation socket and posts
// WM_ACTIVATE_INSTANCE (0x1401, wParam 0, lParam 0) to the UI thread for each activation (several
// later starts close together give one). Shut-down: SignalStop(true), Wake, Join.
class WaitThread : public CxThread {
 public:
  // Listens at GetInstanceSocketPath(), or at socket_path when one is given (tests).
  explicit WaitThread(const std::string& socket_path = {});
  ~WaitThread() override;

  // Before Start: the thread that receives the activation message.
  void SetUiThreadId(DWORD thread_id) { ui_thread_id_ = thread_id; }
  // Any thread: ends the current wait, so a stop request is seen at once.
  void Wake();
  // Whether the activation socket could be opened; without it the thread ends at once.
  bool IsListening() const { return listener_.IsOpen(); }

  void Run() override;

 private:
  ActivationListener listener_;
  std::atomic<DWORD> ui_thread_id_{0};
};
