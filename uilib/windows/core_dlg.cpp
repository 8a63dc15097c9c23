/*
 * Runs a dialog window from WM_INITDIALOG to destruction. Once OnInitDialog has subclassed the
 * window, a message meets SubclassDlgProc first, then usually the message filters, and then the
 * previous procedure, which leads to ProcessWindowMessage and the On handlers. A layered dialog is
 * repainted as a whole: the invalidation methods funnel into RequestPaint, which posts one
 * WM_CXPAINT, and OnDeferredPaint has PaintLayered compose a frame in buffer_ and push it to the
 * screen. Other dialogs repaint through WM_PAINT. The layered-style mask is shared with CxCoreUi,
 * so a failed present here affects the other windows too.
 */
#include "uilib/windows/core_dlg.h"

#include <algorithm>

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/window_dc.h"
#include "platform/win/win.h"
#include "uilib/base/bus_registry.h"
#include "uilib/base/delay_delete.h"
#include "uilib/base/dpi.h"
#include "uilib/base/timer_registry.h"
#include "uilib/windows/ancestor.h"
#include "uilib/windows/core_ui.h"
#include "uilib/windows/touch_keyboard.h"
#include "uilib/windows/wnd_background.h"
#include "uilib/windows/wnd_messages.h"
#include "uilib/windows/wnd_task.h"
#include "uilib/render/cx_graphics.h"

namespace {

constexpr int kDialogHoverTime = 240;

// The macros keep the sign, which matters on a monitor left of or above the primary one: a low
// word of 0xFFF6 is -10, not 65526.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

CxCoreDlg::CxCoreDlg() {
  core_.SetWndInterface(this);
  SetWindow(this);
}

// Auto-delete goes off before DestroyWindow, since OnFinalMessage would otherwise queue this
// half-destroyed object for a second deletion. RemoveAll runs again here for a dialog whose window
// was never made and so never saw OnDestroy.
CxCoreDlg::~CxCoreDlg() {
  if (m_hWnd != nullptr && IsWindow(m_hWnd)) {
    SetAutoDeleteFlag(false);
    DestroyWindow(m_hWnd);
  }
  RemoveAll();
}

bool CxCoreDlg::ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                     DWORD mapId) {
  // Map 1 is the OLE container site's; map 0 offers it every message first.
  if (mapId == 1) return container_.OnWindowMessage(msg);
  if (mapId != 0) return false;
  if (container_.OnWindowMessage(msg)) return true;
  CxMsgMap map(msg, wParam, lParam, result);
  // The chain stops at the first entry that returns true. Handlers that set handled to false do so
  // to let the message go on to default processing.
  return map.On(WM_INITDIALOG, this, &CxCoreDlg::OnInitDialog) ||
         map.On(WM_NCCALCSIZE, this, &CxCoreDlg::OnNcCalcSize) ||
         map.On(WM_SIZE, this, &CxCoreDlg::OnSize) ||
         map.On(WM_DPICHANGED, this, &CxCoreDlg::OnDpiChanged) ||
         map.On(WM_DESTROY, this, &CxCoreDlg::OnDestroy) ||
         map.On(WM_CXPAINT, this, &CxCoreDlg::OnDeferredPaint) ||
         map.On(WM_SHOWWINDOW, this, &CxCoreDlg::OnShowWindow) ||
         map.On(WM_CHAR, this, &CxCoreDlg::OnChar) || map.On(WM_CLOSE, this, &CxCoreDlg::OnClose) ||
         map.On(WM_KILLFOCUS, this, &CxCoreDlg::OnKillFocus) ||
         map.On(WM_LBUTTONDOWN, this, &CxCoreDlg::OnLButtonDown) ||
         map.On(WM_LBUTTONDBLCLK, this, &CxCoreDlg::OnLButtonDblClk) ||
         map.On(WM_LBUTTONUP, this, &CxCoreDlg::OnLButtonUp) ||
         map.On(WM_RBUTTONUP, this, &CxCoreDlg::OnRButtonUp) ||
         map.On(WM_ERASEBKGND, this, &CxCoreDlg::OnEraseBkgnd) ||
         map.On(WM_MOUSEMOVE, this, &CxCoreDlg::OnMouseMove) ||
         map.On(WM_MOUSELEAVE, this, &CxCoreDlg::OnMouseLeave) ||
         map.On(WM_MOUSEHOVER, this, &CxCoreDlg::OnMouseHover) ||
         map.On(WM_MOUSEWHEEL, this, &CxCoreDlg::OnMouseWheel) ||
         map.On(WM_ENTERSIZEMOVE, this, &CxCoreDlg::OnSizeMove) ||
         map.On(WM_EXITSIZEMOVE, this, &CxCoreDlg::OnSizeMove) ||
         map.On(WM_CXRUNTASK, this, &CxCoreDlg::OnRunTask);
}

