/*
 * Drives a general library window. After OnCreate has subclassed the window, SubclassWndProc sees
 * each message first and sends most of them through DefaultPath, that is the filters and then the
 * previous procedure, which leads to ProcessWindowMessage and the On handlers. Layered painting is
 * deferred: RequestPaint raises a pending flag and posts WM_CXPAINT, OnDeferredPaint lowers the
 * flag, and the frame is drawn through Direct3D, Direct2D or the GDI buffer and shown by the
 * present callback. When a present fails, the window steps down to a simpler way of painting. The
 * layered mask and the touch-scroll position are shared by all windows of the process.
 */
#include "uilib/windows/core_ui.h"

#include <cstdlib>
#include <functional>

#include "platform/d3d/device_window.h"
#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/window_dc.h"
#include "platform/win/win.h"
#include "uilib/base/bus_registry.h"
#include "uilib/base/delay_delete.h"
#include "uilib/base/dpi.h"
#include "uilib/base/timer_registry.h"
#include "uilib/windows/ancestor.h"
#include "uilib/windows/touch_keyboard.h"
#include "uilib/windows/wnd_messages.h"
#include "uilib/windows/wnd_task.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/gdi_fills.h"
#include "uilib/render/image_blits.h"
#include "uilib/render/cx_d3d9_device.h"

namespace {

// The process-wide layered-style mask; a dialog whose layered present fails drops it to 0.
DWORD g_layeredMask = WS_EX_LAYERED;

// Touch scrolling: the last pointer position and the tick of the last emulated wheel step.
POINT g_lastPointer{};

constexpr int kHoverTime = 200;

// Gives whatever coordinates the message carries: client ones for button messages, screen ones for
// the wheel, pointer and hit-test messages. Callers have to convert where it matters.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

DWORD CxCoreUi::LayeredStyleMask() { return g_layeredMask; }
// Reaches windows that are already layered at their next OnDeferredPaint, which compares the mask
// with WS_EX_LAYERED and switches them back.
void CxCoreUi::DropLayeredStyleMask() { g_layeredMask = 0; }
void CxCoreUi::RestoreLayeredStyleMaskForTesting() { g_layeredMask = WS_EX_LAYERED; }

CxCoreUi::CxCoreUi() {
  core_.SetWndInterface(this);
  SetWindow(this);
}

CxCoreUi::~CxCoreUi() {
  if (m_hWnd != nullptr && IsWindow(m_hWnd)) {
    // Destroying from the destructor must not queue this object for deletion again.
    SetAutoDeleteFlag(false);
    // With the pointer cleared, OnFinalMessage does not write into the owner's variable, so an
    // owner that deletes the window directly has to reset that variable itself.
    owner_pointer_ = nullptr;
    DestroyWindow(m_hWnd);
  }
  RemoveAll();
  // OnDestroy frees the device only while the Direct3D flag is on, so this catches the remaining
  // cases.
  d3d9_.Destroy();
}

bool CxCoreUi::ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                    DWORD mapId) {
  // Map 1 is the OLE container site's; map 0 offers it every message first.
  if (mapId == 1) return container_.OnWindowMessage(msg);
  if (mapId != 0) return false;
  if (container_.OnWindowMessage(msg)) return true;
  CxMsgMap map(msg, wParam, lParam, result);
  // Entries are tried in order until one returns true. Handlers set handled to false to let
  // default processing follow their own work.
  return map.On(WM_CREATE, this, &CxCoreUi::OnCreate) ||
         map.On(WM_CLOSE, this, &CxCoreUi::OnClose) || map.On(WM_SIZE, this, &CxCoreUi::OnSize) ||
         map.On(WM_MOVE, this, &CxCoreUi::OnMove) ||
         map.On(WM_WINDOWPOSCHANGED, this, &CxCoreUi::OnWindowPosChanged) ||
         map.On(WM_SYSCOMMAND, this, &CxCoreUi::OnSysCommand) ||
         map.On(WM_DESTROY, this, &CxCoreUi::OnDestroy) ||
         map.On(WM_CXPAINT, this, &CxCoreUi::OnDeferredPaint) ||
         map.On(WM_CXANIMATE, this, &CxCoreUi::OnAnimate) ||
         map.On(WM_TIMER, this, &CxCoreUi::OnTimer) ||
         map.On(WM_LBUTTONDOWN, this, &CxCoreUi::OnLButtonDown) ||
         map.On(WM_LBUTTONDBLCLK, this, &CxCoreUi::OnLButtonDblClk) ||
         map.On(WM_LBUTTONUP, this, &CxCoreUi::OnLButtonUp) ||
         map.On(WM_RBUTTONUP, this, &CxCoreUi::OnRButtonUp) ||
         map.On(WM_RBUTTONDOWN, this, &CxCoreUi::OnRButtonDown) ||
         map.On(WM_MOUSEMOVE, this, &CxCoreUi::OnMouseMove) ||
         map.On(WM_MOUSELEAVE, this, &CxCoreUi::OnMouseLeave) ||
         map.On(WM_MOUSEHOVER, this, &CxCoreUi::OnMouseHover) ||
         map.On(WM_MOUSEWHEEL, this, &CxCoreUi::OnMouseWheel) ||
         map.On(WM_SHOWWINDOW, this, &CxCoreUi::OnShowWindow) ||
         map.On(WM_NCCALCSIZE, this, &CxCoreUi::OnNcCalcSize) ||
         map.On(WM_NCHITTEST, this, &CxCoreUi::OnNcHitTest) ||
         map.On(WM_EXITSIZEMOVE, this, &CxCoreUi::OnExitSizeMove) ||
         map.On(WM_ENTERSIZEMOVE, this, &CxCoreUi::OnEnterSizeMove) ||
         map.On(WM_CXSETWINDOWPOS, this, &CxCoreUi::OnSetWindowPos) ||
         map.On(WM_CXRUNTASK, this, &CxCoreUi::OnRunTask) ||
         map.On(WM_CXD3DFALLBACK, this, &CxCoreUi::OnD3DFallback) ||
         map.On(WM_CXUPDATELAYERED, this, &CxCoreUi::OnUpdateLayered) ||
         map.On(WM_GETMINMAXINFO, this, &CxCoreUi::OnGetMinMaxInfo) ||
         map.On(WM_ERASEBKGND, this, &CxCoreUi::OnEraseBkgnd) ||
         map.On(WM_NCPAINT, this, &CxCoreUi::OnNcPaint);
}

