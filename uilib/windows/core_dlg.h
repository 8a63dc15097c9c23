#pragma once

#include "platform/gfx/gdi_types.h"
#include "uilib/base/ctrl_data.h"
#include "uilib/render/img.h"
#include "uilib/windows/dc_buffer.h"
#include "uilib/windows/msg_map.h"
#include "uilib/windows/wnd_container.h"
#include "uilib/windows/wnd_core.h"
#include "uilib/windows/wnd_corner.h"
#include "uilib/windows/wnd_impl.h"
#include "uilib/windows/wnd_set.h"
#include "uilib/olesite/activex_container.h"

class CxGraphics;

// The dialog flavour of the library's window, made from template 531: modal (DoModal, whose
// nested loop keeps timers and posted messages running) or modeless. Sizes and centres itself
// at WM_INITDIALOG, subclasses its own procedure and paints layered dialogs through
// WM_CXPAINT. UI thread only.
class CxCoreDlg : public CxDialogImpl,
                  public CxWndInterface,
                  public CxCorner,
                  public IWnd,
                  public CxContainer,
                  public CxWndSet,
                  public ICtrlData {
 public:
  CxCoreDlg();
  ~CxCoreDlg() override;

  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override;
  void OnFinalMessage(HWND hwnd) override;
  virtual void OnPaintBuffer(CxDcBuffer* /*buffer*/) {}
  virtual bool ToggleMaximize();

  // The window's OLE container site.
  ActiveXContainerImpl* GetContainer() { return &container_; }

  // CxWndInterface, CxCorner, IWnd, CxWndSet.
  void InvalidateRgn(HRGN* region) override;
  void InvalidateRect(const RECT* rect) override;
  HWND GetHwnd() override { return m_hWnd; }
  void Invalidate() override;
  CxWndCore* GetWndCore() override { return &core_; }
  bool IsDialog() override { return true; }

  // Runs the dialog modally over parent; its end code (IDCANCEL from WM_CLOSE unless changed),
  // -1 when it cannot be made. The core's modal flag stays set from here on.
  INT_PTR DoModal(HWND parent);
  // Modeless creation over owner; null on failure.
  HWND CreateModeless(HWND owner);
  void SetWindowSize(CxSize size, bool scale);
  void SetModalParent(HWND parent) { modal_parent_ = parent; }
  HWND GetModalParent() const { return modal_parent_; }
  bool IsModal() const { return modal_; }
  void SetEndCode(int code) { end_code_ = code; }
  void EndDialogIfModal();
  void SetLayered(bool layered);
  bool SetBkImage(int id);
  CxImg& GetBkImage() { return bk_image_; }
  CxDcBuffer* GetBackBuffer() { return &buffer_; }
  void RequestPaint();
  void ApplyLayeredStyle();

 protected:
  static LRESULT SubclassDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT CallPrevious(UINT msg, WPARAM wParam, LPARAM lParam);
  // Message filters; a non-zero result ends the message there.
  LRESULT PreDispatch(UINT msg, WPARAM wParam, LPARAM lParam);
  void Center();
  // The layered paint of WM_CXPAINT.
  void PaintLayered();
  void PaintToBuffer();

  LRESULT OnInitDialog(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnNcCalcSize(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnSize(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDpiChanged(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDestroy(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDeferredPaint(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnShowWindow(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnChar(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnKillFocus(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnLButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnLButtonDblClk(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnLButtonUp(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnRButtonUp(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnEraseBkgnd(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnMouseMove(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnMouseLeave(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnMouseHover(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnMouseWheel(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnSizeMove(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnRunTask(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);

  WNDPROC previous_proc_ = nullptr;
  CxWndCore core_;
  ActiveXContainerImpl container_;
  bool own_dpi_ = false;
  HWND modal_parent_ = nullptr;
  CxSize requested_size_;
  CxDcBuffer buffer_;
  bool modal_ = false;
  int end_code_ = 2;  // IDCANCEL
  BLENDFUNCTION blend_{0 /*AC_SRC_OVER*/, 0, 255, 1 /*AC_SRC_ALPHA*/};
  CxImg bk_image_;
  bool forwarding_wheel_ = false;
};
