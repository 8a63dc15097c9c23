#include "app/shell/program_run.h"

#include <memory>
#include <string>
#include <thread>

#include "app/base/language_table.h"
#include "app/engine/main_wnd_callback.h"
#include "app/engine/projection_engine.h"
#include "app/shell/add_device_wnd.h"
#include "app/shell/info_wnd.h"
#include "app/shell/log_setup.h"
#include "app/shell/main_wnd.h"
#include "app/shell/single_instance.h"
#include "app/shell/updater_launch.h"
#include "app/shell/wait_thread.h"
#include "platform/gfx/text_pango.h"
#include "platform/shell/termination_signals.h"
#include "platform/win/display_lost.h"
#include "platform/win/win.h"
#include "webrtc/base/logging.h"

namespace {

// The windows the main window opens: the add-device dialog and the about window.
MainWndDialogs ShellDialogs(InfoWnd& about) {
  MainWndDialogs dialogs;
  dialogs.add_device = [](HWND owner, std::string* address) {
    *address = AskDeviceAddress(owner);
    return !address->empty();
  };
  dialogs.show_about = [&about](HWND owner) {
    if (about.m_hWnd == nullptr && about.CreateInfoWindow(owner) == nullptr) return;
    about.Show();
  };
  return dialogs;
}

// How long the device's telling may take once the display is gone.
constexpr auto kDisplayLostBound = std::chrono::seconds(3);
// How long the last lines may take to reach the log then: the process ends without its exit.
constexpr auto kDisplayLostLogFlush = std::chrono::milliseconds(500);

void StopWaitThread(WaitThread& wait) {
  wait.SignalStop(true);
  wait.Wake();
  wait.Join();
}

}  // namespace

void RunMessageLoop(MainWnd& window) {
  MSG msg;
  // -1 (an error) ends the loop like WM_QUIT.
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    if (window.PreTranslateMessage(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

bool EndShareAtExit(ProjectionEngine& engine, MainWnd& window, std::chrono::milliseconds limit) {
  if (engine.CurrentGuid().empty() || engine.controller() == nullptr) return true;
  RTC_LOG(LS_INFO) << "a share still runs at exit: ending it";
  engine.controller()->DisconnectFromCurrentPeer();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  MSG msg;
  while (!engine.CurrentGuid().empty() && std::chrono::steady_clock::now() < deadline) {
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    if (msg.message == WM_QUIT || window.PreTranslateMessage(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return engine.CurrentGuid().empty();
}

int RunProgram() {
  // The updater and the instance check may warn before the log exists.
  KeepEarlyLogLines();
  gfx::PrepareText();
  CheckForUpdate();
  if (CheckSingleInstance()) return 0;
  MainWnd::PrefetchArtwork();
  g_LanguageTable.Load("#532", "assistant");

  // Before the window, so it goes after the window: a stop still under way in the window uses
  // the engine's capture.
  ProjectionEngine engine;
  MainWnd window(nullptr);
  InitLogging();
  InfoWnd about;
  window.SetDialogs(ShellDialogs(about));
  window.SetShareCapture(&engine.capture());
  window.SetEngineStart([&engine, &window] {
    engine.RouteMediaLog();
    engine.CreateController(&window);
    engine.InitializePeerConnectionFactory();
  });
  if (window.CreateMainWindow() == nullptr) {
    RTC_LOG(LS_ERROR) << "the main window cannot be created";
    return -1;
  }
  // A lost display leaves no loop to end the share in: the device is told straight away.
  SetDisplayLostHandler(
      [&engine] {
        RTC_LOG(LS_WARNING) << "the display is gone: the share ends";
        engine.EndShareWithoutUi();
        FlushLog(kDisplayLostLogFlush);
      },
      kDisplayLostBound);
  WaitThread wait;
  wait.SetUiThreadId(GetCurrentThreadId());
  wait.Start();
  // A logout or kill ends the program as its exit command does: the device is told.
  const TerminationSignals signals([&window] {
    RTC_LOG(LS_INFO) << "asked to end by a signal";
    window.CloseNow();
  });

  RunMessageLoop(window);

  StopWaitThread(wait);
  EndShareAtExit(engine, window);
  window.WaitForStop();
  SetDisplayLostHandler(nullptr, kDisplayLostBound);
  // No engine thread may call the controller once it is gone.
  engine.Stop();
  return 0;
}
