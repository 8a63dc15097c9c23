#pragma once

#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/win.h"
#include "uilib/base/bus_registry.h"
#include "uilib/base/global_timer.h"
#include "uilib/windows/ancestor.h"
#include "uilib/windows/wnd_core.h"
#include "tests/uilib/base/ui_loop.h"

namespace ctrltest {

// A window as its core sees it: counts what the core asks it to repaint.
class RecordingWindow : public CxWndInterface {
 public:
  explicit RecordingWindow(HWND hwnd = nullptr) : hwnd_(hwnd) {}
  void InvalidateRgn(HRGN*) override { ++regions; }
  void InvalidateRect(const RECT* rect) override { rects.push_back(*rect); }
  HWND GetHwnd() override { return hwnd_; }
  void Invalidate() override { ++whole; }

  std::vector<RECT> rects;
  int regions = 0;
  int whole = 0;

 private:
  HWND hwnd_;
};

// A window core wired to a recording window. Modal, so that control signals are delivered
// before BusEmit returns and tests can look at them at once.
struct CoreFixture {
  CoreFixture() {
    core.SetWndInterface(&window);
    core.SetModalFlag(true);
  }
  RecordingWindow window;
  CxWndCore core;
};

// The screen geometry the measuring code reads comes from the display; the suite runs under
// xvfb-run.
inline void NeedDisplay() { ASSERT_TRUE(gdk_init_check(nullptr, nullptr)) << "no display"; }

// A plain host window of a class with the default procedure, shown; the caller destroys it.
inline HWND ShowPlainWindow(DWORD style, HWND parent, int x, int y) {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.lpfnWndProc = &DefWindowProc;
    wc.lpszClassName = L"CtrlTestPlain";
    return RegisterClassExW(&wc) != 0;
  }();
  if (!registered) return nullptr;
  HWND hwnd = CreateWindowExW(0, L"CtrlTestPlain", L"", style, x, y, 120, 80, parent, nullptr,
                              nullptr, nullptr);
  if (hwnd != nullptr) ShowWindow(hwnd, SW_SHOW);
  uitest::PumpFor(50);
  return hwnd;
}

// A handle that names no window: the owner of controls in tests that need none.
inline HWND FakeOwner() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x6F00)); }

// Records the signals a control raises, in order, as "name/event".
class SignalLog {
 public:
  void Watch(CxAncestor* control, const std::string& name) {
    for (const char* event : {"id/mouse/enter/s", "id/mouse/leave/s"}) {
      std::string entry =
          name + "/" + (std::string(event) == "id/mouse/enter/s" ? "enter" : "leave");
      control->ConnectNoArg(event, [this, entry] { events.push_back(entry); });
    }
  }
  std::vector<std::string> events;
};

}  // namespace ctrltest
