// The window messages the text host handles itself before (or instead of) the text services.

#include <algorithm>
#include <cwchar>

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/window_dc.h"
#include "platform/win/dialog.h"
#include "platform/win/input_constants.h"
#include "platform/win/message_loop.h"
#include "platform/win/message_queue.h"
#include "platform/win/sys_colors.h"
#include "platform/win/window_input.h"
#include "platform/win/window_table.h"
#include "uilib/richedit/txt_win_host.h"

using rtx::CHARFORMATW;
using rtx::PARAFORMAT;

namespace {

// Numbers from WM_USER up mean what the receiving window class makes of them, so HandleDialogKey
// sends this one only once kHostInDialog is set.
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT WM_NEXTDLGCTL = 0x0028;
// The style bits that EM_SETOPTIONS may change and EM_GETOPTIONS reports: selection bar, save
// selection, want return, read only, no hide selection and both auto-scroll bits. Auto word
// selection is missing because its option value 0x1 equals kEsCenter in the style; it is kept in
// flags_ instead.
constexpr DWORD kOptionBits = 0x010099C0;
constexpr LONG kZeroLimit = 65536;
// At 96 pixels per inch this is 212 * 96 / 2540, about 8 pixels.
constexpr LONG kSelectionBarWidth = 212;  // HIMETRIC

bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// A child window is not iconic itself when an ancestor is minimized, so the whole parent chain is
// asked.
bool IsIconicChain(HWND window) {
  for (HWND w = window; w != nullptr; w = GetParent(w)) {
    if (IsIconic(w)) return true;
  }
  return false;
}

// One-pixel black frame around the rectangle.
void FrameBlack(HDC dc, const RECT& r) {
  // An opaque ExtTextOutW without text fills its rectangle with the background colour, which saves
  // creating a brush. The caller's colour must be put back afterwards.
  const COLORREF old = SetBkColor(dc, 0);
  // Right and bottom are exclusive, hence the -1 on the far edges: for {0, 0, 10, 5} the bottom
  // line is {0, 4, 10, 5} and the right line {9, 0, 10, 5}.
  const RECT edges[] = {{r.left, r.top, r.right, r.top + 1},
                        {r.left, r.bottom - 1, r.right, r.bottom},
                        {r.left, r.top, r.left + 1, r.bottom},
                        {r.right - 1, r.top, r.right, r.bottom}};
  for (const RECT& edge : edges) ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &edge, nullptr, 0, nullptr);
  SetBkColor(dc, old);
}

// One-pixel lines as opaque rectangles: top and left in the first colour, then in the second the
// right line (stopping a horizontal bar's height short without a bottom) and the bottom line
// (stopping a vertical bar's width short without a right).
void DrawSunkenEdges(HDC dc, const RECT& r, int first, int second, bool bottom, bool right) {
  const StTxtHostMetrics& m = TxtHostMetrics();
  const COLORREF old = SetBkColor(dc, GetSysColor(first));
  const RECT top{r.left, r.top, r.right, r.top + 1};
  const RECT left{r.left, r.top, r.left + 1, r.bottom};
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &top, nullptr, 0, nullptr);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &left, nullptr, 0, nullptr);
  SetBkColor(dc, GetSysColor(second));
  if (right) {
    // Without a bottom line the right one ends above the scroll bar: with r.bottom 100 and a bar
    // 17 high it stops at 83.
    const RECT line{r.right - 1, r.top, r.right, bottom ? r.bottom : r.bottom - m.hScrollHeight};
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &line, nullptr, 0, nullptr);
  }
  if (bottom) {
    const RECT line{r.left, r.bottom - 1, right ? r.right : r.right - m.vScrollWidth, r.bottom};
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &line, nullptr, 0, nullptr);
  }
  SetBkColor(dc, old);
}

}  // namespace

