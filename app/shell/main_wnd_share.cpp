// The main window's share control: the start/stop button, the sharing view, the stop, the
// reconnection after a lost connection, the message boxes and the exit confirmation.
#include <chrono>
#include <thread>

#include "app/base/language_table.h"
#include "app/engine/session_end_reason.h"
#include "app/engine/ui_thread_messages.h"
#include "app/shell/device_item_text.h"
#include "app/shell/main_wnd.h"
#include "app/shell/msg_box.h"
#include "uilib/base/global_timer.h"
#include "uilib/base/text_convert.h"
#include "uilib/controls/list_item.h"
#include "uilib/windows/wnd_task.h"

namespace {

// How long a stop waits for the capturer before it ends the share anyway.
constexpr auto kCapturerStopBound = std::chrono::seconds(3);

}  // namespace

// ---- The loop's hook and the engine's posts ----

BOOL MainWnd::PreTranslateMessage(MSG* msg) {
  if (msg->hwnd == nullptr && msg->message == WM_UI_THREAD_CALLBACK) {
    if (engine_ != nullptr)
      engine_->UIThreadCallback(static_cast<int>(msg->wParam),
                                reinterpret_cast<void*>(msg->lParam));
    return TRUE;
  }
  if (msg->message == WM_ACTIVATE_INSTANCE) ShowAndActivate();
  return FALSE;
}

bool MainWnd::QueueUIThreadCallback(int msg_id, void* data) {
  return PostThreadMessage(ui_thread_id_, WM_UI_THREAD_CALLBACK, static_cast<WPARAM>(msg_id),
                           reinterpret_cast<LPARAM>(data)) != FALSE;
}

// ---- Start ----

void MainWnd::OnStartClicked() {
  if (sharing_) {
    StopSharing();
    return;
  }
  // Nothing selected: nothing to start, and the buttons stay usable.
  auto* item = dynamic_cast<CxListItem*>(list_.GetSelectedItem());
  if (item == nullptr || engine_ == nullptr) return;
  add_.SetEnable(false);
  start_.SetEnable(false);
  delete_.SetVisible(false);
  // The list stays put while the request is out, so the item asked for is the one shown.
  list_.SetEnable(false);
  saved_item_text_ = item->GetText();
  const std::string guid = WideToUtf8(item->GetName());
  STRU_Peer device;
  engine_->GetDeviceInfo(device, guid);
  if (device.manual) item->SetText(DeviceItemText(DeviceLabel(device), false, true), false);
  engine_->ConnectToPeer(guid, false);
  requested_ = true;
}

void MainWnd::SwitchToStreamingUI(const std::string& guid) {
  sharing_ = true;
  requested_ = false;
  current_guid_ = guid;
  // The marker goes on the item of the device that connected, whatever is selected.
  if (CxListItem* item = FindDeviceItem(guid)) {
    STRU_Peer device;
    if (engine_ != nullptr) engine_->GetDeviceInfo(device, guid);
    if (!device.guid.empty() && !device.manual)
      item->SetText(DeviceItemText(DeviceLabel(device), false, true), false);
  }
  list_.SetEnable(false);
  start_.SetEnable(true);
  if (floating_.m_hWnd != nullptr) {
    ShowFloatingWindow(SW_SHOWNOACTIVATE);
    PostMessage(floating_.m_hWnd, WM_CXPAINT, 0, 0);
  }
  SetStartButtonLook(true);
  add_.SetEnable(false);
  if (FirstItemIsManual()) delete_.SetVisible(false);
  HideToTray(true);
  KillGlobalTimer(kReconnectTimer, 0);
  messages_.Destroy();
  Invalidate();
}

// ---- Stop ----

void MainWnd::StopSharing() {
  // First: a reconnection tick while the capturer stops would ask the device again.
  KillGlobalTimer(kReconnectTimer, 0);
  messages_.Destroy();
  if (capture_ == nullptr || !capture_->IsCapturing()) {
    FinishStopSharing();
    return;
  }
  if (stopping_) return;
  stopping_ = true;
  if (stop_worker_.joinable()) stop_worker_.join();
  HWND window = m_hWnd;
  stop_worker_ = std::thread([this, window] {
    capture_->StopCapturing(kCapturerStopBound);
    // The rest changes the window: it runs on the UI thread. A window already gone has
    // nothing left to reset.
    PostWindowTask(window, [this] { OnStopFinished(); });
  });
}

void MainWnd::OnStopFinished() {
  if (stop_worker_.joinable()) stop_worker_.join();
  stopping_ = false;
  FinishStopSharing();
}

void MainWnd::FinishStopSharing() {
  if (engine_ != nullptr) engine_->DisconnectFromCurrentPeer();
  sharing_ = false;
  requested_ = false;
  add_.SetEnable(true);
  if (FirstItemIsManual()) delete_.SetVisible(true);
  if (floating_.m_hWnd != nullptr) {
    ShowWindow(floating_.m_hWnd, SW_HIDE);
    floating_.Invalidate();
  }
  KillGlobalTimer(kReconnectTimer, 0);
  Invalidate();
}

