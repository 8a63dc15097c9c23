// The main window's device list: items kept in step with the engine's device table, the
// search, the stale-device sweep, and the add and delete buttons.
#include <chrono>
#include <cwchar>

#include "app/engine/device_table.h"
#include "app/engine/engine_clock.h"
#include "app/engine/ui_thread_messages.h"
#include "app/shell/device_item_text.h"
#include "app/shell/main_wnd.h"
#include "uilib/base/global_timer.h"
#include "uilib/base/text_convert.h"
#include "uilib/controls/list_item.h"
#include "uilib/windows/wnd_task.h"

namespace {

// A flash fades in and out over 41 steps of 5 ms; the step shown follows the time since it
// began, so a late timer skips steps rather than stretching the flash.
constexpr int kFlashLastStep = 40;
constexpr auto kFlashStep = std::chrono::milliseconds(5);
constexpr UINT kFlashTimerMs = 5;

ARGB FlashColour(int step, bool keep) {
  const int alpha = (step < 20 ? step : kFlashLastStep - step) * 100 / 20;
  return (static_cast<ARGB>(alpha) << 24) | (keep ? 0x0000FF00u : 0x00FF0000u);
}

}  // namespace

// ---- Engine reports (any thread) ----

LRESULT MainWnd::SendToWindow(UINT msg, const std::string& guid) {
  HWND window = window_.load();
  if (window == nullptr) return 0;
  return SendMessage(window, msg, 0, reinterpret_cast<LPARAM>(guid.c_str()));
}

void MainWnd::OnDeviceFound(const std::string& guid, bool is_new, bool name_changed) {
  if (!is_new && !name_changed) return;
  PostOrSendDeviceMsg(WM_DEVICE_FOUND, guid);
}

void MainWnd::OnDeviceRemoved(const std::string& guid) {
  PostOrSendDeviceMsg(WM_DEVICE_REMOVED, guid);
}

void MainWnd::PostOrSendDeviceMsg(UINT msg, const std::string& guid) {
  HWND window = window_.load();
  if (window == nullptr) return;
  if (GetCurrentThreadId() == ui_thread_id_) {
    SendToWindow(msg, guid);
    return;
  }
  // The engine's worker never waits for the window: a flood of reports must not hold up the
  // session messages behind them. The handler reads the device afresh, so one waiting message
  // per device and kind says all the later ones would.
  const PendingDeviceMsg pending{msg, guid};
  {
    std::lock_guard<std::mutex> lock(pending_mutex_);
    if (!pending_.insert(pending).second) return;
  }
  if (!PostWindowTask(window, [this, pending] { OnPendingDeviceMsg(pending); })) {
    std::lock_guard<std::mutex> lock(pending_mutex_);
    pending_.erase(pending);
  }
}

void MainWnd::OnPendingDeviceMsg(const PendingDeviceMsg& pending) {
  {
    std::lock_guard<std::mutex> lock(pending_mutex_);
    pending_.erase(pending);
  }
  const auto& [msg, guid] = pending;
  if (msg == WM_DEVICE_REMOVED && engine_ != nullptr) {
    // Dropped and heard again since: its row stays.
    STRU_Peer device;
    engine_->GetDeviceInfo(device, guid);
    if (!device.guid.empty()) return;
  }
  SendToWindow(msg, guid);
}

void MainWnd::OnNetworkChanged() { SendToWindow(WM_NETWORK_CHANGED, std::string()); }

// ---- Items ----

CxListItem* MainWnd::NewDeviceItem(const std::wstring& guid, const std::wstring& text) {
  auto* item = new CxListItem();
  item->Create(nullptr, CxRect(0, 0, 0, 30), 0);
  item->SetName(guid);
  item->SetTextOffset(10, 0);
  item->SetFontSize(12);
  item->SetTextColors(StStateColors{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, true});
  item->CxAncestor::SetImageMode(2);
  item->SetBkImages(-1, L"", 142, L"PNG", 142, L"PNG", 142, L"PNG");
  item->SetSelectedImage(118, L"PNG");
  item->SetMarkup(true);
  item->SetText(text, false);
  return item;
}

CxListItem* MainWnd::FindDeviceItem(const std::string& guid) {
  return dynamic_cast<CxListItem*>(list_.FindItem(Utf8ToWide(guid)));
}