// The windowless control's "window" is its rectangle in the owner window: the inner edges run
// along it, the outer ones one border width and height outside it, on the same context.
void CTxtWinHost::DrawSunkenBorder(HDC dc) {
  if (dc == nullptr) return;
  // The border and scroll-bar sizes stay zero until refreshed; with zero borders the outer edges
  // would fall on the inner ones.
  RefreshSystemMetrics();
  DWORD bars = 0;
  TxGetScrollBars(&bars);
  const StTxtHostMetrics& m = TxtHostMetrics();
  // A visible horizontal bar drops the inner bottom line and a vertical bar the inner right line.
  // The outer edges below are drawn whole in either case.
  DrawSunkenEdges(dc, client_, COLOR_WINDOWFRAME, COLOR_BTNFACE, (bars & kWsHScroll) == 0,
                  (bars & kWsVScroll) == 0);
  // With one-pixel borders a client rectangle of {10, 10, 110, 60} grows to {9, 9, 111, 61}, so
  // this drawing reaches outside client_.
  const RECT grown{client_.left - m.borderWidth, client_.top - m.borderHeight,
                   client_.right + m.borderWidth, client_.bottom + m.borderHeight};
  DrawSunkenEdges(dc, grown, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, true, true);
}

// Offers the message to the text services and falls back to the window's default procedure when
// there are none or when they answer S_FALSE, meaning not processed. After any other code,
// failures included, the result is what the services stored, or 0 if they stored nothing.
LRESULT CTxtWinHost::PassOn(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (services_ == nullptr) return DefWindowProcW(window_, msg, wParam, lParam);
  if (services_->TxSendMessage(msg, wParam, lParam, &result) == S_FALSE) {
    result = DefWindowProcW(window_, msg, wParam, lParam);
  }
  return result;
}

// Entry for messages the control sends directly. It differs from the four-argument handler in
// three cases: erasing is reported as done without drawing, EM_SETRECT goes to the text services
// instead of SetRect, and the cursor is settled here. The rest continues there with window_.
LRESULT CTxtWinHost::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case EM_SETRECT:
      return PassOn(msg, wParam, lParam);
    case WM_SETCURSOR:
      break;
    default:
      return HandleMessage(window_, msg, wParam, lParam);
  }
  // WM_SETCURSOR: the text services choose the cursor over the window's client area.
  if (reinterpret_cast<HWND>(wParam) != window_ || services_ == nullptr) return 0;
  // The cursor position is read in screen coordinates, while the text services expect those of the
  // window's client area.
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(window_, &cursor);
  services_->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, nullptr,
                           cursor.x, cursor.y);
  return 1;
}

