#pragma once

#include "uilib/windows/core_ui.h"
#include "uilib/windows/host_notify.h"

// A window that hosts a list of items for another window (menus and popups build on it): it
// turns its items' list messages and its own focus and mouse changes into the host
// notifications WM_CXHOST_* for its notify window, and paints its background and controls
// through a memory DC (or as a layered frame). UI thread only.
class CxUiHost : public CxCoreUi, public CxHostNotify {
 public:
  CxUiHost() : CxUiHost(false) {}
  explicit CxUiHost(bool layered);
  ~CxUiHost() override = default;

  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override;

  // reparent also makes the window the host's parent (owner).
  void SetNotifyWindow(HWND window, bool reparent);
  // The notify window, or the host's parent while none is set.
  HWND GetNotifyWindow();
  // A host that closes itself when it loses the focus (off by default).
  void SetCloseOnKillFocus(bool on) { close_on_kill_focus_ = on; }
  // A timer of this id closes the host (0: none).
  void SetCloseTimerId(UINT_PTR id) { close_timer_id_ = id; }

 protected:
  LRESULT OnHostCreate(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnItemClick(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnHotItem(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnKillFocus(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPaint(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnHostMouseLeave(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnHostMouseMove(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnHostTimer(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);

  // Background image, controls and border through the Direct3D device or the Direct2D target
  // attached to g.
  void PaintThroughDevice(CxGraphics& g);
  // The non-layered paint into a memory DC over the client rectangle.
  void PaintHost(HDC target, const RECT& client, const RECT* update = nullptr) {
    CxHostNotify::PaintHost(target, client, GetBkImage(), GetBkColor(), *this, *this, update);
  }

 private:
  bool close_on_kill_focus_ = false;
  UINT_PTR close_timer_id_ = 0;
};
