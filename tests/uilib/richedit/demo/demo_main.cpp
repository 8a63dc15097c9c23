// Opens one window hosting a rich edit with text in several formats, links, pictures, a bubble
// and a selection; runs until the window is closed. With --screenshot <file.png> it saves what
// the screen shows of the window once painted and exits (status 1 when it could not).
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win/win.h"
#include "tests/uilib/richedit/demo/demo_window.h"

int main(int argc, char** argv) {
  std::string screenshot;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
      screenshot = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--screenshot file.png]\n", argv[0]);
      return 2;
    }
  }
  RichEditDemoWindow window;
  if (!window.Open(40, 40)) {
    std::fprintf(stderr, "cannot open the demo window\n");
    return 1;
  }
  window.FocusEdit();
  if (!screenshot.empty()) return SaveDemoScreenshot(window.m_hWnd, screenshot) ? 0 : 1;
  MSG msg;
  while (IsWindow(window.m_hWnd) && GetMessage(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return 0;
}