LRESULT CTxtWinHost::HandleMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  switch (msg) {
    case WM_SIZE:
      // The size arrives as width in the low word and height in the high word. The origin stays:
      // with left 20 and width 300, right becomes 320.
      client_.right = client_.left + LOWORD(lParam);
      client_.bottom = client_.top + HIWORD(lParam);
      flags_ = (flags_ & ~kHostIconic) | (IsIconicChain(window_) ? kHostIconic : 0);
      // The mark stays until the window is hidden; WM_SHOWWINDOW then clears it and reports one
      // client rectangle change, however many sizes came before.
      if ((flags_ & kHostIconic) == 0) flags_ |= kHostResizedHidden;
      return 0;
    case WM_SETTEXT: {
      if (services_ == nullptr ||
          FAILED(services_->TxSendMessage(WM_SETTEXT, wParam, lParam, nullptr))) {
        return 0;
      }
      const auto* text = reinterpret_cast<const wchar_t*>(lParam);
      const LONG length = text != nullptr ? static_cast<LONG>(std::wcslen(text)) : 0;
      // Text set by the program may exceed the typing limit, so the limit grows to hold it: 40000
      // characters raise 32767 to 40000. It never shrinks here, and a failed WM_SETTEXT leaves it
      // alone.
      if (maxLength_ < length) maxLength_ = length;
      return 1;
    }
    case WM_PAINT: {
      // The caller supplies the context in wParam and may pass the update rectangle in lParam; no
      // BeginPaint takes place here.
      auto* dc = reinterpret_cast<HDC>(wParam);
      if (dc == nullptr || services_ == nullptr) return 0;
      FrameBlack(dc, client_);
      const bool active = IsInPlaceActive();
      // An in-place active object draws in the rectangle it already has, so TxDraw gets null
      // bounds then; an inactive one must be given them.
      RECT bounds = client_;
      services_->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr,
                        active ? nullptr : &bounds, nullptr, reinterpret_cast<RECT*>(lParam),
                        nullptr, 0, active ? rtx::TXTVIEW_ACTIVE : rtx::TXTVIEW_INACTIVE);
      if (IsSunken()) DrawSunkenBorder(dc);
      return 0;
    }
    case WM_ERASEBKGND:
      return PassOn(msg, wParam, lParam);
    case rtx::WM_SYSCOLORCHANGE:
      // The metrics are shared, so this updates the text colour for every host. The background
      // follows the system only while no colour of its own was set through EM_SETBKGNDCOLOR.
      TxtHostMetrics().windowText = GetSysColor(COLOR_WINDOWTEXT);
      if ((flags_ & kHostOwnBackground) == 0) background_ = GetSysColor(COLOR_WINDOW);
      TxInvalidateRect(nullptr, TRUE);
      return PassOn(msg, wParam, lParam);
    case WM_SHOWWINDOW:
      if (wParam == FALSE && (flags_ & kHostResizedHidden) != 0) {
        flags_ &= ~kHostResizedHidden;
        if (services_ != nullptr) {
          services_->OnTxPropertyBitsChange(rtx::TXTBIT_CLIENTRECTCHANGE,
                                            rtx::TXTBIT_CLIENTRECTCHANGE);
        }
      }
      return 0;
    case WM_SETCURSOR:
      // The default procedure offers the message to the parent first, and a nonzero answer means
      // the cursor is already chosen. The three-argument handler handles WM_SETCURSOR itself, so
      // this call does not come back here.
      result = DefWindowProcW(window, msg, wParam, lParam);
      if (result != 0) return result;
      return HandleMessage(msg, wParam, lParam);
    case WM_SETFONT: {
      LOGFONTW font;
      auto* handle = reinterpret_cast<HFONT>(wParam);
      // GetObjectW returns the number of bytes written, so a handle that does not yield a full
      // LOGFONTW is refused before the format is built from it.
      if (handle == nullptr || GetObjectW(handle, sizeof(font), &font) != sizeof(font) ||
          !FillDefaultCharFormat(font)) {
        return 0;
      }
      if (services_ != nullptr) {
        services_->OnTxPropertyBitsChange(rtx::TXTBIT_CHARFORMATCHANGE,
                                          rtx::TXTBIT_CHARFORMATCHANGE);
      }
      return 1;
    }
    case WM_WINDOWPOSCHANGING:
      return DefWindowProcW(window, msg, wParam, lParam);
    case WM_NCCALCSIZE:
      // Returning 0 with the proposed rectangle untouched leaves no non-client area.
      RefreshSystemMetrics();
      return 0;
    case WM_NCPAINT: {
      const LRESULT result = DefWindowProcW(window, msg, wParam, lParam);
      if (IsSunken() && window_ != nullptr) {
        const HDC dc = GetDC(window_);
        DrawSunkenBorder(dc);
        ReleaseDC(window_, dc);
      }
      return result;
    }
    case WM_GETDLGCODE:
      return GetDialogCode(wParam, lParam);
    case EM_GETRECT:
      if (lParam != 0) GetRect(reinterpret_cast<RECT*>(lParam));
      return 0;
    case EM_SETRECT:
      SetRect(reinterpret_cast<const RECT*>(lParam));
      return 0;
    case EM_LIMITTEXT:
    case EM_EXLIMITTEXT: {
      // The two messages carry the limit in different parameters. Zero stands for 65536, not for
      // an empty control, and the new limit is stored before the services are told, so a query
      // made during the notification finds it.
      const LPARAM limit = msg == EM_LIMITTEXT ? static_cast<LPARAM>(wParam) : lParam;
      maxLength_ = limit == 0 ? kZeroLimit : static_cast<LONG>(limit);
      if (services_ != nullptr) {
        services_->OnTxPropertyBitsChange(rtx::TXTBIT_MAXLENGTHCHANGE, rtx::TXTBIT_MAXLENGTHCHANGE);
      }
      return 0;
    }
    case EM_SETREADONLY: {
      const bool readOnly = wParam != 0;
      if (readOnly) {
        style_ |= kEsReadOnly;
        OnReadOnly();
      } else {
        style_ &= ~kEsReadOnly;
        OnEditable();
      }
      if (services_ != nullptr) {
        // The first argument names the property that changed, the second holds its new value, so
        // turning read-only off passes 0 there.
        services_->OnTxPropertyBitsChange(rtx::TXTBIT_READONLY,
                                          readOnly ? rtx::TXTBIT_READONLY : 0);
      }
      return 1;
    }
    case WM_KEYDOWN:
      // A key the dialog handling consumes must not reach the text services as well, or Tab would
      // both move the focus and edit the text.
      if (HandleDialogKey(wParam)) return 0;
      return PassOn(msg, wParam, lParam);
    case WM_CHAR:
      if (HandleDialogChar(wParam)) return 0;
      return PassOn(msg, wParam, lParam);
    case rtx::EM_GETEVENTMASK:
      return static_cast<LRESULT>(eventMask_);
    case rtx::EM_HIDESELECTION:
      // Only a nonzero lParam makes the change lasting and updates the style. The style bit has
      // the opposite sense of the message: hiding clears kEsNoHideSel.
      if (lParam != 0) {
        if (wParam != 0) {
          style_ &= ~kEsNoHideSel;
        } else {
          style_ |= kEsNoHideSel;
        }
        if (services_ != nullptr) {
          services_->OnTxPropertyBitsChange(rtx::TXTBIT_HIDESELECTION,
                                            wParam != 0 ? rtx::TXTBIT_HIDESELECTION : 0);
        }
      }
      return PassOn(msg, wParam, lParam);
    case EM_SETBKGNDCOLOR: {
      // The answer is the previous colour, so it is saved before background_ changes. A nonzero
      // wParam returns to the system colour and ignores lParam.
      result = static_cast<LRESULT>(background_);
      const COLORREF old = background_;
      flags_ = (flags_ & ~kHostOwnBackground) | (wParam == 0 ? kHostOwnBackground : 0);
      background_ = wParam != 0 ? GetSysColor(COLOR_WINDOW) : static_cast<COLORREF>(lParam);
      // Sent straight to the services rather than through HandleMessage, so they take up the new
      // colour without the shared metrics being touched.
      if (services_ != nullptr) services_->TxSendMessage(rtx::WM_SYSCOLORCHANGE, 0, 0, nullptr);
      if (background_ != old) TxInvalidateRect(nullptr, TRUE);
      return result;
    }
    case rtx::EM_SETCHARFORMAT: {
      const auto* format = reinterpret_cast<const CHARFORMATW*>(lParam);
      // A null pointer or a structure of any other size is answered with 0 and goes no further.
      if (format == nullptr || format->cbSize != sizeof(CHARFORMATW)) return 0;
      if ((wParam & rtx::SCF_SELECTION) != 0) return PassOn(msg, wParam, lParam);
      if (services_ != nullptr) {
        services_->OnTxPropertyBitsChange(rtx::TXTBIT_CHARFORMATCHANGE,
                                          rtx::TXTBIT_CHARFORMATCHANGE);
      }
      return 0;
    }
    case rtx::EM_SETEVENTMASK:
      // A copy is kept so that EM_GETEVENTMASK can be answered without the text services.
      eventMask_ = static_cast<DWORD>(lParam);
      return PassOn(msg, wParam, lParam);
    case rtx::EM_SETPARAFORMAT: {
      const auto* format = reinterpret_cast<const PARAFORMAT*>(lParam);
      if (format == nullptr || format->cbSize != sizeof(PARAFORMAT)) return 0;
      return PassOn(msg, wParam, lParam);
    }
    case EM_SETOPTIONS:
      return SetOptions(wParam, lParam);
    case EM_GETOPTIONS:
      return GetOptions();
    default:
      return PassOn(msg, wParam, lParam);
  }
}

