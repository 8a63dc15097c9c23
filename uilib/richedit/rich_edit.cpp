/*
 * Implements a rich edit control on top of a windowless text host: most operations become messages
 * sent to the text services, and notifications return through OnHostNotify. Create builds the host
 * and then sets up events, link detection, language options and the OLE callback. host_ is null
 * before that, after a failed start and after ReleaseHost, so methods that use it test it first.
 * The character filter is kept here, outside the text services.
 */
#include "uilib/richedit/rich_edit.h"

#include <algorithm>
#include <vector>

#include "platform/com/clipboard_formats.h"
#include "platform/com/com_types.h"
#include "uilib/base/control_timer.h"
#include "uilib/base/debug_output.h"
#include "uilib/base/text_convert.h"
#include "uilib/windows/core_ui.h"
#include "uilib/windows/touch_keyboard.h"
#include "uilib/richedit/font_convert.h"
#include "uilib/richedit/ole_init_guard.h"
#include "uilib/richedit/txt_win_host.h"

namespace {

constexpr DWORD kAddedEvents =
    rtx::ENM_CHANGE | rtx::ENM_SCROLL | rtx::ENM_SELCHANGE | rtx::ENM_LINK;
// IMF_AUTOKEYBOARD, IMF_AUTOFONT, IMF_AUTOFONTSIZEADJUST and IMF_DUALFONT.
constexpr LPARAM kClearedLangOptions = 0x93;
constexpr uint32_t kDigitsLowKey = 0;
constexpr uint32_t kDigitsHighKey = 1;

using NotifyMethod = CMemberMethod<void, CxRichEdit, void (CxRichEdit::*)(CxMsg), CxMsg>;

}  // namespace

CxRichEdit::CxRichEdit() = default;

CxRichEdit::~CxRichEdit() {
  ReleaseHost();
  RemoveControlTimer(this);
  richEx_.reset();
}

std::string CxRichEdit::GetClassName() { return "RichEdit"; }

rtx::ITextServices* CxRichEdit::GetTextServices() const {
  return host_ != nullptr ? host_->GetTextServices() : nullptr;
}

bool CxRichEdit::IsLayered() {
  CxWndCore* core = GetWndCore();
  return core != nullptr && core->IsLayered();
}

int CxRichEdit::Create(HWND owner, CxRect rect, int style) {
  SetFocusable(true);
  OleInitGuard::Instance().Ensure();
  // The qualified call runs the base version directly, bypassing any override in the scroll bar's
  // class.
  vScroll_.CxCtrlPosition::SetVisible(false);
  hScroll_.CxCtrlPosition::SetVisible(false);
  // CreateHost takes the position and size from GetRect, so the rectangle has to be set before it.
  SetRect(&rect, true);
  CreateHost(owner, style);
  const CxRect origin(rect.left, rect.top, 0, 0);
  SetPos(&origin, true);
  // A null owner and a failed Initialize both leave host_ null and end here with 0.
  if (GetTextServices() == nullptr) return 0;
  // Text dragged from other programs is plain text more often than HTML.
  if (auto* window = dynamic_cast<CxCoreUi*>(CxWindowImpl::FromHandle(owner))) {
    window->AcceptDropFormat(CF_UNICODETEXT);
  }
  // The mask is read first so that events already enabled stay enabled.
  const LRESULT events = host_->HandleMessage(rtx::EM_GETEVENTMASK, 0, 0);
  host_->HandleMessage(rtx::EM_SETEVENTMASK, 0, events | kAddedEvents);
  SendTextMessage(rtx::EM_AUTOURLDETECT, TRUE, 0);
  const LRESULT options = SendTextMessage(rtx::EM_GETLANGOPTIONS, 0, 0);
  // Only the listed bits are cleared: options of 0x97 become 0x04.
  SendTextMessage(rtx::EM_SETLANGOPTIONS, 0, options & ~kClearedLangOptions);
  host_->SetBackTransparent(true);
  oleCallBack_ = ComRef<rtx::IRichEditOleCallback>(MakeOleCallBack());
  if (oleCallBack_) oleCallBack_->Release();  // MakeOleCallBack's reference is ours now
  SendTextMessage(rtx::EM_SETOLECALLBACK, 0, reinterpret_cast<LPARAM>(oleCallBack_.get()));
  return 1;
}

