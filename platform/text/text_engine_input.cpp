// The engine's keyboard, mouse, cursor and clipboard handling.

#include "platform/text/text_engine.h"
#include "platform/text/text_platform_hooks.h"
#include "platform/win/timers.h"

#include <algorithm>
#include <chrono>
#include <map>

namespace rtx {
namespace {

// Turns key, character, mouse and cursor messages into selection moves and edits, and also runs
// clipboard transfers and two thread timers. Handlers ask the layout for a target position and
// apply it with MoveCaret or SetSelection; an edit calls ReplaceText first and then places the
// caret from the count it returns. A left press sets dragging_, moves extend from anchor_, and a
// pointer outside the view starts the auto-scroll timer, which reuses drag_point_. The layout
// timer measures leftover paragraphs in slices. Both timers reach their engine through one id map,
// so killing a timer and erasing its entry go together.
constexpr UINT kAutoScrollMs = 50;
// The background layout runs in slices short enough to keep typing and painting smooth; the
// thread's timers fire only once no message waits.
constexpr UINT kLayoutTickMs = USER_TIMER_MINIMUM;
constexpr std::chrono::microseconds kLayoutSlice{8000};
// What an edit leaves unlaid is laid out at once up to this many paragraphs: typing and small
// texts never wait for the timer.
constexpr int kLaidOutAtOnce = 64;

// Window-less timers carry no data; the id leads back to the engine.
std::map<UINT_PTR, TextEngine*>& EngineTimers() {
  // One map serves both kinds of timer, because timers set without a window get distinct ids on
  // their thread. It has no lock and relies on the UI-thread rule.
  static std::map<UINT_PTR, TextEngine*> timers;
  return timers;
}

void OnAutoScrollTick(HWND, UINT, UINT_PTR id, DWORD) {
  // Uses find rather than operator[], so a tick whose entry is already erased is dropped instead
  // of adding a null engine.
  const auto it = EngineTimers().find(id);
  if (it != EngineTimers().end()) it->second->OnAutoScrollTimer();
}

void OnLayoutTick(HWND, UINT, UINT_PTR id, DWORD) {
  const auto it = EngineTimers().find(id);
  if (it != EngineTimers().end()) it->second->OnLayoutTimer();
}

// Half-open test: with left 0 and right 10, x = 9 is inside and x = 10 is not.
bool Inside(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

bool TextEngine::KeyHeld(WPARAM key) const {
  // The high bit of the state word means the key is down; the low toggle bit is masked away.
  return (GetTextPlatformHooks().key_state(static_cast<int>(key)) & 0x8000) != 0;
}

void TextEngine::MoveCaret(int target, bool extend) {
  undo_.Seal();
  SetSelection(extend ? anchor_ : target, target, true);
}

// The column is taken from the caret only on the first vertical move and then reused. Starting at
// x = 200 and passing a line that ends at 50, the next long line is still entered at 200.
int TextEngine::LineMove(int cp, int lines) {
  const CaretPlace from = layout_.PosFromCp(cp);
  if (preferred_x_ < 0) preferred_x_ = from.x;
  return layout_.CpFromPoint(preferred_x_, layout_.LineTopAway(from.top, lines));
}

void TextEngine::DeleteBackward(bool word) {
  // A selection is removed as a whole, whatever `word` says.
  if (SelMin() != SelMax()) {
    const int from = SelMin();
    ReplaceText(from, SelMax(), L"", EditKind::kOther, true, nullptr);
    SetSelection(from, from, true);
    return;
  }
  if (active_ == 0) return;
  // The word search starts one character back, so a caret already at a word's start reaches the
  // text before it instead of finding its own position.
  const int from = word ? layout_.WordStart(active_ - 1) : active_ - 1;
  ReplaceText(from, active_, L"", EditKind::kOther, true, nullptr);
  SetSelection(from, from, true);
}

void TextEngine::DeleteForward(bool word) {
  if (SelMin() != SelMax()) {
    // The selection branch there ignores its argument, so false has no effect.
    DeleteBackward(false);
    return;
  }
  if (active_ >= Length()) return;
  const int to = word ? layout_.WordEnd(active_) : active_ + 1;
  ReplaceText(active_, to, L"", EditKind::kOther, true, nullptr);
  SetSelection(active_, active_, true);
}

// S_OK means the key was consumed and S_FALSE that it was not handled. Editing keys in a read-only
// control are mostly consumed without effect, so they still answer S_OK.
HRESULT TextEngine::HandleKeyDown(WPARAM key, LRESULT*) {
  const bool ctrl = KeyHeld(VK_CONTROL), shift = KeyHeld(VK_SHIFT);
  // Any other key ends a run of vertical moves, so the next Up or Down takes its column from the
  // caret again.
  if (key != VK_UP && key != VK_DOWN && key != VK_PRIOR && key != VK_NEXT) preferred_x_ = -1;
  const RECT view = ViewRect();
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT: {
      const bool right = key == VK_RIGHT;
      // A plain arrow only collapses the selection: with 3 to 8 selected, Right goes to 8 and Left
      // to 3. This comes before the Ctrl test, so Ctrl+Right collapses too.
      if (!shift && anchor_ != active_) {
        const int edge = right ? SelMax() : SelMin();
        SetSelection(edge, edge, true);
        return S_OK;
      }
      int target = right ? std::min(active_ + 1, Length()) : std::max(active_ - 1, 0);
      if (ctrl)
        target = right ? layout_.WordEnd(active_) : layout_.WordStart(std::max(active_ - 1, 0));
      MoveCaret(target, shift);
      return S_OK;
    }
    case VK_UP:
    case VK_DOWN:
      MoveCaret(LineMove(active_, key == VK_DOWN ? 1 : -1), shift);
      return S_OK;
    case VK_PRIOR:
    case VK_NEXT: {
      // A page is the view's height in pixels, kept at 1 or more so that an empty view still gives
      // a positive distance.
      const int page = std::max<int>(1, view.bottom - view.top);
      // Paragraphs may still carry estimated heights. Measuring a page on both sides first keeps
      // the pixel arithmetic below on real ones.
      layout_.MeasureAround(active_, page, page);
      const CaretPlace caret = layout_.PosFromCp(active_);
      if (preferred_x_ < 0) preferred_x_ = caret.x;
      const int y = caret.top + (key == VK_NEXT ? page : -page);
      // Page Up near the top is held at 0: a caret at 100 with a page of 300 gives -200, which
      // becomes 0.
      MoveCaret(layout_.CpFromPoint(preferred_x_, std::max(0, y)), shift);
      return S_OK;
    }
    case VK_HOME:
    case VK_END: {
      int target;
      if (ctrl) {
        target = key == VK_HOME ? 0 : Length();
      } else {
        int length = 0;
        // Fills in the line's start and length; End adds them, so start 20 and length 15 give 35.
        layout_.LineAround(active_, &target, &length);
        if (key == VK_END) target += length;
      }
      MoveCaret(target, shift);
      return S_OK;
    }
    case VK_BACK:
      if (UserEditAllowed()) DeleteBackward(ctrl);
      return S_OK;
    case VK_DELETE:
      // Shift+Delete cuts, as Ctrl+Insert copies and Shift+Insert pastes below. Only the copy
      // works without edit permission.
      if (shift) {
        if (UserEditAllowed()) Cut();
      } else if (UserEditAllowed()) {
        DeleteForward(ctrl);
      }
      return S_OK;
    case VK_RETURN: {
      // Checked before read-only, so a single-line control reports Enter as unhandled in either
      // state.
      if (!Has(TXTBIT_MULTILINE)) return S_FALSE;
      if (!UserEditAllowed()) return S_OK;
      const int from = SelMin();
      // n can be smaller than what was asked for when the length limit cuts the text, so the caret
      // is placed from n and not from a fixed 1.
      const int n = ReplaceText(from, SelMax(), std::wstring(1, kParagraphMark), EditKind::kOther,
                                true, nullptr);
      undo_.Seal();
      SetSelection(from + n, from + n, true);
      return S_OK;
    }
    case VK_INSERT:
      if (ctrl) {
        Copy(RECO_COPY);
        return S_OK;
      }
      if (shift) {
        if (UserEditAllowed()) Paste();
        return S_OK;
      }
      return S_FALSE;
    case 'A':
      if (!ctrl) return S_FALSE;
      SetSelection(0, Length(), true);
      return S_OK;
    case 'Y':
      if (!ctrl) return S_FALSE;
      if (UserEditAllowed()) Redo();
      return S_OK;
    default:
      return S_FALSE;
  }
}

HRESULT TextEngine::HandleChar(char32_t code) {
  // Control characters are consumed without effect: Backspace, Enter and the rest act on
  // key-down. Tab goes in here so that a character filter can refuse it.
  if ((code < 0x20 && code != L'\t') || code == 0x7F) return S_OK;
  // Refuses values beyond Unicode, lone surrogates and U+FFFC. A typed object character would
  // stand in the text with no object behind it.
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == kObjectChar) return S_OK;
  if (!UserEditAllowed()) return S_OK;
  const int from = SelMin();
  const bool replacing = SelMin() != SelMax();
  // Only input at a bare caret counts as typing for undo; replacing a selection is recorded as
  // kOther.
  const int n = ReplaceText(from, SelMax(), std::wstring(1, static_cast<wchar_t>(code)),
                            replacing ? EditKind::kOther : EditKind::kTyping, true, nullptr);
  SetSelection(from + n, from + n, true);
  return S_OK;
}

// ---- mouse ----

bool TextEngine::LinkUnder(int x, int y, int* start, int* end) {
  if (!auto_url_ || !Inside(ViewRect(), POINT{x, y})) return false;
  int cp = CpFromClient(x, y);
  const POINT content = ClientToContent(x, y);
  const CaretPlace at = layout_.PosFromCp(cp);
  // The hit test can answer the boundary after the character under the pointer. If character 5
  // spans x 40 to 50 and the pointer is at 47, an answer of 6 sits at 50, so the step back gives
  // 5.
  if (content.x < at.x && cp > 0) --cp;
  if (cp >= Length()) return false;
  const CaretPlace left = layout_.PosFromCp(cp);
  // A point above or below the line still maps to some position, so the height check keeps blank
  // space from counting as a link.
  if (content.y < left.top || content.y >= left.top + left.height) return false;
  return layout_.LinkAt(cp, start, end);
}

void TextEngine::SendLink(UINT msg, WPARAM wparam, LPARAM lparam, int cp_start, int cp_end) {
  if (!(event_mask_ & ENM_LINK)) return;
  ENLINK link;
  link.nmhdr.code = EN_LINK;
  link.msg = msg;
  link.wParam = wparam;
  link.lParam = lparam;
  link.chrg = CHARRANGE{cp_start, cp_end};
  Notify(EN_LINK, &link);
}

HRESULT TextEngine::HandleMouse(UINT msg, WPARAM wparam, LPARAM lparam) {
  const POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  int link_start = 0, link_end = 0;
  // The owner hears of the link first; the ordinary handling below still runs afterwards.
  if (LinkUnder(p.x, p.y, &link_start, &link_end))
    SendLink(msg, wparam, lparam, link_start, link_end);
  switch (msg) {
    case WM_LBUTTONDOWN: {
      const int cp = CpFromClient(p.x, p.y);
      // A click on an object selects it.
      for (int c : {cp, cp - 1}) {
        // The position found may lie on either side of an object, so both neighbours are tried and
        // the object's rectangle decides.
        if (c < 0 || !doc_.ObjectAt(c)) continue;
        const RECT r = layout_.ObjectRect(c);
        const POINT tl = ContentToClient(r.left, r.top);
        if (Inside(RECT{tl.x, tl.y, tl.x + (r.right - r.left), tl.y + (r.bottom - r.top)}, p)) {
          SetSelection(c, c + 1, true);
          dragging_ = false;
          return S_OK;
        }
      }
      MoveCaret(cp, (wparam & MK_SHIFT) != 0);
      dragging_ = true;
      drag_point_ = p;
      return S_OK;
    }
    case WM_LBUTTONDBLCLK: {
      const int cp = CpFromClient(p.x, p.y);
      SetSelection(layout_.WordStart(cp), layout_.WordEnd(cp), true);
      dragging_ = false;
      return S_OK;
    }
    case WM_MOUSEMOVE:
      if (dragging_) {
        drag_point_ = p;
        // Extends from the anchor set at the press; the selection may run in either direction.
        SetSelection(anchor_, CpFromClient(p.x, p.y), true);
        if (Inside(ViewRect(), p)) {
          StopAutoScroll();
        } else {
          StartAutoScroll();
        }
      }
      return S_OK;
    case WM_LBUTTONUP:
      dragging_ = false;
      StopAutoScroll();
      return S_OK;
    case WM_RBUTTONDOWN: {
      const int cp = CpFromClient(p.x, p.y);
      // A right click inside the selection keeps it, so that the menu applies to it. With 3 to 8
      // selected, a click at 7 keeps it and one at 8 moves the caret.
      if (cp < SelMin() || cp >= SelMax()) MoveCaret(cp, false);
      return S_OK;
    }
    case WM_RBUTTONUP: {
      if (!callback_) return S_OK;
      CHARRANGE range{SelMin(), SelMax()};
      const WORD type = SelectionType();
      IOleObject* object = nullptr;
      // The callback gets an object only when the selection is exactly that one object; otherwise
      // the pointer stays null.
      if (type == SEL_OBJECT && SelMax() - SelMin() == 1) {
        if (const EmbeddedObject* o = doc_.ObjectAt(SelMin())) object = o->object.get();
      }
      HMENU menu = nullptr;
      callback_->GetContextMenu(type, object, &range, &menu);
      return S_OK;
    }
    default:
      return S_FALSE;
  }
}

HRESULT TextEngine::OnTxSetCursor(DWORD, LONG, void*, void*, HDC, HDC, const RECT*, INT x, INT y) {
  const auto cursor = GetTextPlatformHooks().cursor;
  const RECT view = ViewRect();
  const POINT p{x, y};
  TextCursor kind = TextCursor::kIBeam;
  int link_start = 0, link_end = 0;
  // The selection bar lies just left of the view and is tested first, because the other branches
  // need a point inside the view.
  if (p.x < view.left && p.x >= view.left - selbar_px_) {
    kind = TextCursor::kArrow;
  } else if (LinkUnder(x, y, &link_start, &link_end)) {
    kind = TextCursor::kHand;
    // Packs the point as mouse messages do, y high and x low. The mask keeps a negative x from
    // overwriting y.
    SendLink(WM_SETCURSOR, 0, static_cast<LPARAM>((y << 16) | (x & 0xFFFF)), link_start, link_end);
  } else if (Inside(view, p)) {
    const int cp = CpFromClient(x, y);
    for (int c : {cp, cp - 1}) {
      if (c < 0 || !doc_.ObjectAt(c)) continue;
      const RECT r = layout_.ObjectRect(c);
      const POINT tl = ContentToClient(r.left, r.top);
      if (Inside(RECT{tl.x, tl.y, tl.x + (r.right - r.left), tl.y + (r.bottom - r.top)}, p))
        kind = TextCursor::kArrow;
    }
    // Over selected text the arrow replaces the I-beam; the end position is excluded.
    if (SelMin() != SelMax() && cp >= SelMin() && cp < SelMax()) kind = TextCursor::kArrow;
  }
  if (HCURSOR handle = cursor(kind)) host_->TxSetCursor(handle, kind == TextCursor::kIBeam);
  return S_OK;
}

// ---- auto-scroll ----

void TextEngine::StartAutoScroll() {
  // Each mouse move outside the view comes here, so a running timer is left alone.
  if (auto_scroll_timer_) return;
  auto_scroll_timer_ = SetTimer(nullptr, 0, kAutoScrollMs, OnAutoScrollTick);
  if (auto_scroll_timer_) EngineTimers()[auto_scroll_timer_] = this;
}

void TextEngine::StopAutoScroll() {
  if (!auto_scroll_timer_) return;
  KillTimer(nullptr, auto_scroll_timer_);
  EngineTimers().erase(auto_scroll_timer_);
  auto_scroll_timer_ = 0;
}

// ---- background layout ----

void TextEngine::ScheduleLayout() {
  // Does nothing while a timer is already pending or no paragraph is left to measure. Otherwise
  // one slice runs right here, and a timer is set only if that did not finish.
  if (layout_timer_ || layout_.complete()) return;
  const bool done = layout_.MeasureSome(kLayoutSlice, kLaidOutAtOnce);
  // Measuring changes the content height, so the current position is applied again. Both notify
  // flags are false because the user did not scroll.
  ScrollTo(scroll_x_, scroll_y_, false, false);
  if (done) return;
  layout_timer_ = SetTimer(nullptr, 0, kLayoutTickMs, OnLayoutTick);
  if (layout_timer_) EngineTimers()[layout_timer_] = this;
}

void TextEngine::StopLayoutTimer() {
  if (!layout_timer_) return;
  KillTimer(nullptr, layout_timer_);
  EngineTimers().erase(layout_timer_);
  layout_timer_ = 0;
}

void TextEngine::OnLayoutTimer() {
  // Keeps the engine and host alive until the notifications raised by this tick are delivered.
  const Operation operation(this);
  if (layout_.MeasureSome(kLayoutSlice)) StopLayoutTimer();
  // The view kept its text; the range and the position follow the real heights.
  ScrollTo(scroll_x_, scroll_y_, false, false);
}

void TextEngine::OnAutoScrollTimer() {
  // A drag can end without stopping the timer, as a double click does; the next tick then removes
  // it.
  if (!dragging_) {
    StopAutoScroll();
    return;
  }
  const Operation operation(this);
  const RECT view = ViewRect();
  // The step is the caret's height, at least 1 pixel. With a view from 0 to 200 and a height of
  // 16, a drag point at y = 230 scrolls down by 16.
  const int line = std::max(1, layout_.PosFromCp(active_).height);
  int dy = 0, dx = 0;
  if (drag_point_.y < view.top) dy = -line;
  if (drag_point_.y >= view.bottom) dy = line;
  if (drag_point_.x < view.left) dx = -line;
  if (drag_point_.x >= view.right) dx = line;
  ScrollTo(scroll_x_ + dx, scroll_y_ + dy, dy != 0, dx != 0);
  // A pointer held still sends no moves, so the selection is extended here from the last drag
  // point. The view has just been scrolled, hence no scroll request.
  SetSelection(anchor_, CpFromClient(drag_point_.x, drag_point_.y), false);
}

// ---- clipboard ----

bool TextEngine::Copy(DWORD reco) {
  // A password never leaves the control in clear.
  if (Has(TXTBIT_USEPASSWORD) || SelMin() == SelMax()) return false;
  TextClipboard* clipboard = GetTextPlatformHooks().clipboard;
  if (callback_) {
    CHARRANGE range{SelMin(), SelMax()};
    IDataObject* data = nullptr;
    const HRESULT hr = callback_->GetClipboardData(&range, reco, &data);
    // The callback's answer picks the path: S_OK with data uses that data, E_NOTIMPL falls through
    // to plain text, and anything else refuses the copy.
    if (hr == S_OK && data) {
      const bool ok = clipboard->SetData(data);
      data->Release();
      return ok;
    }
    if (data) data->Release();
    if (hr != E_NOTIMPL) return false;
  }
  std::wstring text;
  for (int i = SelMin(); i < SelMax(); ++i) {
    const wchar_t c = doc_.text()[i];
    // Objects have no plain-text form and are left out; paragraph marks become '\n'.
    if (c == kObjectChar) continue;
    text.push_back(c == kParagraphMark ? L'\n' : c);
  }
  return clipboard->SetText(text);
}

bool TextEngine::Cut() {
  // Cutting a password would delete what could not be copied.
  if (Has(TXTBIT_USEPASSWORD) || !Copy(RECO_CUT)) return false;
  // Reached only after the copy succeeded, so nothing is deleted that did not get to the
  // clipboard.
  const int from = SelMin();
  ReplaceText(from, SelMax(), L"", EditKind::kOther, true, nullptr);
  SetSelection(from, from, true);
  return true;
}

bool TextEngine::Paste() {
  TextClipboard* clipboard = GetTextPlatformHooks().clipboard;
  if (callback_) {
    UINT format = 0;
    IDataObject* data = clipboard->Peek();
    // S_FALSE means the callback did the paste itself and a failure refuses it; other results go
    // on to insert the clipboard's plain text.
    const HRESULT hr = callback_->QueryAcceptData(data, &format, RECO_PASTE, TRUE, nullptr);
    if (data) data->Release();
    if (hr == S_FALSE) return true;  // the owner pasted it
    if (FAILED(hr)) return false;
  }
  std::wstring raw;
  if (!clipboard->GetText(&raw)) return false;
  const int from = SelMin();
  // Raw text is normalized before it is inserted, and the caret follows the count that actually
  // went in, which the limit may have reduced.
  const int n = ReplaceText(from, SelMax(), Normalize(raw.data(), raw.size()), EditKind::kOther,
                            true, nullptr);
  undo_.Seal();
  SetSelection(from + n, from + n, true);
  return true;
}

}  // namespace rtx
