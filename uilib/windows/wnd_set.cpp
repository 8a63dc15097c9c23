/*
 * Closes a window synchronously through its handle, and swaps the repaint-pending flag while
 * handing back its old value.
 */
#include "uilib/windows/wnd_set.h"

#include "platform/win/win.h"

LRESULT CxWndSet::Close() {
  HWND hwnd = GetHwnd();
  if (hwnd == nullptr || !IsWindow(hwnd)) return 0;
  return SendMessageW(hwnd, WM_CLOSE, 0, 0);
}

bool CxWndSet::SetRepaintPending(bool pending) {
  const bool was = repaint_pending_;
  repaint_pending_ = pending;
  return was;
}