void CxCoreDlg::OnFinalMessage(HWND) {
  // Deletion is handed on rather than done here, because this call is still running on the object.
  if (IsAutoDelete()) DelayDeleteWindow(this);
}

// The command is posted, so the window has not changed yet on return; the result is the state
// being asked for. A second call before the message is processed asks for the same state again.
bool CxCoreDlg::ToggleMaximize() {
  const bool maximize = !IsZoomed(m_hWnd);
  PostMessageW(m_hWnd, WM_SYSCOMMAND, maximize ? SC_MAXIMIZE : SC_RESTORE, 0);
  return maximize;
}

// The flags and the parent are stored before the dialog is made, because WM_INITDIALOG arrives
// inside DoModalImpl and both OnInitDialog and Center read them.
INT_PTR CxCoreDlg::DoModal(HWND parent) {
  modal_ = true;
  core_.SetModalFlag(true);
  modal_parent_ = parent;
  return DoModalImpl(parent);
}

HWND CxCoreDlg::CreateModeless(HWND owner) { return CreateImpl(owner); }

// Just stores the size. OnInitDialog applies it, and only if both sides are non-zero, so call this
// before the dialog is created.
void CxCoreDlg::SetWindowSize(CxSize size, bool scale) {
  requested_size_ = scale ? CxSize(ScaleByDpi(size.cx), ScaleByDpi(size.cy)) : size;
}

void CxCoreDlg::EndDialogIfModal() {
  if (modal_) EndDialog(end_code_);
}

bool CxCoreDlg::SetBkImage(int id) { return bk_image_.LoadResource(nullptr, L"PNG", id); }

// ---- Invalidation and layering ----

void CxCoreDlg::InvalidateRgn(HRGN* region) {
  // A layered window is presented as one complete frame, so the region is dropped and everything
  // is repainted.
  if (core_.IsLayered()) {
    RequestPaint();
    return;
  }
  // A missing region does nothing here, whereas Win32 would take a null region to mean the whole
  // client area.
  if (m_hWnd != nullptr && IsWindowVisible(m_hWnd) && region != nullptr && *region != nullptr) {
    ::InvalidateRgn(m_hWnd, *region, FALSE);
  }
}

void CxCoreDlg::InvalidateRect(const RECT* rect) {
  if (core_.IsLayered()) {
    RequestPaint();
    return;
  }
  if (m_hWnd != nullptr && IsWindowVisible(m_hWnd)) ::InvalidateRect(m_hWnd, rect, TRUE);
}

