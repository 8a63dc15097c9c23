/*
 * Implements the host that window-less text services call for their DC, scroll bars, caret,
 * timers, formats and geometry, answering from its own fields or forwarding to the window and the
 * owning rich edit. Initialize sets the default formats, turns window styles into host flags,
 * measures the system font, and only then creates the services and activates them in place. The
 * font and resolution metrics and the timer table are shared by the hosts of the process. The
 * engine takes view insets and extents in HIMETRIC, so pixel sizes are converted on the way.
 */
#include "uilib/richedit/txt_win_host.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "platform/gfx/draw_text_flags.h"
#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/gdi_text.h"
#include "platform/gfx/system_font.h"
#include "platform/gfx/window_dc.h"
#include "platform/win/input_constants.h"
#include "platform/win/sys_colors.h"
#include "platform/win/timers.h"
#include "platform/win/window_input.h"
#include "uilib/windows/ancestor.h"
#include "uilib/richedit/rich_edit.h"

using namespace rtx;

namespace {

// One HIMETRIC unit is a hundredth of a millimetre, and an inch is 25.4 mm.
constexpr int kHimetricPerInch = 2540;
constexpr DWORD EN_REQUESTRESIZE = 0x0701;
constexpr DWORD EN_OLEOPFAILED = 0x0709;
constexpr DWORD kAllScrollBits =
    kWsVScroll | kWsHScroll | kEsAutoVScroll | kEsAutoHScroll | kEsDisableNoScroll;
// The starting set of effects; FillDefaultCharFormat clears the font effects the system font
// lacks.
constexpr DWORD kDefaultEffects =
    CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR | CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT;
constexpr DWORD kDefaultCharMask = 0xFC00003F;
constexpr DWORD kDefaultParaMask = 0x8001003F;

// The text services' running timers: our window-less timer id -> (host, the services' id).
std::map<UINT_PTR, std::pair<CTxtWinHost*, UINT>>& EngineTimers() {
  // One table serves the hosts together, because a timer callback receives only the timer's id and
  // must find its host from that.
  static std::map<UINT_PTR, std::pair<CTxtWinHost*, UINT>> timers;
  return timers;
}

int PixelsToHimetricX(int pixels) { return HimetricFromPixels(pixels, TxtHostMetrics().xPerInch); }
int PixelsToHimetricY(int pixels) { return HimetricFromPixels(pixels, TxtHostMetrics().yPerInch); }

// The system font's average character width and line height on a DC.
bool MeasureSystemFont(HDC dc, const LOGFONTW& logFont, int* width, int* height) {
  HFONT font = CreateFontIndirectW(&logFont);
  if (font == nullptr) return false;
  HFONT previous = static_cast<HFONT>(SelectObject(dc, font));
  static constexpr wchar_t kSample[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  RECT box{0, 0, 0, 0};
  DrawTextW(dc, kSample, -1, &box, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  // The font must be out of the DC before it is deleted.
  RestoreDCFont(dc, previous);
  DeleteObject(font);
  // Adding half the count rounds the average to the nearest pixel: 52 letters 350 pixels wide give
  // 376 / 52 = 7, where plain division would give 6.
  const int count = static_cast<int>(std::wcslen(kSample));
  *width = (box.right - box.left + count / 2) / count;
  *height = box.bottom - box.top;
  return *height > 0;
}

}  // namespace

// value * numerator / denominator rounded half away from zero, as the platform's MulDiv.
static int MulDiv(int value, int numerator, int denominator) {
  if (denominator == 0) return -1;
  // The product is formed in 64 bits, so multiplying two ints cannot overflow.
  long long product = static_cast<long long>(value) * numerator;
  long long divisor = denominator;
  // Moving the sign to the product keeps the divisor positive, so the rounding works on
  // magnitudes: -5 * 1 / 2 becomes -((5 + 1) / 2) = -3.
  if (divisor < 0) {
    product = -product;
    divisor = -divisor;
  }
  const long long rounded =
      product >= 0 ? (product + divisor / 2) / divisor : -((-product + divisor / 2) / divisor);
  return static_cast<int>(rounded);
}

int HimetricFromPixels(int pixels, int perInch) {
  // At 96 pixels per inch, 10 pixels are 25400 / 96, rounded to 265.
  return MulDiv(pixels, kHimetricPerInch, perInch);
}

int PixelsFromHimetric(int himetric, int perInch) {
  // The way back: 265 HIMETRIC at 96 per inch is 25440 / 2540, rounded to 10 pixels.
  return MulDiv(himetric, perInch, kHimetricPerInch);
}

StTxtHostMetrics& TxtHostMetrics() {
  // A single instance for the process: a later host's Initialize overwrites the character size and
  // resolution that earlier hosts read too.
  static StTxtHostMetrics metrics;
  return metrics;
}

void RefreshSystemMetrics() {
  // Leaves the character size and the pixels per inch alone; Initialize measures those on the
  // window's DC.
  StTxtHostMetrics& m = TxtHostMetrics();
  m.windowText = GetSysColor(::COLOR_WINDOWTEXT);
  m.borderWidth = GetSystemMetrics(SM_CXBORDER);
  m.borderHeight = GetSystemMetrics(SM_CYBORDER);
  m.vScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
  m.hScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
}

HRESULT RichEditLibrary::CreateServices(IUnknown* outer, ITextHost* host, IUnknown** out) {
  return CreateTextServices(outer, host, out);
}

HRESULT RichEditLibrary::QueryServices(IUnknown* unknown, ITextServices** out) {
  if (unknown == nullptr || out == nullptr) return E_INVALIDARG;
  return unknown->QueryInterface(IID_ITextServices, reinterpret_cast<void**>(out));
}

CTxtWinHost::CTxtWinHost() = default;

CTxtWinHost::~CTxtWinHost() {
  OnReadOnly();
  // Timers go before the services, and their table entries with them, so a late tick cannot find a
  // host that is gone.
  for (const auto& [id, timer] : timers_) {
    KillTimer(nullptr, timer);
    EngineTimers().erase(timer);
  }
  if (services_ != nullptr) {
    // Deactivation comes before the release, while the host can still answer calls the services
    // make during it.
    services_->OnTxInPlaceDeactivate();
    services_->Release();
  }
}

HRESULT CTxtWinHost::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  // IUnknown and ITextHost get the same pointer, which keeps the object's COM identity stable
  // across queries.
  if (iid == IID_ITextEditControl) {
    *out = static_cast<ITextEditControl*>(this);
  } else if (iid == IID_IUnknown || iid == IID_ITextHost) {
    *out = static_cast<ITextHost*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

std::uint32_t CTxtWinHost::AddRef() { return static_cast<std::uint32_t>(++refs_); }

std::uint32_t CTxtWinHost::Release() {
  const int32_t left = --refs_;
  if (left == 0) delete this;
  return static_cast<std::uint32_t>(left);
}

HDC CTxtWinHost::TxGetDC() { return GetDC(window_); }

int CTxtWinHost::TxReleaseDC(HDC dc) { return ReleaseDC(window_, dc); }

BOOL CTxtWinHost::TxShowScrollBar(int bar, BOOL show) {
  // The scroll bars belong to the owner. Without an owner this call and the next three do nothing
  // but still report success.
  if (owner_ != nullptr) owner_->ShowScrollBar(bar, show != FALSE);
  return TRUE;
}

BOOL CTxtWinHost::TxEnableScrollBar(int bar, int arrows) {
  if (owner_ != nullptr) owner_->EnableScrollBar(bar, arrows);
  return TRUE;
}

BOOL CTxtWinHost::TxSetScrollRange(int bar, LONG min, LONG max, BOOL) {
  if (owner_ != nullptr) owner_->SetScrollRange(bar, min, max);
  return TRUE;
}

BOOL CTxtWinHost::TxSetScrollPos(int bar, int pos, BOOL) {
  if (owner_ != nullptr) owner_->SetScrollPos(bar, pos);
  return TRUE;
}

void CTxtWinHost::TxInvalidateRect(const RECT* rect, BOOL erase) {
  // A null rectangle means the whole client area; an area of zero width or height asks for no
  // repaint.
  const RECT area = rect != nullptr ? *rect : client_;
  if (area.left == area.right || area.top == area.bottom) return;
  if (owner_ != nullptr) {
    // With an owner the repaint goes through its control; the window is invalidated directly only
    // when there is none.
    owner_->GetControl()->InvalidateRect(CxRect(area, true));
  } else {
    InvalidateRect(window_, &area, erase);
  }
}

void CTxtWinHost::TxViewChange(BOOL) {}

// The control draws its own caret; there is no system caret to keep.
BOOL CTxtWinHost::TxCreateCaret(HBITMAP_CARET bitmap, int width, int height) {
  if (owner_ != nullptr) owner_->CreateCaret(bitmap, width, height);
  return TRUE;
}

BOOL CTxtWinHost::TxShowCaret(BOOL show) {
  if (owner_ != nullptr) owner_->ShowCaret(show != FALSE);
  return FALSE;
}

BOOL CTxtWinHost::TxSetCaretPos(int x, int y) {
  if (owner_ != nullptr) owner_->SetCaretPos(x, y);
  return TRUE;
}

// The text services' timers are window-less timers of our own, so they never replace a timer
// of the owner window and their ticks come back here rather than to the window.
BOOL CTxtWinHost::TxSetTimer(UINT id, UINT timeout) {
  const auto known = timers_.find(id);
  // Passing the id of a known timer restarts that timer with the new timeout instead of adding a
  // second one; 0 asks for a new timer.
  const UINT_PTR timer =
      SetTimer(nullptr, known != timers_.end() ? known->second : 0, timeout, &OnEngineTimer);
  if (timer == 0) return FALSE;
  // Both tables are kept in step: TxKillTimer looks up by the engine's id, a tick by the
  // platform's timer id.
  timers_[id] = timer;
  EngineTimers()[timer] = {this, id};
  flags_ |= kHostTimerRunning;
  return TRUE;
}

void CTxtWinHost::TxKillTimer(UINT id) {
  const auto known = timers_.find(id);
  if (known != timers_.end()) {
    KillTimer(nullptr, known->second);
    EngineTimers().erase(known->second);
    timers_.erase(known);
  }
  // The flag drops only when the last timer is gone; killing an unknown id changes no timer.
  if (timers_.empty()) flags_ &= ~kHostTimerRunning;
}

void CTxtWinHost::OnEngineTimer(HWND, UINT, UINT_PTR id, DWORD) {
  const auto found = EngineTimers().find(id);
  // A tick that was already queued when its timer was killed finds no entry and is dropped.
  if (found == EngineTimers().end()) return;
  CTxtWinHost* host = found->second.first;
  if (host->services_ == nullptr) return;
  LRESULT result = 0;
  // The reference keeps the host alive through the call, whose handling may release the last other
  // one. The table entry is not touched after the call, since a TxKillTimer from inside it would
  // erase that entry.
  host->AddRef();
  host->services_->TxSendMessage(WM_TIMER, found->second.second, 0, &result);
  host->Release();
}

void CTxtWinHost::TxSetCapture(BOOL capture) {
  if (capture) {
    SetCapture(window_);
  } else {
    ReleaseCapture();
  }
}

void CTxtWinHost::TxSetFocus() { ::SetFocus(window_); }

void CTxtWinHost::TxSetCursor(HCURSOR cursor, BOOL) {
  SetCursor(reinterpret_cast<::HCURSOR>(cursor));
}

BOOL CTxtWinHost::TxScreenToClient(POINT* point) { return ScreenToClient(window_, point); }

BOOL CTxtWinHost::TxClientToScreen(POINT* point) { return ClientToScreen(window_, point); }

HRESULT CTxtWinHost::TxActivate(LONG*) { return S_OK; }

HRESULT CTxtWinHost::TxDeactivate(LONG) { return S_OK; }

HRESULT CTxtWinHost::TxGetClientRect(RECT* rect) {
  *rect = client_;
  return S_OK;
}

HRESULT CTxtWinHost::TxGetViewInset(RECT* inset) {
  *inset = viewInset_;
  return S_OK;
}

// The engine receives a pointer to the host's own field, not a copy, so it is good only while the
// host lives. TxGetParaFormat works the same way.
HRESULT CTxtWinHost::TxGetCharFormat(const CHARFORMATW** format) {
  *format = &charFormat_;
  return S_OK;
}

HRESULT CTxtWinHost::TxGetParaFormat(const PARAFORMAT** format) {
  *format = &paraFormat_;
  return S_OK;
}

COLORREF CTxtWinHost::TxGetSysColor(int index) {
  // Only the window background can be replaced by a colour of the control's own; other indexes go
  // to the system.
  if (index == ::COLOR_WINDOW && (flags_ & kHostOwnBackground) != 0) return background_;
  return GetSysColor(index);
}

HRESULT CTxtWinHost::TxGetBackStyle(TXTBACKSTYLE* style) {
  *style = (flags_ & kHostTransparent) != 0 ? TXTBACK_TRANSPARENT : TXTBACK_OPAQUE;
  return S_OK;
}

HRESULT CTxtWinHost::TxGetMaxLength(DWORD* length) {
  *length = static_cast<DWORD>(maxLength_);
  return S_OK;
}

// The automatic-scroll and disable-no-scroll styles are passed along with the two scroll bar bits.
HRESULT CTxtWinHost::TxGetScrollBars(DWORD* scroll_bars) {
  *scroll_bars = style_ & kAllScrollBits;
  return S_OK;
}

HRESULT CTxtWinHost::TxGetPasswordChar(wchar_t* ch) {
  *ch = passwordChar_;
  return S_OK;
}

HRESULT CTxtWinHost::TxGetAcceleratorPos(LONG* pos) {
  *pos = acceleratorPos_;
  return S_OK;
}

HRESULT CTxtWinHost::TxGetExtent(SIZEL* extent) {
  *extent = extent_;
  return S_OK;
}

HRESULT CTxtWinHost::OnTxCharFormatChange(const CHARFORMATW*) { return S_OK; }

HRESULT CTxtWinHost::OnTxParaFormatChange(const PARAFORMAT* format) {
  // Only the PARAFORMAT part of the stored format is overwritten. A null format is accepted and
  // changes nothing.
  if (format != nullptr)
    std::memcpy(static_cast<PARAFORMAT*>(&paraFormat_), format, sizeof(PARAFORMAT));
  return S_OK;
}

HRESULT CTxtWinHost::TxGetPropertyBits(DWORD mask, DWORD* bits) {
  // The full set of bits is built from flags and styles, then cut down to those asked for: a mask
  // of TXTBIT_READONLY yields that bit or zero.
  DWORD value = 0;
  if ((flags_ & kHostRichText) != 0) value |= TXTBIT_RICHTEXT;
  if ((style_ & kEsMultiline) != 0) value |= TXTBIT_MULTILINE;
  if ((style_ & kEsReadOnly) != 0) value |= TXTBIT_READONLY;
  if ((style_ & kEsPassword) != 0) value |= TXTBIT_USEPASSWORD;
  // The test is reversed because the style says the selection must not be hidden, while the
  // engine's bit says it is.
  if ((style_ & kEsNoHideSel) == 0) value |= TXTBIT_HIDESELECTION;
  if ((flags_ & kHostAutoWordSel) != 0) value |= TXTBIT_AUTOWORDSEL;
  if ((flags_ & kHostVertical) != 0) value |= TXTBIT_VERTICAL;
  if ((flags_ & kHostWordWrap) != 0) value |= TXTBIT_WORDWRAP;
  *bits = value & mask;
  return S_OK;
}

HRESULT CTxtWinHost::TxNotify(DWORD code, void* data) {
  if (code == EN_REQUESTRESIZE) {
    // Mirrors the layout of the notification's data, a header followed by the wanted rectangle.
    struct RequestResize {
      NMHDR nmhdr;
      RECT rc;
    };
    if (data != nullptr) {
      const RECT& wanted = static_cast<const RequestResize*>(data)->rc;
      // The wanted right and bottom serve as width and height from the current corner: a client
      // area at (10, 20) with 200 and 50 wanted ends at (210, 70). The request is used up here and
      // reaches neither notification target.
      RECT rect = client_;
      rect.right = rect.left + wanted.right;
      rect.bottom = rect.top + wanted.bottom;
      MoveClientRect(rect, true);
    }
    return S_OK;
  }
  // The plain callback still runs once the owner is gone; only the delegate is held back then.
  if (plainNotify_ != nullptr) plainNotify_(code);
  if (notify_ != nullptr && !ownerGone_) {
    notify_->Invoke(CxMsg{code, reinterpret_cast<WPARAM>(data), 0});
  }
  return code == EN_OLEOPFAILED ? S_FALSE : S_OK;
}

// Input methods are the window's (one per window); the text services never take a context.
void* CTxtWinHost::TxImmGetContext() { return nullptr; }

void CTxtWinHost::TxImmReleaseContext(void*) {}

HRESULT CTxtWinHost::TxGetSelectionBarWidth(LONG* width) {
  *width = selBarWidth_;
  return S_OK;
}

bool CTxtWinHost::FillDefaultCharFormat(const LOGFONTW& font) {
  charFormat_.cbSize = sizeof(CHARFORMAT2W);
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  if (dpi <= 0) return false;
  // Character heights are in twips, 1440 to the inch, so 12 pixels at 96 per inch become 180.
  charFormat_.yHeight = font.lfHeight * 1440 / dpi;
  charFormat_.yOffset = 0;
  charFormat_.crTextColor = TxtHostMetrics().windowText;
  DWORD effects = kDefaultEffects;
  // The effects start out set and are cleared one by one; a weight of 700 or more stays bold.
  if (font.lfWeight < 700) effects &= ~CFE_BOLD;
  if (font.lfItalic == 0) effects &= ~CFE_ITALIC;
  if (font.lfUnderline == 0) effects &= ~CFE_UNDERLINE;
  if (font.lfStrikeOut == 0) effects &= ~CFE_STRIKEOUT;
  charFormat_.dwEffects = effects;
  charFormat_.dwMask = kDefaultCharMask;
  charFormat_.bCharSet = font.lfCharSet;
  charFormat_.bPitchAndFamily = font.lfPitchAndFamily;
  // The whole name is zeroed first and at most LF_FACESIZE - 1 characters are copied, so it always
  // ends in a zero.
  std::wmemset(charFormat_.szFaceName, 0, LF_FACESIZE);
  for (int i = 0; i < LF_FACESIZE - 1 && font.lfFaceName[i] != 0; ++i) {
    charFormat_.szFaceName[i] = font.lfFaceName[i];
  }
  return true;
}

bool CTxtWinHost::FillDefaultParaFormat() {
  static_cast<PARAFORMAT&>(paraFormat_) = PARAFORMAT{};
  paraFormat_.cbSize = sizeof(PARAFORMAT);
  paraFormat_.dwMask = kDefaultParaMask;
  paraFormat_.wAlignment = PFA_LEFT;
  paraFormat_.cTabCount = 1;
  // One tab stop at 720 twips, half an inch.
  paraFormat_.rgxTabs[0] = 720;
  return true;
}

// Without a border there is no inset. With one it follows the shared metrics, which must be
// measured first: a character 7 wide and 16 high at 96 per inch gives 4 pixels or 106 HIMETRIC on
// top, and 3 pixels or 79 on the other sides.
void CTxtWinHost::ResetViewInset() {
  if ((flags_ & kHostBorder) == 0) {
    viewInset_ = RECT{0, 0, 0, 0};
    return;
  }
  const StTxtHostMetrics& m = TxtHostMetrics();
  viewInset_.top = PixelsToHimetricY(m.charHeight / 4);
  viewInset_.bottom = PixelsToHimetricY(m.charHeight / 4 - 1);
  viewInset_.left = PixelsToHimetricX(m.charWidth / 2);
  viewInset_.right = PixelsToHimetricX(m.charWidth / 2);
}

BOOL CTxtWinHost::Initialize(HWND window, const CREATESTRUCTW* create,
                             std::unique_ptr<TxNotifyDelegate> notify) {
  // The count is set to one for the creator, so a reference taken before this call would be lost.
  refs_ = 1;
  notify_ = std::move(notify);
  window_ = window;
  LOGFONTW systemFont;
  GetIconTitleLogFont(&systemFont);
  if (!FillDefaultCharFormat(systemFont) || !FillDefaultParaFormat()) return FALSE;
  style_ = kEsMultiline;
  flags_ |= kHostHidden | kHostRichText;
  if (create != nullptr) {
    exStyle_ = create->dwExStyle;
    style_ = static_cast<DWORD>(create->style);
    flags_ = (flags_ & ~kHostBorder) | ((style_ & kWsBorder) != 0 ? kHostBorder : 0);
    // Rich text needs the read-only style and is lost again when border and centring are both set:
    // read-only alone is rich, read-only with both is plain, and an editable control is plain.
    const bool rich =
        (style_ & kEsReadOnly) != 0 && !((style_ & kWsBorder) != 0 && (style_ & kEsCenter) != 0);
    flags_ = (flags_ & ~kHostRichText) | (rich ? kHostRichText : 0);
    // A sunken edge counts as a border too, so ResetViewInset gives it an inset.
    if ((style_ & kEsSunken) != 0) flags_ |= kHostBorder;
    if ((style_ & (kWsHScroll | kEsAutoHScroll)) == 0) flags_ |= kHostWordWrap;
  }
  if ((style_ & kEsCenter) != 0) {
    paraFormat_.wAlignment = PFA_CENTER;
  } else if ((style_ & kEsRight) != 0) {
    paraFormat_.wAlignment = PFA_RIGHT;
  }
  HDC dc = GetDC(window_);
  if (dc == nullptr) return FALSE;
  int charWidth = 0;
  int charHeight = 0;
  const bool measured = MeasureSystemFont(dc, systemFont, &charWidth, &charHeight);
  StTxtHostMetrics& metrics = TxtHostMetrics();
  // The shared metrics are written only after a successful measurement, so a failed one leaves the
  // values other hosts use unchanged.
  if (measured) {
    metrics.charWidth = charWidth;
    metrics.charHeight = charHeight;
    metrics.xPerInch = GetDeviceCaps(dc, LOGPIXELSX);
    metrics.yPerInch = GetDeviceCaps(dc, LOGPIXELSY);
  }
  ReleaseDC(window_, dc);
  if (!measured || metrics.xPerInch <= 0 || metrics.yPerInch <= 0) return FALSE;
  // Needs the border flag and the metrics settled above.
  ResetViewInset();
  // Flags, formats and insets are in place before the services are created, because the engine may
  // ask the host for them while it is being made.
  flags_ |= kHostInPlaceActive;
  IUnknown* unknown = nullptr;
  if (FAILED(RichEditLibrary::CreateServices(nullptr, this, &unknown)) || unknown == nullptr) {
    return FALSE;
  }
  const HRESULT queried = RichEditLibrary::QueryServices(unknown, &services_);
  // services_ now holds a reference of its own, so the one from creation is dropped, also when the
  // query failed.
  unknown->Release();
  if (FAILED(queried) || services_ == nullptr) return FALSE;
  if (create == nullptr) return FALSE;
  if (create->lpszName != nullptr && create->lpszName[0] != 0 &&
      FAILED(services_->TxSetText(create->lpszName))) {
    return FALSE;
  }
  // The creation data gives a position and a size, which become edges here: x 10 with cx 200 gives
  // right 210.
  client_ = RECT{create->x, create->y, create->x + create->cx, create->y + create->cy};
  extent_.cx = PixelsToHimetricX(create->cx);
  extent_.cy = PixelsToHimetricY(create->cy);
  if (FAILED(services_->OnTxInPlaceActivate(&client_))) return FALSE;
  if ((style_ & kEsReadOnly) == 0) OnEditable();
  return TRUE;
}

void CTxtWinHost::ModifyStyle(DWORD remove, DWORD add) {
  // Removal comes first, so a bit named in both arguments ends up set. A call that leaves the
  // style as it was returns without telling the engine.
  const DWORD style = (style_ & ~remove) | add;
  if (style == style_) return;
  style_ = style;
  // Word wrap is derived anew from the style: it is on only while neither horizontal scrolling
  // style is set.
  flags_ = (flags_ & ~kHostWordWrap) |
           ((style_ & (kWsHScroll | kEsAutoHScroll)) == 0 ? kHostWordWrap : 0);
  DWORD change = TXTBIT_EXTENTCHANGE | TXTBIT_VIEWINSETCHANGE;
  if ((style_ & kEsMultiline) != 0) change |= TXTBIT_MULTILINE;
  if ((style_ & kEsReadOnly) != 0) change |= TXTBIT_READONLY;
  if ((style_ & kEsCenter) != 0) {
    paraFormat_.wAlignment = PFA_CENTER;
    change |= TXTBIT_PARAFORMATCHANGE;
  } else if ((style_ & kEsRight) != 0) {
    paraFormat_.wAlignment = PFA_RIGHT;
    change |= TXTBIT_PARAFORMATCHANGE;
  }
  if (services_ != nullptr) services_->OnTxPropertyBitsChange(change, change);
}

void CTxtWinHost::MoveClientRect(const RECT& rect, bool updateExtent) {
  // The extent follows the client area only while its height still matches the old one, so a
  // height that differs is left alone: a client 100 pixels high at 96 per inch matches 2646. The
  // comparison needs the old client_, which is why that is replaced last.
  if (updateExtent && extent_.cy == PixelsToHimetricY(client_.bottom - client_.top)) {
    extent_.cx = PixelsToHimetricX(rect.right - rect.left);
    extent_.cy = PixelsToHimetricY(rect.bottom - rect.top);
  }
  client_ = rect;
}

HRESULT CTxtWinHost::SetBackTransparent(bool transparent) {
  // The flag changes before the notification, since the engine learns the new style by calling
  // TxGetBackStyle.
  flags_ = (flags_ & ~kHostTransparent) | (transparent ? kHostTransparent : 0);
  if (services_ == nullptr) return S_OK;
  return services_->OnTxPropertyBitsChange(TXTBIT_BACKSTYLECHANGE, 0);
}

HRESULT CTxtWinHost::ActivateInPlace(const RECT& rect) {
  // Set ahead of the call so that it already holds for anything the engine asks during activation,
  // and taken back when activation fails or there are no services.
  flags_ |= kHostInPlaceActive;
  const HRESULT result = services_ != nullptr ? services_->OnTxInPlaceActivate(&rect) : E_FAIL;
  if (FAILED(result)) flags_ &= ~kHostInPlaceActive;
  return result;
}