void CxCoreUi::OnFinalMessage(HWND) {
  // The owner's variable is nulled before the object is queued for deletion, so the owner is not
  // left with a dangling pointer.
  if (owner_pointer_ != nullptr && *owner_pointer_ != nullptr) *owner_pointer_ = nullptr;
  owner_pointer_ = nullptr;
  if (IsAutoDelete()) DelayDeleteWindow(this);
}

bool CxCoreUi::SetBkImage(int id, const std::wstring& type) {
  return bk_image_.LoadResource(nullptr, type, id);
}

bool CxCoreUi::SetBkImageFile(const std::wstring& path) {
  const bool loaded = bk_image_.LoadFile(path, true);
  // OnCreate makes the same call, which covers an image set before the window exists.
  bk_image_.StartAnimation(this);
  return loaded;
}

bool CxCoreUi::SetBkImagePng(int id) { return SetBkImage(id, L"PNG"); }

// The flag changes at once, but the window style follows only when the posted message reaches
// OnUpdateLayered. Before creation the flag alone is stored and OnCreate applies it.
void CxCoreUi::SetLayered(bool layered) {
  core_.SetLayeredFlag(layered);
  if (m_hWnd != nullptr) PostMessageW(m_hWnd, WM_CXUPDATELAYERED, 0, 0);
  if (layered) SetShowBorder(false);
}

// Without a window this just records the choice, and OnCreate makes the device. Any existing
// device is destroyed first, so switching on twice yields a new one.
void CxCoreUi::SetDirect3D(bool on) {
  core_.SetDirect3DFlag(on);
  if (m_hWnd == nullptr) return;
  d3d9_.Destroy();
  if (on) {
    d3d9_.SetWindow(m_hWnd);
    d3d9_.Create();
  }
}

// The address is kept, not the value: the variable it points to has to exist until OnFinalMessage
// has written null into it.
void CxCoreUi::SetAutoDelete(CxCoreUi** ownerPointer, bool autoDelete) {
  owner_pointer_ = ownerPointer;
  SetAutoDeleteFlag(autoDelete);
}

void CxCoreUi::SetAlpha(uint8_t alpha) {
  // Takes effect in UpdateLayeredWindow, on top of the per-pixel alpha: 255 leaves the frame as
  // drawn, 128 shows it at about half strength. An ordinary window is repainted but looks the
  // same.
  blend_.SourceConstantAlpha = alpha;
  Invalidate();
}

// ---- Invalidation ----

void CxCoreUi::InvalidateRgn(HRGN* region) {
  if (core_.IsLayered()) {
    RequestPaint();
    return;
  }
  if (m_hWnd != nullptr && IsWindowVisible(m_hWnd) && region != nullptr && *region != nullptr) {
    ::InvalidateRgn(m_hWnd, *region, FALSE);
  }
}

void CxCoreUi::InvalidateRect(const RECT* rect) {
  if (core_.IsLayered()) {
    RequestPaint();
    return;
  }
  if (m_hWnd != nullptr && IsWindowVisible(m_hWnd)) ::InvalidateRect(m_hWnd, rect, FALSE);
}

