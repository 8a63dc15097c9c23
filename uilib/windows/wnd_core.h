#pragma once

#include <map>

#include "platform/gfx/gdi_types.h"
#include "platform/win/win_types.h"
#include "uilib/base/modal_state.h"
#include "uilib/base/rect.h"
#include "uilib/render/text_window.h"

class CxAncestor;
class CxContainer;
class CxD3D9Device;
class CxD2DTarget;
class CxWndCore;

// A control's hook into its window's messages, run before the window's own handling.
class CxIMessageFilter {
 public:
  virtual ~CxIMessageFilter() = default;
  // Sets *handled to 1 to stop the walk; the result is then the message's result.
  virtual LRESULT FilterMessage(UINT msg, WPARAM wParam, LPARAM lParam, int* handled) = 0;
};

// The way from a window's core back to its window. UI thread only.
class CxWndInterface {
 public:
  virtual ~CxWndInterface() = default;
  // The region stays the caller's.
  virtual void InvalidateRgn(HRGN* region) = 0;
  virtual void InvalidateRect(const RECT* rect) = 0;
  virtual HWND GetHwnd() = 0;
  // The whole client area.
  virtual void Invalidate() = 0;
  // ScrollWindowEx on the window: moves the client pixels of `scroll` by (dx, dy) within `clip`
  // (null: the client area) and reports (and with SW_INVALIDATE repaints) what that uncovers. A
  // window that cannot move its pixels reports and repaints all of scroll ∩ clip. Answers the
  // uncovered area's complexity.
  virtual int ScrollWindowEx(int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                             RECT* updateRect, UINT flags);
  // Not owned; null when the window has none.
  virtual CxD3D9Device* GetD3D9Device() { return nullptr; }
  virtual CxD2DTarget* GetD2DTarget() { return nullptr; }
};

// What a window's control list needs of its window.
class IWnd {
 public:
  virtual ~IWnd() = default;
  virtual HWND GetHwnd() = 0;
  virtual CxWndCore* GetWndCore() = 0;
};

// For a scroll that moves no pixels: `area` (empty when it has none) goes into the update
// region and rectangle a ScrollWindowEx caller gave (either may be null). Answers its
// complexity, NULLREGION or SIMPLEREGION.
int ReportScrolledArea(const RECT& area, HRGN update, RECT* updateRect);

// The mouse message being handled was made from pen or touch input: the platform's signature
// 0xFF5157xx in its extra information.
bool IsTouchMessage();

// True when a is b or lies on b's parent chain; false when either is null.
bool IsSelfOrAncestor(CxAncestor* a, CxAncestor* b);

// The state a window shares with its windowless controls: invalidation (with batching into one
// region), layout-pending, the paint rectangle, message filters, rendering flags and the hover
// control. The process-wide capture, focus and touch holders are statics: one control of all
// windows holds each. Embedded in its window; UI thread only. Owns the accumulated region,
// nothing else it points to.
class CxWndCore : public CxModalState, public ITextWindow {
 public:
  CxWndCore() = default;
  ~CxWndCore();
  CxWndCore(const CxWndCore&) = delete;
  CxWndCore& operator=(const CxWndCore&) = delete;

  // Set once by the window's constructor; not owned.
  void SetWndInterface(CxWndInterface* window) { window_ = window; }
  CxWndInterface* GetWndInterface() const { return window_; }
  // The window's control list, set with the window; not owned.
  void SetControlList(CxContainer* list) { control_list_ = list; }
  CxContainer* GetControlList() const { return control_list_; }
  HWND GetHwnd() const;

  void EnableInvalidate(bool enable) { invalidate_enabled_ = enable; }
  bool IsInvalidateEnabled() const { return invalidate_enabled_; }
  void SetLayoutPending(bool pending) { layout_pending_ = pending; }
  bool IsLayoutPending() const { return layout_pending_; }
  void EnterSizeMove() { in_size_move_ = true; }
  // True (and the flag cleared) when the window was in a size/move loop.
  bool TakeSizeMoveEnd();
  bool InSizeMove() const { return in_size_move_; }

  // One filter per control (first one kept); a null control is ignored. Not owned.
  void AddMessageFilter(CxAncestor* control, CxIMessageFilter* filter);
  void RemoveMessageFilter(CxAncestor* control);
  // Runs the filters in control-address order (WM_MOUSEMOVE only the capture control's);
  // stops after one sets *handled to 1. The last called filter's result, 0 when none ran.
  LRESULT RunMessageFilters(UINT msg, WPARAM wParam, LPARAM lParam, int* handled);

  void SetPaintRect(const CxRect& rect) { paint_rect_ = rect; }
  const CxRect& GetPaintRect() const { return paint_rect_; }
  // rect intersected with the paint rectangle.
  CxRect ClipToClient(const CxRect& rect) const;
  // whole: out := rect, true. Else out := rect ∩ paint rectangle, true when not empty.
  bool ClipRect(const CxRect& rect, CxRect* out, bool whole) const;