void CxRichEdit::CreateHost(HWND owner, int style) {
  if (owner == nullptr) return;
  const CxRect& rect = *GetRect();
  CREATESTRUCTW create;
  create.x = rect.left;
  create.y = rect.top;
  create.cx = rect.Width();
  create.cy = rect.Height();
  create.style = style;
  create.lpszName = L"";
  create.dwExStyle = 0;
  auto notify = std::make_unique<NotifyMethod>(this, &CxRichEdit::OnHostNotify);
  // host_ is already set while Initialize runs, so on failure ReleaseHost can drop it and leave
  // the null that Create checks for.
  host_ = new CTxtWinHost();
  host_->SetRichImpl(this);
  if (!host_->Initialize(owner, &create, std::move(notify))) {
    ReleaseHost();
    OutputDebugText(std::wstring(L"failed to create windowless text control"));
    return;
  }
  if ((style & kRichStyleDigitsOnly) != 0) SetDigitsOnly(true);
}

void CxRichEdit::OnHostNotify(CxMsg message) {
  OnTxNotify(message.message, message.wParam, message.lParam);
}

void CxRichEdit::ReleaseHost() {
  // The member is cleared before the host is touched, so a nested or second call finds null and
  // the reference is released just once.
  CTxtWinHost* host = std::exchange(host_, nullptr);
  if (host == nullptr) return;
  // Release gives up one reference, so a host that is still held elsewhere can outlive this
  // control; it has to forget its owner first.
  host->ForgetOwner();
  host->Release();
}

void CxRichEdit::SetOwnerWindow(HWND window, CxWndCore* core) {
  // Fetched before the base class receives the new core: with a null core, the old one must still
  // drop this control and its message filter.
  CxWndCore* old = GetWndCore();
  if (core == nullptr && old != nullptr) {
    old->ReleaseControl(this);
    old->RemoveMessageFilter(this);
  }
  CxAncestor::SetOwnerWindow(window, core);
  vScroll_.SetOwnerWindow(window, core);
  hScroll_.SetOwnerWindow(window, core);
  SetItemsOwner(window, core);
  if (GetWndCore() != nullptr) GetWndCore()->AddMessageFilter(this, this);
  if (host_ != nullptr) host_->SetWindow(window);
}

void CxRichEdit::Detach() {
  vScroll_.Detach();
  hScroll_.Detach();
  CxAncestor::Detach();
  if (touchKeyboardShown_) {
    HideTouchKeyboard(false);
    touchKeyboardShown_ = false;
  }
  ReleaseSurfaceResources();
}

int CxRichEdit::OnDestroy(WPARAM wParam, LPARAM lParam, int* handled) {
  if (GetWndCore() != nullptr) GetWndCore()->RemoveMessageFilter(this);
  if (host_ != nullptr) {
    // WM_DESTROY has to reach the text services before ReleaseHost, which clears the pointer used
    // to send it.
    host_->HandleMessage(WM_DESTROY, wParam, lParam);
    ReleaseHost();
  }
  // Detach tests and clears the same flag, so whichever runs first hides the keyboard and the
  // other leaves it alone.
  if (touchKeyboardShown_) {
    HideTouchKeyboard(true);
    touchKeyboardShown_ = false;
  }
  DisableIme(false);
  CxAncestor::OnDestroy(wParam, lParam, handled);
  return 1;
}

std::wstring CxRichEdit::GetText() {
  const LONG length = GetTextLength();
  if (length <= 0) return std::wstring();
  // One extra element holds the terminating NUL.
  std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
  rtx::GETTEXTEX request;
  // The size is in bytes and includes the terminator: 10 characters with a 4-byte wchar_t give 44.
  request.cb = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  request.flags = rtx::GT_DEFAULT;
  request.codepage = rtx::CP_WIDE;
  const LRESULT copied = SendTextMessage(rtx::EM_GETTEXTEX, reinterpret_cast<WPARAM>(&request),
                                         reinterpret_cast<LPARAM>(buffer.data()));
  if (copied <= 0) return std::wstring();
  // The reported count is capped at the length asked for, so the string never reads past the
  // buffer.
  return std::wstring(buffer.data(), std::min<size_t>(static_cast<size_t>(copied), length));
}