void CxCoreDlg::Invalidate() {
  if (core_.IsLayered()) {
    RequestPaint();
    return;
  }
  if (m_hWnd != nullptr && IsWindowVisible(m_hWnd)) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CxCoreDlg::RequestPaint() {
  // SetRepaintPending hands back the former flag, so a burst of requests posts one WM_CXPAINT. The
  // flag stays up until OnDeferredPaint lowers it.
  if (m_hWnd == nullptr || SetRepaintPending(true)) return;
  // Marked dirty for UpdateWindow too, which then paints at once instead of waiting.
  if (GetWindowLongW(m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  PostMessageW(m_hWnd, WM_CXPAINT, 0, 0);
}

// The core's flag has to change first, as ApplyLayeredStyle decides by it which way to switch the
// window style.
void CxCoreDlg::SetLayered(bool layered) {
  core_.SetLayeredFlag(layered);
  ApplyLayeredStyle();
  if (layered) SetShowBorder(false);
}

void CxCoreDlg::ApplyLayeredStyle() {
  if (m_hWnd == nullptr) return;
  const DWORD mask = CxCoreUi::LayeredStyleMask();
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_EXSTYLE));
  if (core_.IsLayered()) {
    // The test has shown the bit to be clear, so the XOR sets it: 0x100 becomes 0x80100. With a
    // mask of 0 the style is left alone, and the repaint requested below ends in OnDeferredPaint,
    // which switches layering off.
    if (mask != 0 && (exStyle & mask) == 0) {
      SetWindowLongW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(exStyle ^ mask));
    }
    // Through the pending flag, so that the posted repaint does paint.
    RequestPaint();
    return;
  }
  if (exStyle & WS_EX_LAYERED) {
    SetWindowLongW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(exStyle & ~WS_EX_LAYERED));
  }
  if (IsWindowVisible(m_hWnd)) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// ---- Subclass procedure ----

LRESULT CxCoreDlg::CallPrevious(UINT msg, WPARAM wParam, LPARAM lParam) {
  return CallWindowProc(previous_proc_, m_hWnd, msg, wParam, lParam);
}

LRESULT CxCoreDlg::PreDispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The filters' handled flag is dropped: in a dialog the result alone counts, so a filter that
  // handles a message but returns 0 does not stop it.
  int handled = 0;
  return core_.RunMessageFilters(msg, wParam, lParam, &handled);
}

LRESULT CxCoreDlg::SubclassDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* dialog = reinterpret_cast<CxCoreDlg*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  // Messages are answered with 0 unless the user data names this very window and the previous
  // procedure is known, since there is nothing to forward to otherwise.
  if (dialog == nullptr || dialog->m_hWnd != hwnd || dialog->previous_proc_ == nullptr) return 0;
  LRESULT result = 0;
  switch (msg) {
    case WM_SIZE:
      dialog->core_.SetLayoutPending(true);
      dialog->Invalidate();
      return dialog->CallPrevious(msg, wParam, lParam);
    case WM_PAINT: {
      if (dialog->core_.IsLayered() && (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED)) {
        // Only UpdateWindow sends it to a layered window: the requested repaint goes out now.
        ValidateRect(hwnd, nullptr);
        bool handled = true;
        // OnDeferredPaint lowers the pending flag, so the WM_CXPAINT still in the queue finds
        // nothing to do and the frame is not painted twice.
        if (dialog->IsRepaintPending()) dialog->OnDeferredPaint(WM_CXPAINT, 0, 0, handled);
        return 1;
      }
      RECT update{};
      // The update rectangle has to be read before the message is passed on, because BeginPaint
      // empties it.
      GetUpdateRect(hwnd, &update, FALSE);
      dialog->core_.SetPaintRect(CxRect(update, true));
      return dialog->CallPrevious(msg, wParam, lParam);
    }
    case WM_ERASEBKGND:
    // Sent past the filters here, since OnChar runs them itself; going through PreDispatch as well
    // would offer each character to them twice.
    case WM_CHAR:
      return dialog->CallPrevious(msg, wParam, lParam);
    // Returning TRUE lets the activation change go ahead, while skipping the default processing
    // keeps the system from redrawing its own caption.
    case WM_NCACTIVATE:
      return 1;
    case WM_GETDLGCODE: {
      const auto* query = reinterpret_cast<const MSG*>(lParam);
      // Claiming the character stops the dialog manager from treating it as a mnemonic. lParam may
      // be null, when the query is not about a particular message.
      if (query != nullptr && query->message == WM_CHAR) return DLGC_WANTCHARS;
      result = dialog->PreDispatch(msg, wParam, lParam);
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      // Focus moves before the filters and controls see the click, so they already run with the
      // new focus.
      CxWndCore::FocusOnClick(dialog->FindControlAt(PointOf(lParam)));
      result = dialog->PreDispatch(msg, wParam, lParam);
      break;
    case WM_KILLFOCUS:
      CxWndCore::DropFocusOfWindow(hwnd);
      result = dialog->PreDispatch(msg, wParam, lParam);
      break;
    case WM_MOUSEWHEEL: {
      HWND under = WindowFromPoint(PointOf(lParam));
      // Wheel coordinates are screen coordinates, so they go to WindowFromPoint unconverted. The
      // flag breaks a loop: a child's default processing passes the wheel up to its parent, which
      // would otherwise send it straight down again.
      if (under != nullptr && under != hwnd && IsChild(hwnd, under) && !dialog->forwarding_wheel_) {
        dialog->forwarding_wheel_ = true;
        DWORD_PTR answer = 0;
        // The 100 ms limit keeps a slow child from blocking the dialog for long. The result is
        // that of the send itself, not the child's answer: it is 0 if the child did not reply in
        // time, and the message then goes to the previous procedure.
        result =
            SendMessageTimeoutW(under, WM_MOUSEWHEEL, wParam, lParam, SMTO_NORMAL, 100, &answer);
        dialog->forwarding_wheel_ = false;
      } else {
        result = dialog->PreDispatch(msg, wParam, lParam);
      }
      break;
    }
    default:
      result = dialog->PreDispatch(msg, wParam, lParam);
      break;
  }
  if (result != 0) return result;
  return dialog->CallPrevious(msg, wParam, lParam);
}