  // Requests go to the window interface, or into the batch region while batching; dropped
  // while invalidation is disabled.
  void InvalidateWindow();
  void InvalidateRgn(HRGN* region);
  void InvalidateRect(const RECT* rect);
  // ScrollWindowEx through the window interface; a batch collected so far goes to the window
  // first, so that it moves with the pixels. Dropped (NULLREGION) while invalidation is disabled.
  int ScrollWindowEx(int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                     RECT* updateRect, UINT flags);
  // Starts or ends a batch; ending flushes the collected region once. True when batching was
  // off before the call, so nested batches flush only at the outermost end.
  bool SetBatching(bool on, const CxRect& rect);
  bool IsBatching() const { return batching_; }

  void SetLayeredFlag(bool layered) { layered_ = layered; }
  bool IsLayered() const { return layered_; }
  void SetDirect3DFlag(bool on) { direct3d_ = on; }
  bool IsDirect3D() const { return direct3d_; }
  // No window of the program turns Direct2D on; the paint paths that take it are complete.
  void SetDirect2DFlag(bool on) { direct2d_ = on; }
  bool IsDirect2D() const { return direct2d_; }
  void SetModalFlag(bool modal) { SetModal(modal); }
  CxD3D9Device* GetD3D9Device() const;
  CxD2DTarget* GetD2DTarget() const;
  // The cursor in client coordinates of the core's window (screen coordinates without one).
  POINT GetCursorPos() const;

  // Changes the hover control; the old one gets a leave notice unless it is self or ancestor
  // of the new one.
  void SetHover(CxAncestor* control);
  CxAncestor* GetHover() const { return hover_; }
  // Forgets what control (or a descendant of it) holds: capture (the system capture its window
  // took goes too, or no other window gets a click), hover (a leave notice first), focus (with
  // KillFocus). Used on detach, destruction and tracking release.
  void ReleaseControl(CxAncestor* control);
  // As ReleaseControl for a control that became invisible, but without a leave notice.
  void ForgetHiddenControl(CxAncestor* control);

  // Process-wide capture: one control of all windows. SetCapture takes the system capture for
  // the control's window; ReleaseCapture gives it back to the window that held it before.
  static void SetCapture(CxAncestor* control);
  static void ReleaseCapture(CxAncestor* control);
  static bool IsCaptured(CxAncestor* control) { return control != nullptr && capture_ == control; }
  static bool HasCapture() { return capture_ != nullptr; }
  static CxAncestor* GetCaptureControl() { return capture_; }
  // The capture control's OnMessage with the same arguments, and true; false without one.
  static bool SendToCapture(UINT msg, WPARAM wParam, LPARAM lParam, int* handled);

  // Process-wide keyboard focus among the controls.
  static CxAncestor* GetFocusControl() { return focus_; }
  static void SetFocusControl(CxAncestor* control);
  // A press on a focusable control gives it the focus.
  static void FocusOnClick(CxAncestor* control);
  static void KillFocusControl();
  static void ClearFocusIf(CxAncestor* control);
  // The window lost the keyboard focus or goes away: its focus control loses the focus.
  static void DropFocusOfWindow(HWND window);

  // The last button press came from pen or touch.
  static void SetTouchInput(bool touch) { touch_input_ = touch; }
  static bool IsTouchInput() { return touch_input_; }

 private:
  void AddToBatch(const RECT& rect);

  bool invalidate_enabled_ = true;
  bool layout_pending_ = true;
  bool in_size_move_ = false;
  std::map<CxAncestor*, CxIMessageFilter*> filters_;
  CxRect paint_rect_;
  HRGN region_ = nullptr;
  CxWndInterface* window_ = nullptr;
  CxContainer* control_list_ = nullptr;
  bool batching_ = false;
  bool layered_ = false;
  bool direct3d_ = false;
  bool direct2d_ = false;
  CxAncestor* hover_ = nullptr;

  static inline CxAncestor* capture_ = nullptr;
  static inline HWND previous_capture_ = nullptr;
  static inline CxAncestor* focus_ = nullptr;
  static inline bool touch_input_ = false;
};

// Disables a core's invalidation for a scope and puts the old value back.
class CxInvalidateSuspend {
 public:
  explicit CxInvalidateSuspend(CxWndCore* core);
  ~CxInvalidateSuspend();
  CxInvalidateSuspend(const CxInvalidateSuspend&) = delete;
  CxInvalidateSuspend& operator=(const CxInvalidateSuspend&) = delete;

 private:
  CxWndCore* core_;
  bool saved_ = true;
};

// Batches a core's invalidations for a scope into one repaint; nested guards flush once, at
// the outermost end. A null core does nothing.
class CxInvalidateBatch {
 public:
  explicit CxInvalidateBatch(CxWndCore* core, const CxRect& rect = CxRect());
  ~CxInvalidateBatch();
  CxInvalidateBatch(const CxInvalidateBatch&) = delete;
  CxInvalidateBatch& operator=(const CxInvalidateBatch&) = delete;
  bool began() const { return began_; }

 private:
  CxRect rect_;
  bool began_ = false;
  CxWndCore* core_;
};