void CxRichEdit::SetText(const std::wstring& text, bool) {
  if (host_ == nullptr) return;
  // The text travels as a NUL-terminated pointer, so anything behind an embedded NUL is not set.
  host_->HandleMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void CxRichEdit::ApplyFont() {
  rtx::CHARFORMATW format;
  format.cbSize = sizeof(rtx::CHARFORMATW);
  LogFontToCharFormat(&format, *GetFont(), kCfEffects);
  SetDefaultCharFormat(format);
}

void CxRichEdit::ModifyTextStyle(UINT remove, UINT add) {
  if (host_ != nullptr) host_->ModifyStyle(remove, add);
}

void CxRichEdit::SetTextColor(uint32_t argb) {
  rtx::CHARFORMATW format;
  format.cbSize = sizeof(rtx::CHARFORMATW);
  format.dwMask = rtx::CFM_COLOR;
  // ARGB 0xAARRGGBB to COLORREF 0x00BBGGRR.
  format.crTextColor = ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
  SetDefaultCharFormat(format);
}

void CxRichEdit::SetDefaultCharFormat(const rtx::CHARFORMATW& format) {
  if (GetTextServices() == nullptr) return;
  // The message takes a non-const pointer, so a copy is sent; its cbSize is filled in whatever the
  // caller left there. SCF_DEFAULT addresses the default format, not the selection.
  rtx::CHARFORMATW copy = format;
  copy.cbSize = sizeof(rtx::CHARFORMATW);
  SendTextMessage(rtx::EM_SETCHARFORMAT, rtx::SCF_DEFAULT, reinterpret_cast<LPARAM>(&copy));
}

void CxRichEdit::GetDefaultCharFormat(rtx::CHARFORMATW* format) {
  // The receiver recognises the structure's version by cbSize, so it must be set before the call.
  format->cbSize = sizeof(rtx::CHARFORMATW);
  SendTextMessage(rtx::EM_GETCHARFORMAT, rtx::SCF_DEFAULT, reinterpret_cast<LPARAM>(format));
}

void CxRichEdit::GetParaFormat(rtx::PARAFORMAT2* format) {
  // Without a host the caller's structure stays untouched, cbSize included.
  if (host_ == nullptr) return;
  format->cbSize = sizeof(rtx::PARAFORMAT2);
  SendTextMessage(rtx::EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(format));
}

bool CxRichEdit::IsRichText() { return host_ != nullptr && host_->IsRichText(); }

// Without a host the answer is true, the opposite of what IsRichText gives.
bool CxRichEdit::IsPassword() { return host_ == nullptr || host_->IsPassword(); }

void CxRichEdit::SetDigitsOnly(bool on) {
  // Input methods are switched off together with the filter and come back when it is lifted.
  imeAllowed_ = !on;
  if (on) {
    // The two ranges refuse everything up to 0x2F and from 0x3A on, which leaves the digits 0x30
    // to 0x39.
    charFilter_.emplace(kDigitsLowKey, StCharRange{StCharRange::kRefuse, 0, '0' - 1});
    charFilter_.emplace(kDigitsHighKey, StCharRange{StCharRange::kRefuse, '9' + 1, 0xFFFFFFFF});
  } else {
    // AddCharRange stores into the same map, so a caller's range under key 0 or 1 is removed here
    // too.
    charFilter_.erase(kDigitsLowKey);
    charFilter_.erase(kDigitsHighKey);
  }
}

void CxRichEdit::AddCharRange(uint32_t key, const StCharRange& range) {
  charFilter_.emplace(key, range);
}

bool CxRichEdit::IsCharAllowed(wchar_t ch) const {
  const auto code = static_cast<uint32_t>(ch);
  bool refused = false;
  // An accepting range wins over refusing ones in whatever order they are stored, so a refusal is
  // only noted and the loop goes on. With digits only and an accepting range for "-", the code
  // 0x2D lies in the low refused range but is still allowed. A character in no range is allowed.
  for (const auto& [key, range] : charFilter_) {
    if (code < range.low || code > range.high) continue;
    if (range.type == StCharRange::kAccept) return true;
    if (range.type == StCharRange::kRefuse) refused = true;
  }
  return !refused;
}

// Refused characters are dropped one by one and the rest keep their order: with digits only,
// "12-3a" becomes "123".
std::wstring CxRichEdit::FilterText(const std::wstring& text) const {
  std::wstring kept;
  kept.reserve(text.size());
  for (const wchar_t ch : text) {
    if (IsCharAllowed(ch)) kept.push_back(ch);
  }
  return kept;
}
