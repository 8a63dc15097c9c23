// Opens one window of each kind of the UI library with tiles in every state; runs until the
// layered window is closed (Alt+F4 or the window manager's close).
#include "platform/win/win.h"
#include "tests/uilib/controls/demo/demo_controls.h"
#include "tests/uilib/controls/demo/demo_windows.h"

int main() {
  DemoWindows windows;
  if (!windows.Open()) return 1;
  DemoControlsWindow controls;
  if (!controls.Open(960, 40)) return 1;
  MSG msg;
  while (IsWindow(windows.main.m_hWnd) && GetMessage(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return 0;
}