LRESULT CTxtWinHost::GetOptions() const {
  LRESULT options = static_cast<LRESULT>(style_ & kOptionBits);
  if ((flags_ & kHostAutoWordSel) != 0) options |= ECO_AUTOWORDSELECTION;
  return options;
}

LRESULT CTxtWinHost::SetOptions(WPARAM operation, LPARAM options) {
  const bool autoWord = (options & ECO_AUTOWORDSELECTION) != 0;
  DWORD wanted = static_cast<DWORD>(options);
  // A single-line control has no selection bar, so the request is dropped before the operation is
  // applied.
  if ((style_ & kEsMultiline) == 0) wanted &= ~ECO_SELECTIONBAR;
  const DWORD bits = wanted & kOptionBits;
  DWORD style = style_;
  bool flag = (flags_ & kHostAutoWordSel) != 0;
  switch (operation) {
    case ECOOP_SET:
      // Bits outside kOptionBits survive each operation. With style 0x104 and requested bits
      // 0x800, SET gives 0x804, OR and XOR give 0x904, and AND gives 0x4.
      style = (style_ & ~kOptionBits) | bits;
      flag = autoWord;
      break;
    case ECOOP_OR:
      style = style_ | bits;
      if (autoWord) flag = true;
      break;
    case ECOOP_AND:
      style = style_ & (bits | ~kOptionBits);
      if (flag && !autoWord) flag = false;
      break;
    case ECOOP_XOR:
      style = style_ ^ bits;
      flag = flag != autoWord;
      break;
    default:
      break;
  }
  flags_ = (flags_ & ~kHostAutoWordSel) | (flag ? kHostAutoWordSel : 0);
  DWORD change = flag != autoWord ? rtx::TXTBIT_AUTOWORDSEL : 0;
  if (style != style_) {
    const DWORD diff = style_ ^ style;
    // Stored before the hooks and TxGetPropertyBits run, since the values reported to the services
    // are read back from the host's state.
    style_ = style;
    if ((diff & kEsNoHideSel) != 0) change |= rtx::TXTBIT_HIDESELECTION;
    if ((diff & kEsReadOnly) != 0) {
      change |= rtx::TXTBIT_READONLY;
      if ((style_ & kEsReadOnly) != 0) {
        OnReadOnly();
      } else {
        OnEditable();
      }
    }
    if ((diff & kEsVertical) != 0) change |= rtx::TXTBIT_VERTICAL;
    if ((diff & kEsSelectionBar) != 0) {
      selBarWidth_ = kSelectionBarWidth;
      change |= rtx::TXTBIT_SELBARCHANGE;
    }
  }
  if (change != 0 && services_ != nullptr) {
    DWORD reported = 0;
    TxGetPropertyBits(change, &reported);
    services_->OnTxPropertyBitsChange(change, reported);
  }
  return GetOptions();
}

