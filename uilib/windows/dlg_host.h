#pragma once

#include "uilib/windows/core_dlg.h"
#include "uilib/windows/host_notify.h"

// A dialog that paints a background image or colour with a border, passes its items' list
// notifications to a notify window (as WM_CXHOST_*) and can be made topmost. The program's
// message boxes use it. UI thread only.
class CxDlgHost : public CxCoreDlg, public CxHostNotify {
 public:
  CxDlgHost() = default;
  ~CxDlgHost() override = default;

  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override;

  // Modal: ends with IDOK / IDCANCEL; modeless: posts WM_CLOSE. Close answers 0.
  LRESULT Close() override;
  void Cancel();
  void SetNotifyWnd(HWND window) { notify_window_ = window; }
  HWND GetNotifyWnd() const { return notify_window_; }
  // Of these bits only WS_EX_TOPMOST is acted upon.
  void SetExStyle(DWORD exStyle) { ex_style_ = exStyle; }

 protected:
  LRESULT OnHostInitDialog(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnItemClick(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnHotItem(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnHostKillFocus(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPaint(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnHostMouseLeave(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnHostMouseMove(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);

 private:
  DWORD ex_style_ = 0;
};