void CxCoreUi::Invalidate() {
  // Tested before the layered case, so a hidden window queues nothing; OnShowWindow requests the
  // frame when it is shown.
  if (m_hWnd == nullptr || !IsWindowVisible(m_hWnd)) return;
  if (core_.IsLayered()) {
    RequestPaint();
    return;
  }
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

int CxCoreUi::ScrollWindowEx(int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                             RECT* updateRect, UINT flags) {
  // Moving pixels on screen works only for a visible, ordinary window. A background image would be
  // dragged along with the content, so that case also goes to the base class.
  if (m_hWnd == nullptr || core_.IsLayered() || !IsWindowVisible(m_hWnd) || bk_image_.IsLoaded()) {
    return CxWndInterface::ScrollWindowEx(dx, dy, scroll, clip, update, updateRect, flags);
  }
  return ::ScrollWindowEx(m_hWnd, dx, dy, scroll, clip, update, updateRect, flags);
}

void CxCoreUi::RequestPaint() {
  // A raised flag means a WM_CXPAINT is already on its way, so further requests are absorbed until
  // OnDeferredPaint lowers it.
  if (m_hWnd == nullptr || SetRepaintPending(true)) return;
  // Marked dirty for UpdateWindow too, which then paints at once instead of waiting.
  if (GetWindowLongW(m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  PostMessageW(m_hWnd, WM_CXPAINT, 0, 0);
}

LRESULT CxCoreUi::PaintNow() {
  if (!core_.IsLayered()) return 0;
  // OnDeferredPaint returns without painting unless the flag is up, so it is raised here. It is
  // down again afterwards, and a WM_CXPAINT still queued does no second paint.
  SetRepaintPending(true);
  bool handled = true;
  return OnDeferredPaint(WM_CXPAINT, 0, 0, handled);
}

void CxCoreUi::GifFlush() {
  // The buffer is dropped first, so the next frame is not built on the old background picture.
  buffer_.Release();
  Invalidate();
}

void CxCoreUi::ApplyLayeredStyle() {
  if (m_hWnd == nullptr) return;
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_EXSTYLE));
  if (core_.IsLayered()) {
    // Nothing happens when the style is already in place. That matters because OnDeferredPaint
    // calls this for each frame, and an invalidation here would then keep the window repainting
    // without end.
    if (g_layeredMask != 0 && (exStyle & g_layeredMask) == 0) {
      SetWindowLongW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(exStyle | g_layeredMask));
      // A flag left up from an earlier request would make RequestPaint return early, and the newly
      // layered window would get no fresh message.
      SetRepaintPending(false);
      Invalidate();
    } else if (g_layeredMask == 0) {
      // With the mask gone the style cannot be set. The requested paint reaches OnDeferredPaint,
      // which turns the layered flag off.
      Invalidate();
    }
    return;
  }
  // Switching layering off always takes the style away, also once the mask is gone: a window
  // left layered but painted through WM_PAINT would never show anything again.
  if (exStyle & WS_EX_LAYERED) {
    SetWindowLongW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(exStyle & ~WS_EX_LAYERED));
    Invalidate();
  } else if (g_layeredMask == 0) {
    Invalidate();
  }
}

bool CxCoreUi::ToggleMaximize() {
  // The returned value is the state requested; the window changes only when the posted command is
  // processed.
  const bool maximize = !IsZoomed(m_hWnd);
  PostMessageW(m_hWnd, WM_SYSCOMMAND, maximize ? SC_MAXIMIZE : SC_RESTORE, 0);
  return maximize;
}

// ---- Subclass procedure and pre-dispatch ----

LRESULT CxCoreUi::CallPrevious(UINT msg, WPARAM wParam, LPARAM lParam) {
  return CallWindowProc(previous_proc_, m_hWnd, msg, wParam, lParam);
}

