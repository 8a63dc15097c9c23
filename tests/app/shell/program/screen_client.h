#pragma once

#include <string>

// The test display as another client sees it: the program's windows found by their UTF-8 title
// and size, whether they are shown, where they are, the desktop's close request, and a desktop
// picture behind them.

using XWindowId = unsigned long;

struct ScreenPoint {
  int x = 0;
  int y = 0;
};

class ScreenClient {
 public:
  ScreenClient();
  ~ScreenClient();
  ScreenClient(const ScreenClient&) = delete;
  ScreenClient& operator=(const ScreenClient&) = delete;
  bool ok() const { return display_ != nullptr; }

  // The program's top-level window of that title and size (never a window manager's frame
  // around it, which may share both), 0 when none.
  XWindowId Find(const std::string& title, int width, int height);
  bool Viewable(XWindowId window);
  // The window's top-left corner on the screen.
  ScreenPoint Origin(XWindowId window);
  // What the desktop sends when the user closes the window from outside (a window manager's
  // close, a session's end).
  void AskToClose(XWindowId window);
  // Fills a rectangle of the root window's background with 0xRRGGBB; it stays (exposures redraw
  // it) until RestoreRootBackground, so a shared screen shows it around the program's windows.
  void PaintRootBackground(int x, int y, int width, int height, unsigned long rgb);
  // The display's own root background again.
  void RestoreRootBackground();

 private:
  std::string Title(XWindowId window);
  // Whether the window is an application's own (it names its class), not a frame.
  bool IsClient(XWindowId window);
  XWindowId FindBelow(XWindowId window, const std::string& title, int width, int height, int depth);

  struct _XDisplay* display_;
  unsigned long root_picture_ = 0;  // the pixmap behind PaintRootBackground, 0 when none
};