// ---- Initialisation and geometry ----

LRESULT CxCoreDlg::OnInitDialog(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  container_.SetWindow(m_hWnd);
  // own_dpi_ becomes true only if this call reports failure, and OnDpiChanged acts only when it is
  // true.
  own_dpi_ = !SetDialogDpiChangeBehaviorDyn(m_hWnd, 1, 1);
  RegisterUiThread(GetCurrentThreadId());
  RECT w{};
  GetWindowRect(m_hWnd, &w);
  RECT s = w;
  if (!IsZoomed(m_hWnd)) {
    s = RECT{ScaleByDpi(w.left), ScaleByDpi(w.top), ScaleByDpi(w.right), ScaleByDpi(w.bottom)};
  }
  const SIZE wSize{w.right - w.left, w.bottom - w.top};
  const SIZE sSize{s.right - s.left, s.bottom - s.top};
  // If scaling turns 400x300 into 600x450, a modeless dialog takes 600x450 and a modal one stays
  // at 400x300. A size from SetWindowSize overrides both.
  const SIZE chosen = modal_ ? wSize : sSize;
  constexpr UINT kFlags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  if (requested_size_.cx != 0 && requested_size_.cy != 0) {
    SetWindowPos(m_hWnd, nullptr, 0, 0, requested_size_.cx, requested_size_.cy, kFlags);
  } else if (sSize.cx != wSize.cx || sSize.cy != wSize.cy) {
    SetWindowPos(m_hWnd, nullptr, 0, 0, chosen.cx, chosen.cy, kFlags);
  } else {
    // No resize is due, so the work of OnSize is triggered by hand. Being posted, the message
    // arrives after this handler has finished and passes through the subclass procedure.
    PostMessageW(m_hWnd, WM_SIZE, 0, 0);
  }
  // The old procedure is saved before the swap, as SubclassDlgProc needs it to forward anything.
  previous_proc_ = reinterpret_cast<WNDPROC>(GetWindowLongPtr(m_hWnd, GWLP_WNDPROC));
  SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CxCoreDlg::SubclassDlgProc));
  SetWindowLongPtr(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  AttachControls();
  SetResizable(IsResizable());
  if (IsRoundCorner()) {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    ApplyWindowShape(m_hWnd, &client);
  }
  ApplyLayeredStyle();
  SetDpiFactor(GetDpiScaleFactor());
  // Comes after the resizing above, because centring works from the window's current width and
  // height.
  Center();
  BuildResizeZones();
  LayoutControls();
  return 0;
}

