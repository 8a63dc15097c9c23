#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "app/engine/main_window.h"
#include "app/engine/main_wnd_callback.h"
#include "app/engine/share_capture.h"
#include "app/shell/message_host.h"
#include "app/shell/ui_base.h"
#include "uilib/controls/button.h"
#include "uilib/controls/list_view.h"
#include "uilib/controls/tab.h"
#include "uilib/controls/tray.h"
#include "uilib/windows/ui_host.h"

class FlashWnd;
class CxListItem;
struct W_L_PARAM;

// The windows the main window opens but does not build itself. Each may be left empty: the
// button then does nothing. UI thread.
struct MainWndDialogs {
  // Runs the add-device dialog modally over owner; true with the confirmed dotted address.
  std::function<bool(HWND owner, std::string* address)> add_device;
  // Shows the about window centred on owner.
  std::function<void(HWND owner)> show_about;
};

// The program's main window: the device list, the start/stop button, the floating stop button
// shown while the desktop is shared, the splash and the tray icon; the engine's MainWindow.
// Built and used on the UI thread; the engine's cross-thread calls are marked below.
class MainWnd : public UiBase, public MainWindow, public ITray {
 public:
  static constexpr wchar_t kTitle[] = L"Orvane无线投屏";
  static constexpr wchar_t kFloatingTitle[] = L"Orvane无线投屏中";
  // WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU: created hidden.
  static constexpr DWORD kStyle = 0x86080000;
  static constexpr int kWidth = 298;
  static constexpr int kHeight = 423;

  // The global timer keys of the window (owner 0).
  static constexpr int kSplashTimer = 257;
  static constexpr int kReconnectTimer = 258;
  static constexpr int kNetworkSearchTimer = 259;
  static constexpr int kStaleDeviceTimer = 261;
  // The window timer that ends a search.
  static constexpr UINT_PTR kSearchTimer = 1;
  // The window timer that steps the rows' flashes while any runs.
  static constexpr UINT_PTR kFlashTimer = 2;
  static constexpr DWORD kSplashMs = 2000;
  static constexpr DWORD kReconnectIntervalMs = 2000;
  static constexpr int kReconnectAttempts = 16;
  static constexpr DWORD kSearchMs = 4000;

  explicit MainWnd(HINSTANCE module);
  // Ends a stop still waiting for the capturer, then destroys the windows it owns.
  ~MainWnd() override;

  // Creates the hidden main window (298 x 423, scaled) centred on the work area, which builds
  // the splash, the controls, the floating window and the tray and starts the splash timer.
  // Installs the window as the thread's pre-translation hook, so modal loops hand it the
  // engine's thread messages too. Null on failure.
  HWND CreateMainWindow();
  // The message loop's hook: thread message WM_UI_THREAD_CALLBACK goes to the engine
  // (consumed, TRUE); WM_ACTIVATE_INSTANCE brings the window to the front (not consumed).
  BOOL PreTranslateMessage(MSG* msg);
  void SetDialogs(MainWndDialogs dialogs) { dialogs_ = std::move(dialogs); }
  // The share's screen capture, stopped before a share ends; it outlives the window. Without
  // one a stop ends the share at once.
  void SetShareCapture(ShareCapture* capture) { capture_ = capture; }
  // Starts the engine: run once from the message loop after the splash is first drawn (at the
  // splash's end at the latest, or at once without a splash), so the splash shows first.
  void SetEngineStart(std::function<void()> start) { engine_start_ = std::move(start); }

  // Starts decoding the artwork the splash and the first page show, on a thread of its own,
  // so that making them does not wait for it. Before the window is made.
  static void PrefetchArtwork();
  // Shows the window in front and hides the floating window.
  void ShowAndActivate();
  // Shows the floating window while a share runs (hides it otherwise); hides the main window
  // when asked.
  void HideToTray(bool hide_main);
  // Asks whether to exit; on yes CloseNow().
  void ConfirmExit();
  // The exit without the question (also on a termination signal): a running share is ended
  // (its capturer stopped within a bound, the device told) and the window closes, which ends
  // the message loop.
  void CloseNow();
  // Waits for a stop under way off the UI thread: it uses the share capture, which must
  // outlive it.
  void WaitForStop();
  // The user's stop: the capturer is stopped off the UI thread within a bound, then the
  // share is ended on the UI thread. A stop already under way is not started twice.
  void StopSharing();
  // Spinner on, "正在查找设备...", one discovery query, the 4 s end-of-search timer.
  void StartSearch();

  // ITray.
  void OnTrayCommand(int command) override;

  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override;
  void OnFinalMessage(HWND hwnd) override;

  // MainWindow. OnSessionEnded, OnNetworkChanged: any thread, handled on the UI thread before
  // they return (at once, unhandled, once the window is gone). OnDeviceFound, OnDeviceRemoved:
  // handled at once on the UI thread; from another thread posted and never waited for, with at
  // most one of each per device waiting (a removal finds the row kept if the device is back).
  // QueueUIThreadCallback: any thread. The rest: UI thread.
  void RegisterObserver(MainWndCallback* callback) override { engine_ = callback; }
  bool IsWindow() override { return true; }
  int ShowMessage(const std::wstring& title, const std::wstring& text, int kind, bool modal,
                  const MsgBoxButton* button) override;
  int GetViewState() override { return 0; }
  void NotifyPeerConnected() override {}
  void OnDeviceFound(const std::string& guid, bool is_new, bool name_changed) override;
  void OnDeviceRemoved(const std::string& guid) override;
  void SwitchToStreamingUI(const std::string& guid) override;
  void OnSessionEnded(const std::string& guid) override;
  void OnNetworkChanged() override;
  void StopSharingUI() override { StopSharing(); }
  void StartLocalVideo(webrtc::VideoTrackInterface*) override {}
  void StopLocalVideo() override {}
  void StartRemoteVideo(webrtc::VideoTrackInterface*) override {}
  void StopRemoteVideo() override {}
  bool QueueUIThreadCallback(int msg_id, void* data) override;
  HWND GetHandle() override { return m_hWnd; }
  void ShowReconnectNotice(int* code) override;
  void CloseReconnectNotice() override;
  bool IsReconnecting() override;