LRESULT CxCoreUi::SubclassWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* window = reinterpret_cast<CxCoreUi*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  // Until OnCreate has stored both the old procedure and the object pointer, there is nothing to
  // forward to, and the answer is 0.
  if (window == nullptr || window->m_hWnd != hwnd || window->previous_proc_ == nullptr) return 0;
  if (msg == WM_LBUTTONUP) g_lastPointer.x = 0;
  switch (msg) {
    case WM_CREATE:
    case WM_ERASEBKGND:
    case WM_GETMINMAXINFO:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_ENTERIDLE:
    case WM_CUT:
    case WM_DROPFILES:
      // These go past the filters straight to the previous procedure, so a message filter does not
      // see them.
      return window->CallPrevious(msg, wParam, lParam);
    case WM_SIZE:
      window->core_.SetLayoutPending(true);
      window->Invalidate();
      return window->CallPrevious(msg, wParam, lParam);
    case WM_PAINT: {
      // Neither a minimised nor a layered window paints through WM_PAINT, but the update region
      // still has to be validated or Windows would send the message again and again.
      if (IsIconic(hwnd) || window->core_.IsLayered()) {
        ValidateRect(hwnd, nullptr);
        // Only UpdateWindow sends it to a layered window: the requested repaint goes out now.
        if (window->IsRepaintPending()) window->PaintNow();
        return 1;
      }
      RECT paint{};
      // A pending layout may move controls anywhere, and a Direct3D frame is drawn whole, so both
      // need the full client area. Otherwise the update rectangle will do, read here because
      // BeginPaint empties it.
      if (window->core_.IsLayoutPending() || window->core_.IsDirect3D()) {
        GetClientRect(hwnd, &paint);
      } else {
        GetUpdateRect(hwnd, &paint, FALSE);
      }
      window->core_.SetPaintRect(CxRect(paint, true));
      return window->CallPrevious(msg, wParam, lParam);
    }
    case WM_NCACTIVATE:
      return 1;
    case WM_PRINTCLIENT: {
      RECT client{};
      GetClientRect(hwnd, &client);
      HDC target = reinterpret_cast<HDC>(wParam);
      // The content is composed off screen over white and copied in one go, so the target does not
      // show half-drawn controls. The client rectangle starts at 0,0, so right and bottom serve as
      // width and height.
      HDC memory = CreateCompatibleDC(target);
      HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
      HGDIOBJ old = SelectObject(memory, bitmap);
      FillSolidRect(memory, client, 0xFFFFFF);
      window->core_.SetPaintRect(CxRect(client, true));
      window->OnPrintClient(memory, client);
      BitBlt(target, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
      // The bitmap is swapped out again before the deletes, as GDI does not delete one that is
      // still selected.
      SelectObject(memory, old);
      DeleteDC(memory);
      DeleteObject(bitmap);
      return window->CallPrevious(msg, wParam, lParam);
    }
    case WM_CXPAINT: {
      RECT client{};
      // A posted WM_CXPAINT has no update region, so the paint rectangle is set to the whole
      // client area.
      GetClientRect(hwnd, &client);
      window->core_.SetPaintRect(CxRect(client, true));
      return window->CallPrevious(msg, wParam, lParam);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      // The input kind is recorded before focus moves, so code that reacts to the focus change can
      // already tell touch from mouse.
      CxWndCore::SetTouchInput(IsTouchMessage());
      CxWndCore::FocusOnClick(window->FindControlAt(PointOf(lParam)));
      return window->DefaultPath(msg, wParam, lParam);
    case WM_KILLFOCUS:
      CxWndCore::DropFocusOfWindow(hwnd);
      return window->DefaultPath(msg, wParam, lParam);
    case WM_MOUSEWHEEL: {
      HWND under = WindowFromPoint(PointOf(lParam));
      // The window handles the wheel itself unless the pointer is over one of its child windows
      // and no forwarding is under way.
      if (under == nullptr || under == hwnd || !IsChild(hwnd, under) || window->forwarding_wheel_) {
        return window->DefaultPath(msg, wParam, lParam);
      }
      // A child whose default processing hands the wheel back up must not bounce it forever.
      window->forwarding_wheel_ = true;
      DWORD_PTR answer = 0;
      const LRESULT sent =
          SendMessageTimeoutW(under, WM_MOUSEWHEEL, wParam, lParam, SMTO_NORMAL, 100, &answer);
      window->forwarding_wheel_ = false;
      // sent tells whether the child replied within 100 ms, not what it replied. On 0 the wheel
      // falls through to the previous procedure.
      if (sent != 0) return sent;
      return window->CallPrevious(msg, wParam, lParam);
    }
    case WM_POINTERDOWN:
      window->pointer_down_ = true;
      return window->CallPrevious(msg, wParam, lParam);
    case WM_POINTERUP:
      window->pointer_down_ = false;
      return window->CallPrevious(msg, wParam, lParam);
    case WM_POINTERENTER:
      // Gives TouchScroll a starting point, so the first step is measured from where the pointer
      // came in.
      g_lastPointer = PointOf(lParam);
      return window->CallPrevious(msg, wParam, lParam);
    case WM_POINTERUPDATE:
      if (window->pointer_down_) window->TouchScroll(lParam);
      return window->CallPrevious(msg, wParam, lParam);
    default:
      return window->DefaultPath(msg, wParam, lParam);
  }
}

// Turns a drag of the finger into wheel messages, at most one for each 200 ms or so. The movement
// is measured from the last sampled point, and the message goes straight to the previous
// procedure, past the filters and the forwarding to child windows.
void CxCoreUi::TouchScroll(LPARAM lParam) {
  static DWORD lastStep = GetTickCount();
  // Unsigned subtraction stays correct when the tick count wraps around to 0. The static starts at
  // the first call, so that call itself returns here.
  if (GetTickCount() - lastStep <= 200) return;
  const POINT point = PointOf(lParam);
  const int dy = g_lastPointer.y - point.y;
  const int dx = g_lastPointer.x - point.x;
  // Only a mainly vertical move of at least 5 pixels scrolls.
  if (std::abs(dy) >= std::abs(dx) && std::abs(dy) >= 5) {
    int steps = 1;
    // 5 to 19 pixels give one step, 20 to 49 two, and 50 or more three. A finger moving up by 30
    // gives dy 30, two steps and a delta of -240, so the content follows the finger.
    if (std::abs(dy) / 20 > 0) ++steps;
    if (std::abs(dy) / 50 > 0) ++steps;
    const int delta = (dy > 0 ? -1 : 1) * steps * WHEEL_DELTA;
    // The delta belongs in the high word as a signed 16-bit value: -240 is stored as 0xFF10. The
    // low word, which holds the key flags, stays 0.
    CallPrevious(WM_MOUSEWHEEL, static_cast<WPARAM>((delta & 0xFFFF) << 16), lParam);
  }
  // Updated even when the move was too small to scroll, so small movements do not add up over
  // several samples.
  g_lastPointer = point;
  lastStep = GetTickCount();
}

LRESULT CxCoreUi::DefaultPath(UINT msg, WPARAM wParam, LPARAM lParam) {
  int handled = 0;
  LRESULT result = PreDispatch(msg, wParam, lParam, &handled);
  // A key that no filter took is offered to the control tree: to the topmost ancestor of the
  // focused control or, without focus, of the hovered one, provided that ancestor is visible.
  if (handled == 0 && msg == WM_KEYDOWN) {
    CxAncestor* start = CxWndCore::GetFocusControl();
    if (start == nullptr) start = core_.GetHover();
    if (start != nullptr) {
      CxAncestor* top = start;
      while (top->GetParent() != nullptr) top = top->GetParent();
      if (top->IsVisible()) result = top->OnMessage(msg, wParam, lParam, &handled);
    }
  }
  // The handled flag decides here, not the result, so a handler may answer 0 and still end the
  // message.
  if (handled != 0) return result;
  return CallPrevious(msg, wParam, lParam);
}

LRESULT CxCoreUi::PreDispatch(UINT msg, WPARAM wParam, LPARAM lParam, int* handled) {
  if (msg == WM_ENTERSIZEMOVE) {
    core_.EnterSizeMove();
    return 0;
  }
  if (msg == WM_EXITSIZEMOVE) {
    core_.TakeSizeMoveEnd();
    return 0;
  }
  // While the window is being moved or resized, mouse messages up to 526 skip the filters. handled
  // is left untouched, so they still reach the previous procedure.
  if (msg >= WM_MOUSEFIRST && msg <= 526 && core_.InSizeMove()) return 0;
  // The hover control is cleared before the filters run, so they no longer find one under a
  // pointer that has left.
  if (msg == WM_MOUSELEAVE) core_.SetHover(nullptr);
  return core_.RunMessageFilters(msg, wParam, lParam, handled);
}

// ---- Handlers ----

LRESULT CxCoreUi::OnCreate(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  ApplyLayeredStyle();
  CxInvalidateBatch batch(&core_);
  container_.SetWindow(m_hWnd);
  RECT window{};
  GetWindowRect(m_hWnd, &window);
  CxRect wanted(window, false);
  if (!IsZoomed(m_hWnd) && GetDpiScale()) {
    wanted = CxRect(ScaleByDpi(window.left), ScaleByDpi(window.top), ScaleByDpi(window.right),
                    ScaleByDpi(window.bottom), true);
  }
  if (wanted.Width() != window.right - window.left ||
      wanted.Height() != window.bottom - window.top) {
    const LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
    // A child is placed in its parent's client coordinates, so its screen origin is converted
    // first, and its position is scaled along with its size. A top-level window keeps its position
    // and changes only in size.
    if (style & WS_CHILD) {
      POINT origin{window.left, window.top};
      ScreenToClient(GetParent(m_hWnd), &origin);
      SetWindowPos(m_hWnd, nullptr, ScaleByDpi(origin.x), ScaleByDpi(origin.y), wanted.Width(),
                   wanted.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      SetWindowPos(m_hWnd, nullptr, 0, 0, wanted.Width(), wanted.Height(),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  if (IsRoundCorner()) ApplyWindowShape(m_hWnd, nullptr);
  BuildResizeZones();
  // The old procedure has to be saved before the swap, because SubclassWndProc forwards to it.
  previous_proc_ = reinterpret_cast<WNDPROC>(GetWindowLongPtr(m_hWnd, GWLP_WNDPROC));
  SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CxCoreUi::SubclassWndProc));
  SetWindowLongPtr(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  AttachControls();
  // A window with a sizing frame counts as resizable even if nobody asked for it, which enables
  // the edge zones used by OnNcHitTest.
  SetResizable(IsResizable() || (GetWindowLongW(m_hWnd, GWL_STYLE) & WS_THICKFRAME) != 0);
  bk_image_.StartAnimation(this);
  RegisterUiThread(GetCurrentThreadId());
  RECT client{};
  GetClientRect(m_hWnd, &client);
  SetDeviceWindowClientSize(m_hWnd, client.right, client.bottom);
  // SetDirect3D could only record the flag before there was a window, so the device is made now.
  if (core_.IsDirect3D()) {
    d3d9_.SetWindow(m_hWnd);
    d3d9_.Create();
  }
  if (accept_drops_ && drop_target_ == nullptr) CreateDropTarget();
  return 0;
}

// Left to default processing, which destroys the window.
LRESULT CxCoreUi::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

LRESULT CxCoreUi::OnSize(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = false;
  DefWindowProc(m_hWnd, msg, wParam, lParam);
  ApplyWindowShape(m_hWnd, nullptr);
  buffer_.Release();
  BuildResizeZones();
  // The device resets itself to the new size on its next use.
  RECT client{};
  GetClientRect(m_hWnd, &client);
  SetDeviceWindowClientSize(m_hWnd, client.right, client.bottom);
  if (core_.IsDirect3D()) d3d9_.SetLost();
  // A layered window keeps showing its last presented frame, so the new size needs a new one.
  if (core_.IsLayered()) RequestPaint();
  return 0;
}

LRESULT CxCoreUi::OnMove(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  NotifyWindowState(1);
  return 0;
}

// Default processing of this message sends WM_MOVE as well, so a single move is normally reported
// with code 1 both here and in OnMove.
LRESULT CxCoreUi::OnWindowPosChanged(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  NotifyWindowState(1);
  return 0;
}

LRESULT CxCoreUi::OnSysCommand(UINT, WPARAM wParam, LPARAM, bool& handled) {
  handled = false;
  // The system uses the low four bits itself: a double-click on the caption arrives as 0xF032 and
  // matches SC_MAXIMIZE only after masking. The notification goes out before default processing
  // changes the window.
  switch (wParam & 0xFFF0) {
    case SC_MINIMIZE:
      NotifyWindowState(5);
      break;
    case SC_MAXIMIZE:
      NotifyWindowState(6);
      break;
    case SC_RESTORE:
      NotifyWindowState(4);
      break;
    default:
      break;
  }
  return 0;
}

LRESULT CxCoreUi::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  BusDropWindow(m_hWnd);
  // Putting the old procedure back sends the messages that still follow, such as WM_NCDESTROY,
  // past SubclassWndProc. previous_proc_ itself is kept, as it may still be needed to finish the
  // current message.
  if (previous_proc_ != nullptr) {
    SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_proc_));
  }
  DestroyDropTarget();
  CxWndCore::DropFocusOfWindow(m_hWnd);
  KillTimer(m_hWnd, kAnimateTimerId);
  RemoveAll();
  buffer_.Release();
  bk_image_.Clear();
  if (core_.IsDirect3D()) d3d9_.Destroy();
  ForgetDeviceWindow(m_hWnd);
  if (IsTouchKeyboardClosePending()) HideTouchKeyboard(true);
  return 0;
}

LRESULT CxCoreUi::OnDeferredPaint(UINT, WPARAM, LPARAM, bool& handled) {
  handled = true;
  if (g_layeredMask != WS_EX_LAYERED) {
    SetLayered(false);
    return 1;
  }
  // The flag is lowered even for a minimised window, so that request is dropped; the WM_SIZE that
  // comes with restoring asks for a new frame.
  if (!SetRepaintPending(false) || IsIconic(m_hWnd)) return 1;
  // This frame covers whatever RequestPaint marked dirty.
  ValidateRect(m_hWnd, nullptr);
  if (core_.IsLayered()) ApplyLayeredStyle();
  RECT client{};
  GetClientRect(m_hWnd, &client);
  // MakePresent reports failure for an empty size, and PaintLayeredFrame answers a failure by
  // giving up layering, so an empty window stops here.
  if (client.right - client.left <= 0 || client.bottom - client.top <= 0) return 1;
  CxClientDC windowDc(m_hWnd);
  if (windowDc.dc() == nullptr) return 1;
  const CxPresentFrame present = MakePresent(windowDc.dc());
  // An override that returns true has taken care of the frame, and the standard painting is
  // skipped.
  if (OverridePaint(present)) return 1;
  PaintLayeredFrame(windowDc.dc(), present);
  return 1;
}

CxPresentFrame CxCoreUi::MakePresent(HDC windowDc) {
  // The callback captures the bare DC handle, which is valid only while windowDc in
  // OnDeferredPaint exists, so it must not be kept beyond that call. It reads the window position
  // afresh, so presenting does not move the window.
  return [this, windowDc](HDC frame) {
    RECT window{}, client{};
    GetWindowRect(m_hWnd, &window);
    GetClientRect(m_hWnd, &client);
    SIZE size{client.right - client.left, client.bottom - client.top};
    if (size.cx == 0 || size.cy == 0) return false;
    POINT position{window.left, window.top};
    POINT source{0, 0};
    return UpdateLayeredWindow(m_hWnd, windowDc, &position, &size, frame, &source, 0, &blend_,
                               ULW_ALPHA) != FALSE;
  };
}

void CxCoreUi::PaintLayeredFrame(HDC, const CxPresentFrame& present) {
  if (core_.IsDirect3D()) {
    PaintDirect3DFrame(present);
    return;
  }
  PaintToBuffer();
  if (!buffer_.HasFrame()) return;
  if (core_.IsDirect2D()) {
    HDC frame = buffer_.frame_dc();
    CxGraphics g(frame, buffer_.rect().ToRect());
    g.AttachD2DTarget(&d2d_);
    // g is told not to show the frame itself, because present does so below, once g has gone out
    // of scope.
    g.SetPresent(false);
    PaintAll(g);
  } else {
    PaintControlsToBuffer(&buffer_);
  }
  // Unlike the dialog class, this gives up layering for this window alone and leaves the
  // process-wide mask as it is.
  if (!present(buffer_.frame_dc()) && core_.IsLayered()) SetLayered(false);
  buffer_.ReleaseByMode();
}

void CxCoreUi::PaintDirect3DFrame(const CxPresentFrame& present) {
  RECT client{};
  GetClientRect(m_hWnd, &client);
  // No bitmap is given because the drawing goes to the attached Direct3D device; the finished
  // frame is then fetched as a DC for present.
  CxGraphics g(static_cast<Gdiplus::Bitmap*>(nullptr), client);
  g.AttachD3D9Device(&d3d9_);
  g.SetPresent(false);
  PaintAll(g);
  HDC frame = nullptr;
  d3d9_.GetDC(&frame);
  const bool shown = frame != nullptr && present(frame);
  if (!shown) {
    // First give up the device, then the layering, each time asking for a fresh frame.
    if (core_.IsDirect3D()) {
      SetDirect3D(false);
      Invalidate();
    } else if (core_.IsLayered()) {
      SetLayered(false);
      Invalidate();
    }
  }
  d3d9_.ReleaseDC(false);
}

LRESULT CxCoreUi::OnAnimate(UINT, WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (wParam != 0) {
    // Starting again with the same timer id replaces the running timer, so repeated requests do
    // not pile up.
    SetTimer(m_hWnd, kAnimateTimerId, kAnimateTimerPeriod, nullptr);
  } else {
    KillTimer(m_hWnd, kAnimateTimerId);
  }
  return 1;
}

LRESULT CxCoreUi::OnTimer(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = false;
  if (wParam == kAnimateTimerId) {
    PostMessageW(m_hWnd, WM_CXPAINT, 0, 0);
  } else {
    // Timers other than the animation one are passed on to the controls.
    Dispatch(msg, wParam, lParam);
  }
  return 0;
}

LRESULT CxCoreUi::OnLButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = false;
  const POINT point = PointOf(lParam);
  // Remembers a small box around the press, for example 99 to 101 by 49 to 51 for a press at
  // 100,50. OnMouseMove starts a window drag only once the pointer is outside it, so a slight
  // tremble does not move the window.
  SetMouseDownRect(CxRect(point.x - 1, point.y - 1, point.x + 1, point.y + 1, true));
  int captureHandled = 1;
  if (CxWndCore::SendToCapture(msg, wParam, lParam, &captureHandled)) return 0;
  if (Dispatch(msg, wParam, lParam) && IsDragOnClick()) {
    // Reached when no control took the press. Posting lets this click finish before the system's
    // move loop starts.
    PostMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
  }
  return 0;
}