void CTxtWinHost::SetRect(const RECT* rect) {
  if (rect == nullptr) {
    ResetViewInset();
  } else {
    const StTxtHostMetrics& m = TxtHostMetrics();
    RECT text = client_;
    // A border keeps the text off the frame: with characters 8 wide and 16 high, left and right
    // move in by 4, top by 4 and bottom by 3.
    if ((flags_ & kHostBorder) != 0) {
      text.top += m.charHeight / 4;
      text.bottom -= m.charHeight / 4 - 1;
      text.left += m.charWidth / 2;
      text.right -= m.charWidth / 2;
    }
    // However small the control, the text area keeps room for one average character.
    text.right = std::max(text.right, text.left + m.charWidth);
    text.bottom = std::max(text.bottom, text.top + m.charHeight);
    RECT inset{std::max(text.left, rect->left), std::max(text.top, rect->top),
               std::min(text.right, rect->right), std::min(text.bottom, rect->bottom)};
    // A requested rectangle that misses the text area leaves an empty intersection; the whole text
    // area is used instead.
    if (inset.left >= inset.right || inset.top >= inset.bottom) inset = text;
    viewInset_.left = HimetricFromPixels(inset.left - rect->left, m.xPerInch);
    viewInset_.top = HimetricFromPixels(inset.top - rect->top, m.yPerInch);
    viewInset_.right = HimetricFromPixels(rect->right - inset.right, m.xPerInch);
    viewInset_.bottom = HimetricFromPixels(rect->bottom - inset.bottom, m.yPerInch);
  }
  if (services_ != nullptr) {
    services_->OnTxPropertyBitsChange(rtx::TXTBIT_VIEWINSETCHANGE, rtx::TXTBIT_VIEWINSETCHANGE);
  }
}