void CxCoreDlg::Center() {
  HWND over = modal_parent_;
  if (over == nullptr) {
    const LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
    over = (style & WS_CHILD) ? GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
  }
  // A hidden or minimised window has no useful position to centre on, so the dialog falls back to
  // the monitor's work area.
  if (over != nullptr && (!IsWindowVisible(over) || IsIconic(over))) over = nullptr;
  RECT self{};
  GetWindowRect(m_hWnd, &self);
  const int w = self.right - self.left;
  const int h = self.bottom - self.top;
  MONITORINFO info;
  HMONITOR monitor = over != nullptr ? MonitorFromWindow(over, MONITOR_DEFAULTTONEAREST)
                                     : MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST);
  GetMonitorInfoW(monitor, &info);
  RECT centre = info.rcWork;
  if (over != nullptr) GetWindowRect(over, &centre);
  int x = centre.left + ((centre.right - centre.left) - w) / 2;
  int y = centre.top + ((centre.bottom - centre.top) - h) / 2;
  // Keeps the dialog inside the work area. With a work area from 0 to 1920, an owner from 1500 to
  // 1900 and a width of 600, x starts at 1400 and is pulled back to 1320. The left and top limits
  // are applied last, so an oversized dialog keeps its top-left corner in view.
  x = std::max<int>(info.rcWork.left, std::min<int>(x, info.rcWork.right - w));
  y = std::max<int>(info.rcWork.top, std::min<int>(y, info.rcWork.bottom - h));
  SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CxCoreDlg::OnNcCalcSize(UINT, WPARAM wParam, LPARAM lParam, bool&) {
  return CxCorner::OnNcCalcSize(wParam, lParam);
}

LRESULT CxCoreDlg::OnSize(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = false;
  RECT rect{0, 0, LOWORD(lParam), HIWORD(lParam)};
  // The size posted at initialisation carries no size: the shape takes the real client area,
  // or the window would be cut down to nothing.
  if (rect.right == 0 || rect.bottom == 0) GetClientRect(m_hWnd, &rect);
  DefWindowProc(m_hWnd, msg, wParam, lParam);
  ApplyWindowShape(m_hWnd, &rect);
  // The held frame has the old size, and PaintToBuffer would go on using it as long as it exists.
  buffer_.Release();
  BuildResizeZones();
  if (core_.IsLayered()) RequestPaint();
  return 0;
}

LRESULT CxCoreDlg::OnDpiChanged(UINT, WPARAM wParam, LPARAM lParam, bool&) {
  if (!own_dpi_) return 0;
  const float factor = LOWORD(wParam) / 96.0f;
  const float stored = GetDpiFactor();
  if (factor == stored) return 0;
  const auto* suggested = reinterpret_cast<const RECT*>(lParam);
  if (suggested != nullptr && factor > 0) {
    // The suggested size is converted back from the new factor to the stored one: 900 pixels at
    // factor 1.5 with 1.0 stored become 600.
    const int w = static_cast<int>((suggested->right - suggested->left) / factor * stored);
    const int h = static_cast<int>((suggested->bottom - suggested->top) / factor * stored);
    SetWindowPos(m_hWnd, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOACTIVATE);
  }
  SetDpiFactor(factor);
  return 0;
}

LRESULT CxCoreDlg::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  BusDropWindow(m_hWnd);
  buffer_.Release();
  KillTimer(m_hWnd, kAnimateTimerId);
  RemoveAll();
  bk_image_.Clear();
  if (IsTouchKeyboardClosePending()) HideTouchKeyboard(true);
  return 0;
}

// ---- Painting ----

LRESULT CxCoreDlg::OnDeferredPaint(UINT, WPARAM, LPARAM, bool&) {
  // The mask is gone once a layered present has failed in some dialog; this one then leaves
  // layered mode too and paints through WM_PAINT.
  if (CxCoreUi::LayeredStyleMask() != WS_EX_LAYERED) {
    SetLayered(false);
    return 1;
  }
  if (!SetRepaintPending(false)) return 1;
  // This frame covers whatever RequestPaint marked dirty.
  ValidateRect(m_hWnd, nullptr);
  PaintLayered();
  return 1;
}