LRESULT CxCoreUi::OnLButtonDblClk(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  int captureHandled = 1;
  if (CxWndCore::SendToCapture(msg, wParam, lParam, &captureHandled)) return 0;
  const POINT point = PointOf(lParam);
  // A double-click on an area without a control acts like one on a caption, if the window may be
  // resized.
  if (IsResizable() && !HasControlAt(point.x, point.y)) {
    ToggleMaximize();
    return 0;
  }
  const bool unhandled = Dispatch(msg, wParam, lParam);
  handled = !(unhandled && IsResizable());
  return 0;
}

LRESULT CxCoreUi::OnLButtonUp(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  int captureHandled = 1;
  if (CxWndCore::SendToCapture(msg, wParam, lParam, &captureHandled)) {
    handled = false;
    return 0;
  }
  handled = !Dispatch(msg, wParam, lParam);
  return handled ? 1 : 0;
}

LRESULT CxCoreUi::OnRButtonUp(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = false;
  int captureHandled = 1;
  if (!CxWndCore::SendToCapture(msg, wParam, lParam, &captureHandled)) {
    Dispatch(msg, wParam, lParam);
  }
  return 0;
}

LRESULT CxCoreUi::OnRButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  // Press and release share one route; the controls tell them apart by msg.
  return OnRButtonUp(msg, wParam, lParam, handled);
}