void CTxtWinHost::GetRect(RECT* rect) const {
  const StTxtHostMetrics& m = TxtHostMetrics();
  // The insets are HIMETRIC distances measured inwards, so they are added at left and top and
  // subtracted at right and bottom: 265 at 96 per inch is 10 pixels.
  rect->left = client_.left + PixelsFromHimetric(viewInset_.left, m.xPerInch);
  rect->top = client_.top + PixelsFromHimetric(viewInset_.top, m.yPerInch);
  rect->right = client_.right - PixelsFromHimetric(viewInset_.right, m.xPerInch);
  rect->bottom = client_.bottom - PixelsFromHimetric(viewInset_.bottom, m.yPerInch);
}

bool CTxtWinHost::HandleDialogChar(WPARAM ch) {
  // Consumes the characters that follow keys HandleDialogKey has taken, so that no tab or line
  // break enters the text. With Ctrl held they pass through, and with kEsWantReturn set Enter does
  // too.
  if ((flags_ & kHostInDialog) == 0 || KeyDown(static_cast<int>(VK_CONTROL))) return false;
  if (ch == '\t') return true;
  return (ch == '\n' || ch == '\r') && (style_ & kEsWantReturn) == 0;
}

bool CTxtWinHost::HandleDialogKey(WPARAM key) {
  if ((flags_ & kHostInDialog) == 0) return false;
  if (key == VK_TAB) {
    // With lParam 0, a wParam of 1 moves the focus to the previous control and 0 to the next.
    SendMessageW(window_, WM_NEXTDLGCTL, KeyDown(static_cast<int>(VK_SHIFT)) ? 1 : 0, 0);
    return true;
  }
  if (key == VK_RETURN && !KeyDown(static_cast<int>(VK_CONTROL)) && (style_ & kEsWantReturn) == 0) {
    const LRESULT answer = SendMessageW(window_, DM_GETDEFID, 0, 0);
    // The low word holds the default button's identifier; 0 means there is none, and Enter is then
    // consumed without effect.
    const int id = LOWORD(answer);
    HWND button = id != 0 ? GetDlgItem(window_, id) : nullptr;
    if (button != nullptr) {
      // A nonzero lParam makes wParam the handle of the control to focus. The button gets the
      // Enter key only if the focus has really left this window.
      SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(button), 1);
      if (GetFocus() != window_) PostMessageW(button, WM_KEYDOWN, VK_RETURN, 0);
    }
    return true;
  }
  if (key == VK_ESCAPE) {
    // Posted rather than sent, so the window closes after this handler has returned and not
    // underneath it.
    PostMessageW(window_, WM_CLOSE, 0, 0);
    return true;
  }
  return false;
}

LRESULT CTxtWinHost::GetDialogCode(WPARAM key, LPARAM message) {
  LRESULT code = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
  if ((style_ & kEsMultiline) != 0) code |= DLGC_WANTALLKEYS;
  // DLGC_HASSETSEL lets the dialog manager select the whole text when the control gains focus by
  // keyboard; a control that saves its selection must not claim it.
  if ((style_ & kEsSaveSel) == 0) code |= DLGC_HASSETSEL;
  if (message != 0) {
    // A nonzero lParam carries the message being examined, which shows that a dialog manager is
    // asking. This switches on the Tab, Enter and Escape handling above.
    flags_ |= kHostInDialog;
    if (key == 8) code |= DLGC_WANTALLKEYS;
  }
  return code;
}