// Builds a background and a frame bitmap of the client size and does nothing while a frame is
// still held. The background is drawn once here; PaintLayered copies it under the controls for
// each frame.
void CxCoreDlg::PaintToBuffer() {
  if (!IsWindowVisible(m_hWnd) || buffer_.HasFrame()) return;
  RECT client{};
  GetClientRect(m_hWnd, &client);
  const CxRect rect(client, true);
  buffer_.set_rect(rect);
  HDC windowDc = GetDC(m_hWnd);
  HDC background = CreateCompatibleDC(windowDc);
  // Made from the window's DC, because a bitmap compatible with a fresh memory DC would be
  // monochrome.
  HBITMAP backgroundBitmap = CreateCompatibleBitmap(windowDc, rect.Width(), rect.Height());
  HDC frame = CreateCompatibleDC(windowDc);
  HBITMAP frameBitmap = CreateCompatibleBitmap(windowDc, rect.Width(), rect.Height());
  if (windowDc != nullptr) ReleaseDC(m_hWnd, windowDc);
  // Nothing has been selected or handed over yet, so whatever was created can simply be deleted.
  // buffer_ stays without a frame, and PaintLayered gives up on that.
  if (background == nullptr || backgroundBitmap == nullptr || frame == nullptr ||
      frameBitmap == nullptr) {
    for (HDC dc : {background, frame}) {
      if (dc != nullptr) DeleteDC(dc);
    }
    for (HBITMAP bitmap : {backgroundBitmap, frameBitmap}) {
      if (bitmap != nullptr) DeleteObject(bitmap);
    }
    return;
  }
  SelectObject(background, backgroundBitmap);
  SelectObject(frame, frameBitmap);
  // From here on buffer_ holds the DCs and bitmaps, and this method no longer frees them.
  buffer_.SetBackground(background, backgroundBitmap);
  buffer_.SetFrame(frame, frameBitmap);
  CxGraphics g(background, client);
  DrawWindowBackgroundImage(g, rect, &bk_image_, GetBkImageMode(), GetNineGridInsets());
  OnPaintBuffer(&buffer_);
  PaintBorder(g, rect);
}

void CxCoreDlg::PaintLayered() {
  RECT client{};
  GetClientRect(m_hWnd, &client);
  const SIZE size{client.right - client.left, client.bottom - client.top};
  if (size.cx <= 0 || size.cy <= 0) return;
  PaintToBuffer();
  if (!buffer_.HasFrame()) return;
  CxClientDC windowDc(m_hWnd);
  if (windowDc.dc() == nullptr) return;
  // Wipes the controls of the previous frame by starting again from the stored background.
  buffer_.CopyBackground();
  HDC frame = buffer_.frame_dc();
  OnPaintDC(frame);
  {
    // The braces end g before the frame is handed to UpdateLayeredWindow, so no drawing object is
    // still open on it.
    CxGraphics g(frame, buffer_.rect().ToRect());
    OnPrePaint(g);
    PaintControls(g);
  }
  RECT window{};
  GetWindowRect(m_hWnd, &window);
  POINT position{window.left, window.top};
  POINT source{0, 0};
  const BOOL ok = UpdateLayeredWindow(m_hWnd, windowDc.dc(), &position, const_cast<SIZE*>(&size),
                                      frame, &source, 0, &blend_, ULW_ALPHA);
  // The dialog falls back to ordinary painting. Dropping the mask is process-wide: other layered
  // windows follow at their next deferred paint.
  if (!ok && core_.IsLayered()) {
    SetLayered(false);
    CxCoreUi::DropLayeredStyleMask();
  }
  buffer_.ReleaseByMode();
}

// ---- Input and the rest of the map ----

