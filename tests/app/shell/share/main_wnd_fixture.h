#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/engine/conductor.h"
#include "app/engine/group_talk_manager.h"
#include "app/engine/last_capturer_control.h"
#include "app/shell/main_wnd.h"
#include "tests/app/engine/share/share_harness.h"
#include "tests/support/netns.h"
#include "webrtc/base/ref_count.h"

namespace mainwndtest {

using Side = testsupport::NetnsPair::Side;

// The engine as the window calls it, counting the reconnection attempts on the way.
class CountingCallback : public MainWndCallback {
 public:
  void StartSearch() override { inner->StartSearch(); }
  void ConnectToPeer(const std::string& guid, bool retry) override {
    if (retry) ++retries;
    inner->ConnectToPeer(guid, retry);
  }
  bool StartSharing(const std::string& guid) override { return inner->StartSharing(guid); }
  void DisconnectFromCurrentPeer() override { inner->DisconnectFromCurrentPeer(); }
  void UIThreadCallback(int msg_id, void* data) override { inner->UIThreadCallback(msg_id, data); }
  void Close() override { inner->Close(); }
  void GetDeviceInfo(STRU_Peer& out, const std::string& guid) override {
    inner->GetDeviceInfo(out, guid);
  }
  void ForEachDevice(const std::function<void(DeviceMap&)>& function) override {
    inner->ForEachDevice(function);
  }
  int32_t GetDeviceCount(bool include_manual) override {
    return inner->GetDeviceCount(include_manual);
  }
  void AddManualDevice(const std::string& ip) override { inner->AddManualDevice(ip); }
  void RemoveManualDevice() override { inner->RemoveManualDevice(); }

  MainWndCallback* inner = nullptr;
  int retries = 0;
};

// The main window as the program builds it, recording the boxes it shows and the reconnection
// attempts it makes.
class RecordingMainWnd : public MainWnd {
 public:
  RecordingMainWnd() : MainWnd(nullptr) {}
  void RegisterObserver(MainWndCallback* callback) override {
    engine.inner = callback;
    MainWnd::RegisterObserver(&engine);
  }
  int ShowMessage(const std::wstring& title, const std::wstring& text, int kind, bool modal,
                  const MsgBoxButton* button) override {
    shown.push_back(text);
    return MainWnd::ShowMessage(title, text, kind, modal, button);
  }
  // Every text a box or notice showed, oldest first.
  std::vector<std::wstring> shown;
  CountingCallback engine;
};

// The program's main window and engine on this thread, inside namespace A of a fresh pair, on
// the test display; the simulated receiver in namespace B. Each test starts the pieces it needs.
class MainWndTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // share-receiver in B with these options; fatal failure when it does not start.
  void StartReceiver(const std::vector<std::string>& options);
  // The window and engine as start-up makes them; the window is created hidden.
  void StartProgram();
  // Waits for the splash to end: the window shown, the first search under way.
  void WaitForMainWindow();
  // Waits until the receiver is listed and selected, and clicks the start button as a user.
  void StartShareByClick();
  // Clicks the device's row as a user and waits until it is selected.
  void ClickDeviceRow(const std::string& guid);
  // Waits until the share runs: the window hidden, the floating stop button shown, video
  // decoded by the receiver.
  void WaitForSharing();
  // Sets the state of A's end of the link ("up" / "down").
  void SetLink(const char* state);
  // Clicks the floating stop button (the window shown while sharing).
  void ClickFloatingStop();
  // Whether a box or notice showed this text.
  bool Shown(const std::wstring& text);
  // Saves the main window (or, hidden, the floating window) as <name>.png among the artefacts.
  void Screenshot(HWND window, const std::string& name);

  // The list item's text of the device, "" when it has no item.
  std::wstring ItemText(const std::string& guid);
  // The centre of the main window's start button on the screen.
  POINT StartButtonCentre();

  std::unique_ptr<testsupport::NetnsPair> pair_;
  std::unique_ptr<sharetest::ReceiverProcess> receiver_;
  std::unique_ptr<GroupTalkManager> manager_;
  // Outlives the window, whose stop may still be using it.
  LastCapturerControl capture_;
  std::unique_ptr<RecordingMainWnd> window_;
  rtc::scoped_refptr<Conductor> conductor_;

 private:
  int original_namespace_ = -1;
};

// The simulated receiver's GUID and name.
inline constexpr char kGuid[] = "receiver-sim-0001";
inline constexpr char kName[] = "客厅电视";

}  // namespace mainwndtest
