#include "app/shell/window_centre.h"

#include <algorithm>

void CentreWindow(HWND window) {
  if (window == nullptr) return;
  HWND owner = GetWindow(window, GW_OWNER);
  if (owner != nullptr && (!IsWindowVisible(owner) || IsIconic(owner))) owner = nullptr;
  RECT self{};
  GetWindowRect(window, &self);
  const int w = self.right - self.left;
  const int h = self.bottom - self.top;
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(MonitorFromWindow(owner != nullptr ? owner : window, MONITOR_DEFAULTTONEAREST),
                  &info);
  RECT over = info.rcWork;
  if (owner != nullptr) GetWindowRect(owner, &over);
  int x = over.left + ((over.right - over.left) - w) / 2;
  int y = over.top + ((over.bottom - over.top) - h) / 2;
  x = std::max<int>(info.rcWork.left, std::min<int>(x, info.rcWork.right - w));
  y = std::max<int>(info.rcWork.top, std::min<int>(y, info.rcWork.bottom - h));
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