LRESULT CxCoreDlg::OnShowWindow(UINT, WPARAM wParam, LPARAM lParam, bool&) {
  // A zero lParam means a ShowWindow call rather than a change in the parent. The window is not
  // visible yet at this point, so in effect this serves the layered case, which does not test
  // visibility.
  if (wParam != 0 && lParam == 0) Invalidate();
  return 1;
}

LRESULT CxCoreDlg::OnChar(UINT msg, WPARAM wParam, LPARAM lParam, bool&) {
  return PreDispatch(msg, wParam, lParam);
}

LRESULT CxCoreDlg::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  // A modal dialog has to go through EndDialog, which ends the loop inside DoModal and supplies
  // its return value. A modeless one is just destroyed.
  if (modal_) {
    EndDialog(end_code_);
    return 0;
  }
  handled = false;
  DestroyWindow(m_hWnd);
  return 0;
}

LRESULT CxCoreDlg::OnKillFocus(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

LRESULT CxCoreDlg::OnLButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, bool&) {
  int captureHandled = 1;
  if (CxWndCore::SendToCapture(msg, wParam, lParam, &captureHandled)) return 1;
  // Dispatch returning true means that no control took the click. The press is then replayed as
  // one on the caption, so the system starts moving the window.
  if (Dispatch(msg, wParam, lParam) && IsDragOnClick()) {
    PostMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
  }
  return 1;
}

LRESULT CxCoreDlg::OnLButtonDblClk(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  int captureHandled = 1;
  if (CxWndCore::SendToCapture(msg, wParam, lParam, &captureHandled)) return 0;
  // Default processing sees the double-click only if no control took it.
  handled = !Dispatch(msg, wParam, lParam);
  return 0;
}

LRESULT CxCoreDlg::OnLButtonUp(UINT msg, WPARAM wParam, LPARAM lParam, bool&) {
  int captureHandled = 1;
  if (CxWndCore::SendToCapture(msg, wParam, lParam, &captureHandled)) return 0;
  return Dispatch(msg, wParam, lParam) ? 0 : 1;
}

LRESULT CxCoreDlg::OnRButtonUp(UINT msg, WPARAM wParam, LPARAM lParam, bool&) {
  int captureHandled = 1;
  if (CxWndCore::SendToCapture(msg, wParam, lParam, &captureHandled)) return 1;
  // The controls get the release itself, so their right-click signals fire inside dialogs too.
  Dispatch(msg, wParam, lParam);
  return 1;
}

// Claims the background is erased, so the system does not fill it before the paint and cause
// flicker.
LRESULT CxCoreDlg::OnEraseBkgnd(UINT, WPARAM, LPARAM, bool&) { return 1; }

LRESULT CxCoreDlg::OnMouseMove(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  int captureHandled = 1;
  // While a control holds the capture it alone gets the move, and the controls under the pointer
  // are not told.
  if (CxWndCore::SendToCapture(msg, wParam, lParam, &captureHandled)) return 0;
  handled = false;
  Dispatch(msg, wParam, lParam);
  TRACKMOUSEEVENT track;
  track.dwFlags = TME_LEAVE | TME_HOVER;
  track.hwndTrack = m_hWnd;
  track.dwHoverTime = kDialogHoverTime;
  TrackMouseEvent(&track);
  return 0;
}

LRESULT CxCoreDlg::OnMouseLeave(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = false;
  Dispatch(msg, wParam, lParam);
  return 0;
}

LRESULT CxCoreDlg::OnMouseHover(UINT msg, WPARAM wParam, LPARAM lParam, bool&) {
  Dispatch(msg, wParam, lParam);
  return 1;
}

LRESULT CxCoreDlg::OnMouseWheel(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = false;
  Dispatch(msg, wParam, lParam);
  return 0;
}

LRESULT CxCoreDlg::OnSizeMove(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

// wParam identifies the task; the sender gets 1 if it was run and 0 if not.
LRESULT CxCoreDlg::OnRunTask(UINT, WPARAM wParam, LPARAM, bool&) {
  return RunWindowTask(wParam) ? 1 : 0;
}