LRESULT CxCoreUi::OnMouseMove(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  int captureHandled = 1;
  if (CxWndCore::SendToCapture(msg, wParam, lParam, &captureHandled)) return 0;
  if (core_.InSizeMove()) return 0;
  Dispatch(msg, wParam, lParam);
  const POINT point = PointOf(lParam);
  if (IsDragOnMove() && (wParam & MK_LBUTTON) &&
      !GetMouseDownRect().ContainsPoint(point.x, point.y)) {
    // Sent rather than posted, so the call returns only when the system's move loop has ended. The
    // controls have already seen this move through Dispatch.
    SendMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    return 1;
  }
  TRACKMOUSEEVENT track;
  track.dwFlags = TME_LEAVE | TME_HOVER;
  track.hwndTrack = m_hWnd;
  track.dwHoverTime = kHoverTime;
  TrackMouseEvent(&track);
  return 1;
}

LRESULT CxCoreUi::OnMouseLeave(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = false;
  Dispatch(msg, wParam, lParam);
  return 0;
}

LRESULT CxCoreUi::OnMouseHover(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  Dispatch(msg, wParam, lParam);
  return 0;
}

LRESULT CxCoreUi::OnMouseWheel(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = false;
  Dispatch(msg, wParam, lParam);
  return 0;
}