void MainWnd::OnSessionEnded(const std::string& guid) {
  SendToWindow(WM_DEVICE_SESSION_ENDED, guid);
}

LRESULT MainWnd::OnSessionEndedMsg(UINT, WPARAM, LPARAM lParam, bool&) {
  std::lock_guard<std::recursive_mutex> lock(list_lock_);
  const std::string guid = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
  // An end during a reconnection ends the reconnection: no further attempt may bring the share
  // back by itself, and the box of this end is shown instead of the notice. (A reconnection
  // already stopped, as by its own give-up, keeps the box it shows.)
  if (!IsGlobalTimerStopped(kReconnectTimer, 0)) {
    KillGlobalTimer(kReconnectTimer, 0);
    messages_.Destroy();
  }
  sharing_ = false;
  requested_ = false;
  list_.SetEnable(true);
  add_.SetEnable(true);
  STRU_Peer device;
  if (engine_ != nullptr) engine_->GetDeviceInfo(device, guid);
  if (CxListItem* item = FindDeviceItem(guid)) {
    if (device.manual) delete_.SetVisible(true);
    if (!saved_item_text_.empty()) item->SetText(saved_item_text_, false);
    list_.SelectItem(item);
  } else if (!device.guid.empty()) {
    CxListItem* added = NewDeviceItem(Utf8ToWide(guid), DeviceItemText(device.name, false, false));
    list_.InsertItem(added, -1);
    list_.SelectItem(added);
    if (device.manual) delete_.SetVisible(true);
  }
  if (engine_ != nullptr && engine_->GetDeviceCount(true) > 0) {
    ShowPage(1);
    int count = engine_->GetDeviceCount(true);
    if (FirstItemIsManual()) {
      --count;
      delete_.SetVisible(true);
    }
    ShowDeviceCount(count);
  }
  SetStartButtonLook(false);
  start_.SetEnable(list_.GetItemCount() > 0);
  ShowAndActivate();
  Invalidate();
  return 0;
}

// ---- Reconnection ----

void MainWnd::ShowReconnectNotice(int* code) {
  if (code == nullptr || *code != kReasonConnectionLost) return;
  W_L_PARAM counter;
  SetGlobalTimer(kReconnectTimer,
                 new StTimerTask([this](W_L_PARAM& argument) { OnReconnectTimer(argument); },
                                 kReconnectIntervalMs, counter),
                 0);
  const MsgBoxButton cancel{L"取 消", [this] { StopSharing(); }};
  ShowMessage(g_LanguageTable.GetText(L"ZAL_TXT_BT_TITLE"), L"网络状况不佳，投屏重连中...", 0,
              false, &cancel);
}

void MainWnd::OnReconnectTimer(W_L_PARAM& argument) {
  const int attempt = static_cast<int>(++argument.wParam);
  if (attempt <= kReconnectAttempts) {
    if (current_guid_.empty()) {
      KillGlobalTimer(kReconnectTimer, 0);
      messages_.Destroy();
      return;
    }
    if (engine_ != nullptr) engine_->ConnectToPeer(current_guid_, true);
    requested_ = true;
    return;
  }
  // Given up. The stop ends the timer first: the box below runs a loop in which it must not
  // tick again.
  const std::string guid = current_guid_;
  StopSharing();
  SendToWindow(WM_DEVICE_SESSION_ENDED, guid);
  const MsgBoxButton ok;
  ShowMessage(g_LanguageTable.GetText(L"ZAL_TXT_BT_TITLE"), L"投屏中断，请检查网络设置", 0, true,
              &ok);
}

void MainWnd::CloseReconnectNotice() {
  KillGlobalTimer(kReconnectTimer, 0);
  messages_.Destroy();
}

bool MainWnd::IsReconnecting() { return !IsGlobalTimerFree(kReconnectTimer, 0); }

// ---- Messages and exit ----

int MainWnd::ShowMessage(const std::wstring& title, const std::wstring& text, int, bool modal,
                         const MsgBoxButton* button) {
  messages_.SetCloseIconHandler([this] { OnMinimizeClicked(); });
  return static_cast<int>(messages_.ShowMessage(m_hWnd, title, text, modal, button));
}

void MainWnd::StopSharingNow() {
  KillGlobalTimer(kReconnectTimer, 0);
  messages_.Destroy();
  WaitForStop();
  if (capture_ != nullptr) capture_->StopCapturing(kCapturerStopBound);
  FinishStopSharing();
}

void MainWnd::WaitForStop() {
  if (stop_worker_.joinable()) stop_worker_.join();
  stopping_ = false;
}

void MainWnd::ConfirmExit() {
  const wchar_t* question =
      sharing_ ? L"您是否关闭无线投屏并退出共享?" : L"请确认是否退出无线投屏?";
  if (!ShowMsgBox(kMsgBoxAffirmCancel, m_hWnd, L"", question, L"确 定", L"取 消")) return;
  CloseNow();
}

void MainWnd::CloseNow() {
  if (m_hWnd == nullptr) return;
  // The end request and the teardown the stop posts run before the close that follows them.
  if (sharing_ || requested_) StopSharingNow();
  PostMessage(m_hWnd, WM_CLOSE, 0, 0);
}