  // What the window shows, for its tests and the end-to-end driver. UI thread.
  CxListView& device_list() { return list_; }
  CxButton& start_button() { return start_; }
  CxButton& add_button() { return add_; }
  CxButton& delete_button() { return delete_; }
  CxButton& status_label() { return status_; }
  CxButton& loading_animation() { return loading_; }
  CxTab& page(int index) { return index == 0 ? tab0_ : index == 1 ? tab1_ : tab2_; }
  CxUiHost& floating_window() { return floating_; }
  MessageHost& messages() { return messages_; }
  HWND splash_window() const;
  bool sharing() const { return sharing_; }
  bool requested() const { return requested_; }

 private:
  // Construction and layout.
  LRESULT OnCreate(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDestroy(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPaint(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnSysCommand(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDisplayChange(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnListNotify(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnShowMainWindow(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  void CreateControls();
  void CreateHeader();
  void CreatePages();
  void CreateFloatingWindow();
  // Places the floating window (140 x 140) near the bottom-right corner of the screen as it is
  // now, and hides it.
  void PlaceFloatingWindow();
  // Shows the floating window with a ShowWindow command, placed first when it is not wholly on
  // the screen.
  void ShowFloatingWindow(int command);
  void CreateStartButton();
  void OnSplashTimer(W_L_PARAM& argument);
  void StartEngine();
  void OnAboutClicked();
  void OnMinimizeClicked();
  void BringWindowToFront();
  void ShowPage(int index);
  // Draws the whole window into the paint buffer.
  void PaintWindow(HDC memory, const RECT& client);

  // The device list.
  LRESULT OnDeviceFoundMsg(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDeviceRemovedMsg(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnNetworkChangedMsg(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnTimer(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  CxListItem* NewDeviceItem(const std::wstring& guid, const std::wstring& text);
  CxListItem* FindDeviceItem(const std::string& guid);
  // Starts the row's green (keep) or red (remove) flash; the flash timer steps it and, at its
  // end, restores the row or deletes it. A row flashing already starts over in the new colour.
  void FlashItem(CxListItem* item, bool keep);
  void OnFlashTimer();
  // Ends the row's flash without its end step (the row is about to go).
  void ForgetFlash(CxListItem* item);
  void StopFlashTimer();
  // WM_DEVICE_FOUND or WM_DEVICE_REMOVED for the device: sent at once on the UI thread, else
  // posted, one of each kind per device waiting.
  using PendingDeviceMsg = std::pair<UINT, std::string>;
  void PostOrSendDeviceMsg(UINT msg, const std::string& guid);
  void OnPendingDeviceMsg(const PendingDeviceMsg& pending);
  void RemoveDeviceItem(const std::string& guid);
  void RemoveStaleDevices(DeviceMap& table);
  void UpdateDeviceCount();
  void ShowDeviceCount(int count);
  void ShowNoDeviceView();
  void SetStatusText(const std::wstring& text);
  bool FirstItemIsManual();
  void OnAddDeviceClicked();
  void OnDelDeviceClicked();
  void TakeDeleteButtonOut();

  // Share control.
  LRESULT OnSessionEndedMsg(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  void OnStopFinished();
  void OnStartClicked();
  void FinishStopSharing();
  void StopSharingNow();
  void OnReconnectTimer(W_L_PARAM& argument);
  void SetStartButtonLook(bool stop);
  // SendMessage from any thread; 0 at once when the window is gone.
  LRESULT SendToWindow(UINT msg, const std::string& guid);

  HINSTANCE module_;
  MainWndCallback* engine_ = nullptr;
  MainWndDialogs dialogs_;
  ShareCapture* capture_ = nullptr;
  std::function<void()> engine_start_;
  std::unique_ptr<FlashWnd> splash_;
  DWORD ui_thread_id_ = 0;
  // Read by the engine's threads; null before creation and from WM_DESTROY on.
  std::atomic<HWND> window_{nullptr};

  CxButton tab0_picture_;
  CxButton start_;
  CxListView list_;
  CxButton loading_;
  CxButton add_;
  CxButton delete_;
  CxButton status_;
  CxTab tab0_;
  CxTab tab1_;
  CxTab tab2_;
  CxUiHost floating_{true};
  CxTray tray_;
  MessageHost messages_;

  struct Flash {
    bool keep = true;
    std::chrono::steady_clock::time_point start;
  };
  std::map<CxListItem*, Flash> flashes_;  // UI thread
  bool flash_timer_ = false;              // kFlashTimer runs
  // Device messages posted to the window and not yet handled: one per device and kind at most.
  std::mutex pending_mutex_;
  std::set<PendingDeviceMsg> pending_;  // pending_mutex_

  std::wstring saved_item_text_;
  std::recursive_mutex list_lock_;
  bool sharing_ = false;
  bool requested_ = false;
  std::string current_guid_;
  // The capturer's stop, off the UI thread; joined before the next stop and at destruction.
  std::thread stop_worker_;
  bool stopping_ = false;
};
