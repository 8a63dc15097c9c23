/*
 * Finds a centred position from a window's current rectangle and its owner's, then moves the
 * window there without resizing it. All coordinates are screen coordinates.
 */
#include "app/shell/window_centre.h"

#include <algorithm>

RECT CentredRect(HWND owner, const RECT& rect) {
  if (owner != nullptr && (!IsWindowVisible(owner) || IsIconic(owner))) owner = nullptr;
  const int w = rect.right - rect.left;
  const int h = rect.bottom - rect.top;
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(owner != nullptr ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST)
                                   : MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST),
                  &info);
  RECT over = info.rcWork;
  if (owner != nullptr) GetWindowRect(owner, &over);
  int x = over.left + ((over.right - over.left) - w) / 2;
  int y = over.top + ((over.bottom - over.top) - h) / 2;
  // The left and top limits are applied last, so they win when the window is larger than the work
  // area: with 0 to 1920 and w 2000, min gives -80 and max brings x back to 0.
  x = std::max<int>(info.rcWork.left, std::min<int>(x, info.rcWork.right - w));
  y = std::max<int>(info.rcWork.top, std::min<int>(y, info.rcWork.bottom - h));
  return RECT{x, y, x + w, y + h};
}

void CentreWindow(HWND window) {
  if (window == nullptr) return;
  RECT self{};
  GetWindowRect(window, &self);
  const RECT centred = CentredRect(GetWindow(window, GW_OWNER), self);
  SetWindowPos(window, nullptr, centred.left, centred.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