LRESULT CxCoreUi::OnShowWindow(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  // Showing a layered window brings no paint of its own, so a frame is requested here; a non-zero
  // lParam means the change comes from the parent. The notification below goes out in both cases,
  // with 2 for shown and 3 for hidden.
  if (wParam != 0 && lParam == 0 && core_.IsLayered()) RequestPaint();
  NotifyWindowState(wParam != 0 ? 2 : 3);
  return 1;
}

LRESULT CxCoreUi::OnNcCalcSize(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  return CxCorner::OnNcCalcSize(wParam, lParam);
}

LRESULT CxCoreUi::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool& handled) {
  handled = false;
  if (!IsResizable()) return 0;
  POINT point = PointOf(lParam);
  // The message carries screen coordinates, while the zones are tested in client ones. A code of 0
  // means no zone was hit, and the default hit test decides.
  ScreenToClient(m_hWnd, &point);
  const int code = HitTestZones(point);
  handled = code != 0;
  return code;
}

// The move and resize state is kept by PreDispatch, so this just lets the message through.
LRESULT CxCoreUi::OnExitSizeMove(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

LRESULT CxCoreUi::OnEnterSizeMove(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

LRESULT CxCoreUi::OnSetWindowPos(UINT, WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  // The unique_ptr takes over the record named by wParam, so it is freed on return. If there is no
  // such record, nothing moves and the sender gets 0.
  std::unique_ptr<CxWindowPosRecord> record = TakeWindowPosRecord(wParam);
  if (record == nullptr) return 0;
  SetWindowPos(m_hWnd, record->insertAfter, record->x, record->y, record->cx, record->cy,
               record->flags);
  return 1;
}

LRESULT CxCoreUi::OnRunTask(UINT, WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  return RunWindowTask(wParam) ? 1 : 0;
}

LRESULT CxCoreUi::OnD3DFallback(UINT, WPARAM, LPARAM, bool& handled) {
  handled = true;
  // Handled as a window message, so the device is torn down on the window's own thread.
  SetDirect3D(false);
  return 1;
}

LRESULT CxCoreUi::OnUpdateLayered(UINT, WPARAM, LPARAM, bool& handled) {
  handled = true;
  // Second half of SetLayered: the flag was set there, and the window style catches up here.
  ApplyLayeredStyle();
  return 1;
}

LRESULT CxCoreUi::OnGetMinMaxInfo(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

LRESULT CxCoreUi::OnEraseBkgnd(UINT, WPARAM, LPARAM, bool& handled) {
  handled = true;
  return 1;
}

LRESULT CxCoreUi::OnNcPaint(UINT, WPARAM, LPARAM, bool& handled) {
  handled = true;
  // Swallowed so that default processing does not draw the system frame over the window's own
  // look.
  return 1;
}