bool MainWnd::FirstItemIsManual() {
  CxAncestor* first = list_.GetItem(0);
  if (first == nullptr || engine_ == nullptr) return false;
  STRU_Peer device;
  engine_->GetDeviceInfo(device, WideToUtf8(first->GetName()));
  return !device.guid.empty() && device.manual;
}

void MainWnd::TakeDeleteButtonOut() {
  if (auto* holder = dynamic_cast<CxListItem*>(delete_.GetParent())) holder->RemoveChild(&delete_);
}

// ---- WM_DEVICE_FOUND / WM_DEVICE_REMOVED / WM_NETWORK_CHANGED ----

LRESULT MainWnd::OnDeviceFoundMsg(UINT, WPARAM, LPARAM lParam, bool&) {
  const std::string guid = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
  ShowPage(1);
  STRU_Peer device;
  if (engine_ != nullptr) engine_->GetDeviceInfo(device, guid);
  CxListItem* item = nullptr;
  if (!device.guid.empty()) {
    const bool marked = device.sharing || device.requested;
    item = FindDeviceItem(guid);
    if (item != nullptr) {
      item->SetText(DeviceItemText(DeviceLabel(device), true, marked), false);
    } else {
      // A new item of a device not sharing shows its name (an address added by hand is its
      // name too); a sharing one its label with the marker.
      item =
          NewDeviceItem(Utf8ToWide(guid), marked ? DeviceItemText(DeviceLabel(device), true, true)
                                                 : DeviceItemText(device.name, true, false));
      if (device.manual) {
        if (!marked) {
          TakeDeleteButtonOut();
          item->AddChild(&delete_, true);
          delete_.SetVisible(true);
        }
        list_.InsertItem(item, 0);
        list_.SelectItem(item);
      } else {
        list_.InsertItem(item, -1);
      }
    }
    FlashItem(item, true);
  }
  if (engine_ != nullptr) {
    int count = engine_->GetDeviceCount(true);
    if (FirstItemIsManual()) --count;
    ShowDeviceCount(count);
  }
  if (item != nullptr && device.sharing && !requested_) {
    list_.SelectItem(item);
    start_.SetEnable(true);
  } else if (list_.GetItemCount() == 1) {
    list_.SelectItem(list_.GetItem(0));
  }
  if (list_.GetSelectedItem() != nullptr && !requested_) start_.SetEnable(true);
  SetGlobalTimer(
      kStaleDeviceTimer,
      new StTimerTask(
          [this](W_L_PARAM&) {
            if (engine_ != nullptr)
              engine_->ForEachDevice([this](DeviceMap& table) { RemoveStaleDevices(table); });
          },
          1000, W_L_PARAM()),
      0);
  return 0;
}

LRESULT MainWnd::OnDeviceRemovedMsg(UINT, WPARAM, LPARAM lParam, bool&) {
  if (lParam != 0) RemoveDeviceItem(reinterpret_cast<const char*>(lParam));
  return 0;
}

LRESULT MainWnd::OnNetworkChangedMsg(UINT, WPARAM, LPARAM, bool&) {
  // Repeats until the window goes: after a change the network may need a while to settle.
  SetGlobalTimer(kNetworkSearchTimer,
                 new StTimerTask(
                     [this](W_L_PARAM&) {
                       if (engine_ != nullptr) engine_->StartSearch();
                     },
                     1000, W_L_PARAM()),
                 0);
  return 0;
}

void MainWnd::RemoveDeviceItem(const std::string& guid) {
  if (CxListItem* item = FindDeviceItem(guid)) FlashItem(item, false);
}

void MainWnd::FlashItem(CxListItem* item, bool keep) {
  if (item == nullptr) return;
  item->SetSelectedImage(-1, L"");
  item->SetBkColors(0, 0, 0, 0);
  flashes_[item] = Flash{keep, std::chrono::steady_clock::now()};
  // Set again, a running timer would start its period over: a stream of reports must not keep
  // it from ever ticking.
  if (flash_timer_) return;
  flash_timer_ = m_hWnd != nullptr && SetTimer(m_hWnd, kFlashTimer, kFlashTimerMs, nullptr) != 0;
  // Without a timer there is nothing to animate with: the flash ends at once.
  if (!flash_timer_) OnFlashTimer();
}

