#pragma once

#include <string>
#include <vector>

#include "uilib/dragdrop/drop_target.h"
#include "platform/gfx/gdi_types.h"
#include "uilib/base/ctrl_data.h"
#include "uilib/render/cx_d2d.h"
#include "uilib/render/cx_d3d9_device.h"
#include "uilib/render/img.h"
#include "uilib/render/img_animation.h"
#include "uilib/windows/dc_buffer.h"
#include "uilib/windows/msg_map.h"
#include "uilib/windows/wnd_container.h"
#include "uilib/windows/wnd_core.h"
#include "uilib/windows/wnd_corner.h"
#include "uilib/windows/wnd_impl.h"
#include "uilib/windows/wnd_set.h"
#include "uilib/olesite/activex_container.h"

class CxGraphics;

// The library's window: a native window hosting windowless controls. It subclasses its own
// procedure to see every message first, routes input to its controls, drags the window on
// clicks no control takes, and paints layered windows through the deferred WM_CXPAINT.
// UI thread only. The object outlives its window; with auto-delete it is deleted through
// deferred deletion after its final message.
class CxCoreUi : public CxWindowImpl,
                 public CxWndInterface,
                 public CxCorner,
                 public IGifFlushImpl,
                 public IWnd,
                 public CxContainer,
                 public CxWndSet,
                 public ICtrlData,
                 public IDropDataToDeal {
 public:
  // WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, taken for a style of 0.
  static constexpr DWORD kDefaultStyle = 0x56000000;

  CxCoreUi();
  ~CxCoreUi() override;

  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override;
  void OnFinalMessage(HWND hwnd) override;
  // Background image from the program's resources; true when loaded.
  virtual bool SetBkImage(int id, const std::wstring& type);
  // WM_PRINTCLIENT hook over a white memory DC of the client rect; empty here.
  virtual void OnPrintClient(HDC /*dc*/, const RECT& /*rect*/) {}
  // Runs before the map for every message that reaches the default path.
  virtual LRESULT PreDispatch(UINT msg, WPARAM wParam, LPARAM lParam, int* handled);
  // After the background layer; empty here.
  virtual void OnPaintBuffer(CxDcBuffer* /*buffer*/) {}
  // Offered the layered present before the window paints; true when the subclass painted and
  // presented the frame itself.
  virtual bool OverridePaint(const CxPresentFrame& /*present*/) { return false; }
  // Posts SC_RESTORE when maximized, else SC_MAXIMIZE; true when it asked to maximize.
  virtual bool ToggleMaximize();

  // The window's OLE container site.
  ActiveXContainerImpl* GetContainer() { return &container_; }

  // CxWndInterface, CxCorner, IWnd, CxWndSet.
  void InvalidateRgn(HRGN* region) override;
  void InvalidateRect(const RECT* rect) override;
  HWND GetHwnd() override { return m_hWnd; }
  void Invalidate() override;
  // Moves the back buffer's pixels of a plain window; a layered window, a hidden one or one
  // whose background image stays put under its controls repaints the area instead.
  int ScrollWindowEx(int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                     RECT* updateRect, UINT flags) override;
  CxD3D9Device* GetD3D9Device() override { return &d3d9_; }
  CxD2DTarget* GetD2DTarget() override { return &d2d_; }
  CxWndCore* GetWndCore() override { return &core_; }
  // IGifFlushImpl: a frame of the animated background changed.
  void GifFlush() override;

  void SetLayered(bool layered);
  void SetDirect3D(bool on);
  bool IsDirect3D() { return core_.IsDirect3D(); }
  bool IsDirect2D() { return core_.IsDirect2D(); }
  // ownerPointer (may be null) is cleared at the final message; autoDelete deletes the object
  // then, through deferred deletion.
  void SetAutoDelete(CxCoreUi** ownerPointer, bool autoDelete);
  void SetAlpha(uint8_t alpha);
  uint8_t GetAlpha() const { return blend_.SourceConstantAlpha; }
  bool SetBkImageFile(const std::wstring& path);
  bool SetBkImagePng(int id);
  CxImg& GetBkImage() { return bk_image_; }
  // Read at WM_CREATE: with it on the window registers a drop target for itself.
  void SetAcceptDrops(bool accept) { accept_drops_ = accept; }
  // A format the window's drop target takes when "HTML Format" is not offered, from now on
  // (its control decides what it does with it).
  void AcceptDropFormat(CLIPFORMAT format);
  // IDropDataToDeal: dropped data goes to the control under the cursor.
  bool DropToControl(CLIPFORMAT format, STGMEDIUM* medium) override;
  CxDcBuffer* GetBackBuffer() { return &buffer_; }

  // Layered windows: one WM_CXPAINT until it has run.
  void RequestPaint();
  // Layered windows: paints and presents at once; 0 for others.
  LRESULT PaintNow();
  // Adds or removes WS_EX_LAYERED to match the core's layered flag.
  void ApplyLayeredStyle();

  // Painting (the background layer, the controls, the back buffer).
  void DrawBackgroundImage(CxGraphics& g, const CxRect& rect);
  void PaintAll(CxGraphics& g);
  void PaintBackgroundTo(HDC dc, const CxRect& rect);
  void PaintToBuffer();
  void PaintControlsToBuffer(CxDcBuffer* buffer);

  // The process-wide layered-style mask: WS_EX_LAYERED until a dialog's layered present fails.
  static DWORD LayeredStyleMask();
  static void DropLayeredStyleMask();
  // Gives the mask back to the tests after one that dropped it.
  static void RestoreLayeredStyleMaskForTesting();

 protected:
  DWORD GetDefaultStyle() const override { return kDefaultStyle; }
  // The procedure installed in front of the map at WM_CREATE.
  static LRESULT SubclassWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT CallPrevious(UINT msg, WPARAM wParam, LPARAM lParam);
  // Pre-dispatch, keys to the controls, then the previous procedure.
  LRESULT DefaultPath(UINT msg, WPARAM wParam, LPARAM lParam);

  // Handlers of the map, in map order.
  LRESULT OnCreate(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnSize(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnMove(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnWindowPosChanged(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnSysCommand(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDestroy(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDeferredPaint(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnAnimate(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnTimer(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnLButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnLButtonDblClk(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnLButtonUp(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnRButtonUp(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnRButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnMouseMove(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnMouseLeave(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnMouseHover(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnMouseWheel(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnShowWindow(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnNcCalcSize(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnNcHitTest(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnExitSizeMove(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnEnterSizeMove(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnSetWindowPos(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnRunTask(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnD3DFallback(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnUpdateLayered(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnGetMinMaxInfo(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnEraseBkgnd(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnNcPaint(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);

  // One emulated wheel step from a pen or touch drag.
  void TouchScroll(LPARAM lParam);
  // The frame of a layered window from the GDI back buffer.
  void PaintLayeredFrame(HDC windowDc, const CxPresentFrame& present);
  // The frame from the Direct3D device; without a frame or a present, Direct3D is dropped.
  void PaintDirect3DFrame(const CxPresentFrame& present);
  CxPresentFrame MakePresent(HDC windowDc);
  // The window's drop target: made and registered at creation, revoked and deleted at
  // destruction.
  void CreateDropTarget();
  void DestroyDropTarget();

  CxWndCore core_;
  ActiveXContainerImpl container_;
  CxCoreUi** owner_pointer_ = nullptr;
  CxDcBuffer buffer_;
  BLENDFUNCTION blend_{0 /*AC_SRC_OVER*/, 0, 254, 1 /*AC_SRC_ALPHA*/};
  CxImg bk_image_;
  bool pointer_down_ = false;
  bool forwarding_wheel_ = false;
  WNDPROC previous_proc_ = nullptr;
  bool accept_drops_ = false;
  std::vector<CLIPFORMAT> drop_formats_;
  CxIDropTargetImpl* drop_target_ = nullptr;
  CxD3D9Device d3d9_;
  CxD2DTarget d2d_;
};
