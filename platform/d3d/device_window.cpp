/*
 * Remembers the last client size given for each window in one shared map, so a lookup fails until
 * a size is set and again after the window is forgotten.
 */
#include "platform/d3d/device_window.h"

#include <map>

namespace {

std::map<HWND, RECT>& Sizes() {
  static std::map<HWND, RECT> sizes;
  return sizes;
}

}  // namespace

void SetDeviceWindowClientSize(HWND window, int width, int height) {
  if (!window) return;
  // Negative sizes are stored as 0.
  Sizes()[window] = RECT{0, 0, width > 0 ? width : 0, height > 0 ? height : 0};
}

void ForgetDeviceWindow(HWND window) { Sizes().erase(window); }

BOOL GetDeviceWindowClientRect(HWND window, RECT* rect) {
  auto it = Sizes().find(window);
  if (it == Sizes().end() || !rect) return FALSE;
  *rect = it->second;
  return TRUE;
}