void MainWnd::OnFlashTimer() {
  const auto now = std::chrono::steady_clock::now();
  bool ended = false;
  for (auto it = flashes_.begin(); it != flashes_.end();) {
    CxListItem* item = it->first;
    const Flash flash = it->second;
    const auto step = static_cast<int>((now - flash.start) / kFlashStep);
    if (flash_timer_ && step < kFlashLastStep) {
      const ARGB colour = FlashColour(step, flash.keep);
      item->SetBkColors(colour, colour, colour, colour);
      ++it;
      continue;
    }
    it = flashes_.erase(it);
    ended = true;
    if (flash.keep) {
      item->SetBkColors(0, 0, 0, 0);
      item->SetSelectedImage(118, L"PNG");
    } else {
      if (delete_.GetParent() == item) item->RemoveChild(&delete_);
      list_.DeleteItem(item);
    }
  }
  if (flashes_.empty()) StopFlashTimer();
  if (ended) UpdateDeviceCount();
  if (m_hWnd != nullptr) {
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    UpdateWindow(m_hWnd);
  }
}

void MainWnd::ForgetFlash(CxListItem* item) {
  flashes_.erase(item);
  if (flashes_.empty()) StopFlashTimer();
}

void MainWnd::StopFlashTimer() {
  if (flash_timer_ && m_hWnd != nullptr) KillTimer(m_hWnd, kFlashTimer);
  flash_timer_ = false;
}

// ---- Status line and pages ----

void MainWnd::SetStatusText(const std::wstring& text) {
  status_.SetText(text, true);
  status_.Invalidate();
}

void MainWnd::ShowDeviceCount(int count) {
  wchar_t text[512];
  std::swprintf(text, 512, L"共找到设备%d个", count);
  SetStatusText(text);
}

void MainWnd::UpdateDeviceCount() {
  if (list_.GetItemCount() == 0) {
    ShowNoDeviceView();
    return;
  }
  if (engine_ != nullptr) ShowDeviceCount(engine_->GetDeviceCount(false));
}

void MainWnd::ShowNoDeviceView() {
  std::lock_guard<std::recursive_mutex> lock(list_lock_);
  if (list_.GetItemCount() != 0) return;
  ShowPage(2);
  start_.SetEnable(false);
  SetStatusText(L"没有找到可用设备");
}

// ---- Search ----

void MainWnd::StartSearch() {
  loading_.PlayImageAnimation(0);
  SetStatusText(L"正在查找设备...");
  if (engine_ != nullptr) engine_->StartSearch();
  if (m_hWnd != nullptr) SetTimer(m_hWnd, kSearchTimer, kSearchMs, nullptr);
}

LRESULT MainWnd::OnTimer(UINT, WPARAM wParam, LPARAM, bool& handled) {
  handled = false;
  if (wParam == kFlashTimer) {
    OnFlashTimer();
    return 0;
  }
  if (wParam != kSearchTimer) return 0;
  if (list_.GetItemCount() > 0) {
    if (engine_ != nullptr) ShowDeviceCount(engine_->GetDeviceCount(false));
  } else {
    ShowNoDeviceView();
  }
  loading_.StopImageAnimation(0);
  KillTimer(m_hWnd, kSearchTimer);
  return 0;
}

void MainWnd::RemoveStaleDevices(DeviceMap& table) {
  // The engine's clock, by which the table holds a device to its address until it is stale.
  for (const std::string& guid : ::RemoveStaleDevices(table, SystemEngineClock().Now()))
    RemoveDeviceItem(guid);
}

// ---- Add and delete ----

void MainWnd::OnAddDeviceClicked() {
  if (!dialogs_.add_device) return;
  std::string address;
  if (dialogs_.add_device(m_hWnd, &address) && engine_ != nullptr)
    engine_->AddManualDevice(address);
}

void MainWnd::OnDelDeviceClicked() {
  if (CxAncestor* first = list_.GetItem(0)) {
    TakeDeleteButtonOut();
    ForgetFlash(dynamic_cast<CxListItem*>(first));
    list_.DeleteItem(first);
    if (engine_ != nullptr) engine_->RemoveManualDevice();
  }
  KillGlobalTimer(kStaleDeviceTimer, 0);
  UpdateDeviceCount();
}
