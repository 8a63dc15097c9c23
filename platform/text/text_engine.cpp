/*
 * Answers a host's messages from a document, a layout, an undo stack and a selection, and calls
 * the host back for properties, redraws and notifications. TxSendMessage wraps Dispatch in an
 * Operation, which holds references and counts nesting. Text edits pass through ReplaceFragment,
 * which updates the document, the layout and the undo stack before it closes removed objects, and
 * they set flags instead of notifying at once. When the outermost Operation ends, Flush turns
 * those flags into notifications. After host properties are reread, the layout must be given fresh
 * parameters, as these are derived from them.
 */
#include "platform/text/text_engine.h"

#include "platform/text/text_platform_hooks.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace rtx {
namespace {

constexpr int kDefaultMaxLength = 32767;
constexpr int kNoLimitMaxLength = 65536;
constexpr int kHardMaxLength = 1 << 28;  // what any limit the host gives is cut to
constexpr int kDpi = 96;
// Strings read from a message are bounded so that a missing terminator cannot run away.
constexpr size_t kMaxStringRead = kHardMaxLength;

// The mask covers every kept field, so a host format that names just some of them still gives a
// complete default when laid over this one.
CharFormat StockDefaultFormat() {
  CharFormat f;
  f.mask = kKeptCharMask;
  f.effects = CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR;
  f.height = 200;
  f.weight = FW_NORMAL;
  f.face = L"Sans";
  return f;
}

template <typename T>
T* As(LPARAM lparam) {
  return reinterpret_cast<T*>(lparam);
}

}  // namespace

// Aggregation is refused, hence the check on `outer`. The out pointer is cleared before that
// check, so a refusal leaves null there.
HRESULT CreateTextServices(IUnknown* outer, ITextHost* host, IUnknown** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!host || outer) return E_INVALIDARG;
  *out = new TextEngine(host);
  return S_OK;
}

// The order matters: the stock format stands in case the host offers none that can be read, and
// the layout parameters come last because they are built from everything read before.
TextEngine::TextEngine(ITextHost* host) : host_(host) {
  default_format_ = StockDefaultFormat();
  ReadHost(true);
  ReadHostFormats(TXTBIT_CHARFORMATCHANGE | TXTBIT_PARAFORMATCHANGE);
  layout_.KeepViewTop(&scroll_y_);
  layout_.SetParams(MakeLayoutParams());
}

TextEngine::~TextEngine() {
  StopAutoScroll();
  StopLayoutTimer();
  ReleaseAllObjects();
}

HRESULT TextEngine::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_ITextServices) {
    *out = static_cast<ITextServices*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

std::uint32_t TextEngine::AddRef() { return ++refs_; }

// The count is kept in a local because the member no longer exists after the delete.
std::uint32_t TextEngine::Release() {
  const std::uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

// ---- host properties ----

void TextEngine::ReadHost(bool initial) {
  // A property the host fails to answer keeps its former value, except the selection bar width and
  // the password character, which fall back to 0.
  DWORD bits = 0;
  if (SUCCEEDED(host_->TxGetPropertyBits(0xFFFFFFFF, &bits))) bits_ = bits;
  DWORD bars = 0;
  if (SUCCEEDED(host_->TxGetScrollBars(&bars))) scroll_bars_ = bars;
  DWORD max_length = 0;
  if (SUCCEEDED(host_->TxGetMaxLength(&max_length))) {
    // A host limit of 0 becomes kNoLimitMaxLength, and the cut to kHardMaxLength keeps the DWORD
    // within the range of an int.
    max_length_ = max_length == 0 ? kNoLimitMaxLength
                                  : static_cast<int>(std::min<DWORD>(max_length, kHardMaxLength));
  } else if (initial) {
    max_length_ = kDefaultMaxLength;
  }
  RECT client{};
  // An inverted rectangle is ignored, and the last good one stays in use.
  if (SUCCEEDED(host_->TxGetClientRect(&client)) && client.right >= client.left &&
      client.bottom >= client.top)
    client_ = client;
  RECT inset{};
  if (SUCCEEDED(host_->TxGetViewInset(&inset))) {
    inset_px_ = RECT{HimetricToPixels(inset.left, kDpi), HimetricToPixels(inset.top, kDpi),
                     HimetricToPixels(inset.right, kDpi), HimetricToPixels(inset.bottom, kDpi)};
  }
  LONG selbar = 0;
  selbar_px_ = SUCCEEDED(host_->TxGetSelectionBarWidth(&selbar))
                   ? std::max(0, HimetricToPixels(selbar, kDpi))
                   : 0;
  TXTBACKSTYLE back = TXTBACK_OPAQUE;
  if (SUCCEEDED(host_->TxGetBackStyle(&back))) back_style_ = back;
  wchar_t password = 0;
  password_char_ = SUCCEEDED(host_->TxGetPasswordChar(&password)) ? password : 0;
  // A single-line control does not wrap, whatever the host's wrap bit says.
  if (!Has(TXTBIT_MULTILINE)) bits_ &= ~TXTBIT_WORDWRAP;
}

// The host keeps no format the engine changes (SCF_DEFAULT), so its defaults are read at
// creation and when it says they changed.
void TextEngine::ReadHostFormats(DWORD mask) {
  const CHARFORMATW* cf = nullptr;
  if ((mask & TXTBIT_CHARFORMATCHANGE) && SUCCEEDED(host_->TxGetCharFormat(&cf)) && cf) {
    CharFormat over;
    if (ReadCharFormat(*cf, &over)) {
      // Laid over the stock format and not over the current default, so an attribute the host has
      // stopped naming returns to stock instead of lingering.
      default_format_ = Overlay(StockDefaultFormat(), over);
      default_format_.mask = kKeptCharMask;
    }
  }
  const PARAFORMAT* pf = nullptr;
  if ((mask & TXTBIT_PARAFORMATCHANGE) && SUCCEEDED(host_->TxGetParaFormat(&pf)) && pf) {
    ParaFormat format = default_para_;
    // A real change is written to every paragraph, replacing formats that were set on single
    // paragraphs; an equal format leaves them alone.
    if (ApplyParaFormat(*pf, &format) && format != default_para_) {
      default_para_ = format;
      for (int p = 0; p < static_cast<int>(doc_.paragraphs().size()); ++p)
        doc_.SetParagraphFormat(p, format);
      layout_.InvalidateAll();
    }
  }
}

LayoutParams TextEngine::MakeLayoutParams() const {
  LayoutParams params;
  const RECT view = ViewRect();
  // Insets can use up the whole client area, and the layout still gets a width of at least 1.
  params.width = std::max<LONG>(1, view.right - view.left);
  params.wrap = Has(TXTBIT_WORDWRAP) && Has(TXTBIT_MULTILINE);
  // Zero means no masking; a bullet stands in when the host asks for a password display but gives
  // no character.
  params.mask = Has(TXTBIT_USEPASSWORD) ? (password_char_ ? password_char_ : L'\u2022') : 0;
  params.base = default_format_;
  params.text_color = host_->TxGetSysColor(COLOR_WINDOWTEXT) & 0xFFFFFF;
  params.detect_links = auto_url_;
  params.link_color = RGB(0, 0, 255);
  params.dpi = kDpi;
  return params;
}

RECT TextEngine::ViewRect() const {
  RECT r{client_.left + inset_px_.left + selbar_px_, client_.top + inset_px_.top,
         client_.right - inset_px_.right, client_.bottom - inset_px_.bottom};
  // Oversized insets give an empty rectangle and not an inverted one: a client from 0 to 10 with
  // insets of 8 on both sides has left 8 and right 2, which is raised to 8.
  r.right = std::max(r.right, r.left);
  r.bottom = std::max(r.bottom, r.top);
  return r;
}

HRESULT TextEngine::OnTxPropertyBitsChange(DWORD mask, DWORD) {
  // Delays layout scheduling and notifications until all the values below are in place.
  const Operation operation(this);
  ReadHost(false);
  ReadHostFormats(mask);
  layout_.SetParams(MakeLayoutParams());
  // The host may have ignored earlier bar calls (its updates suspended): hand it all again.
  vbar_ = hbar_ = BarState{};
  // Scrolling to the current position looks idle, but it clamps the position to the new view and
  // text size.
  ScrollTo(scroll_x_, scroll_y_, false, false);
  Invalidate();
  return S_OK;
}

// No Operation is opened here, so the layout has to be scheduled explicitly.
HRESULT TextEngine::OnTxInPlaceActivate(const RECT*) {
  in_place_active_ = true;
  ReadHost(false);
  layout_.SetParams(MakeLayoutParams());
  UpdateScrollBars();
  ScheduleLayout();
  return S_OK;
}

HRESULT TextEngine::OnTxInPlaceDeactivate() {
  in_place_active_ = false;
  StopAutoScroll();
  dragging_ = false;
  return S_OK;
}

// ---- text access ----

HRESULT TextEngine::TxGetText(wchar_t** text) {
  if (!text) return E_INVALIDARG;
  // Ownership passes to the caller, who must free the buffer with delete[].
  auto* copy = new wchar_t[doc_.text().size() + 1];
  std::copy(doc_.text().begin(), doc_.text().end(), copy);
  copy[doc_.text().size()] = L'\0';
  *text = copy;
  return S_OK;
}

// Goes through the message path so that the text gets the same Operation and normalizing as
// WM_SETTEXT. A null text empties the document.
HRESULT TextEngine::TxSetText(const wchar_t* text) {
  LRESULT result = 0;
  return TxSendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), &result);
}

bool TextEngine::ReadString(LPARAM lparam, std::wstring* out) const {
  const auto* text = As<const wchar_t>(lparam);
  if (!text) {
    out->clear();
    return true;
  }
  const size_t n = wcsnlen(text, kMaxStringRead);
  *out = Normalize(text, n);
  return true;
}

std::wstring TextEngine::Normalize(const wchar_t* text, size_t count) const {
  std::wstring out = StoredFormOf(text, count);
  // A single-line control keeps what stands before the first paragraph mark: "ab\r\ncd" becomes
  // "ab".
  if (!Has(TXTBIT_MULTILINE)) {
    const size_t mark = out.find(kParagraphMark);
    if (mark != std::wstring::npos) out.resize(mark);
  }
  return out;
}

// A pending format wins. Next, a plain-text or empty document uses its first run, or index 0
// without runs. Otherwise new text continues the character before the selection, or takes the
// first character's format at the start of the text.
int TextEngine::InsertionFormat() const {
  if (insert_format_ >= 0) return insert_format_;
  if (!Has(TXTBIT_RICHTEXT) || doc_.length() == 0)
    return doc_.runs().empty() ? 0 : doc_.runs()[0].format;
  const int at = SelMin();
  return doc_.FormatAt(at > 0 ? at - 1 : 0);
}

// ---- edits ----

void TextEngine::ReleaseRemovedObjects(const std::vector<PlacedObject>& removed) {
  // The advise is ended before the callback hears of the deletion, and the object is closed last.
  // The callback may call back in, so callers should pass a list that such a call cannot change.
  for (const auto& placed : removed) {
    if (!placed.object || !placed.object->object) continue;
    Advise(*placed.object, false);
    if (callback_) callback_->DeleteObject(placed.object->object.get());
    placed.object->object->Close(OLECLOSE_NOSAVE);
  }
}

void TextEngine::ReplaceFragment(int from, int to, const Fragment& fragment, EditKind kind,
                                 bool undoable) {
  ParagraphChange change;
  // Has to be read before the edit: the comparison with the new height tells whether the
  // paragraphs below have moved.
  const int old_height = layout_.height();
  Fragment removed = doc_.Replace(from, to, fragment, &change);
  layout_.OnReplace(change);
  changed_ = true;
  InvalidateChangedParagraphs(change, old_height);
  // The callback below may call back in: the edit is complete and recorded first.
  const std::vector<PlacedObject> released = removed.objects;
  if (undoable) {
    undo_.Push(UndoRecord{from, static_cast<int>(fragment.text.size()), std::move(removed), kind});
  } else {
    // Positions in older records no longer fit the text after an edit that is not recorded, so
    // they cannot be kept.
    undo_.Clear();
  }
  // Uses the copy made above because `removed` may have moved into an undo record that a nested
  // call can drop. The copy's shared pointers keep the objects alive until they are closed.
  ReleaseRemovedObjects(released);
}

void TextEngine::InvalidateChangedParagraphs(const ParagraphChange& change, int old_height) {
  // The paragraphs above the change keep their place; those below keep their heights, so only
  // the changed ones are redrawn, down to the view's bottom when what follows them moved.
  const int new_height = layout_.height();
  const int top = layout_.ParagraphTop(change.first);
  const int bottom = layout_.ParagraphTop(change.first + change.inserted);
  const RECT view = ViewRect();
  RECT area{view.left, ContentToClient(0, top).y, view.right, view.bottom};
  if (new_height == old_height) area.bottom = std::min(area.bottom, ContentToClient(0, bottom).y);
  area.top = std::max(area.top, view.top);
  // An area left empty by the clipping, as for a change below the view, is not redrawn.
  if (area.bottom > area.top) host_->TxInvalidateRect(&area, FALSE);
}

int TextEngine::ReplaceText(int from, int to, std::wstring text, EditKind kind, bool undoable,
                            bool* cut) {
  from = std::clamp(from, 0, Length());
  to = std::clamp(to, from, Length());
  // The replaced characters count as free space: with a limit of 10 and a length of 8, replacing 3
  // leaves room for 10 - (8 - 3) = 5. A text already over the limit gives a negative room, which
  // is taken as 0, so the range is still deleted.
  const long room = static_cast<long>(max_length_) - (Length() - (to - from));
  if (static_cast<long>(text.size()) > std::max(0L, room)) {
    text.resize(static_cast<size_t>(std::max(0L, room)));
    if (cut) *cut = true;
    maxtext_ = true;
  }
  // Returns before ReplaceFragment, so a call that does nothing makes no undo record and raises no
  // change flag, though maxtext_ may have been set above.
  if (text.empty() && from == to) return 0;
  Fragment fragment;
  fragment.uniform_format = InsertionFormat();
  fragment.text = std::move(text);
  const int inserted = static_cast<int>(fragment.text.size());
  ReplaceFragment(from, to, fragment, kind, undoable);
  return inserted;
}

void TextEngine::SetAllText(const std::wstring& text) {
  // Setting the text never loses any of it: the limit grows to hold it.
  max_length_ = std::max<int>(max_length_, static_cast<int>(text.size()));
  Fragment fragment;
  fragment.text = text;
  // Index 0 is "no override", so the new text appears in the default format.
  fragment.uniform_format = 0;
  insert_format_ = -1;
  // Passing false for `undoable` also empties the undo stack.
  ReplaceFragment(0, Length(), fragment, EditKind::kOther, false);
  SetSelection(0, 0, false);
  scroll_x_ = scroll_y_ = 0;
}

bool TextEngine::Undo() {
  if (!undo_.CanUndo()) return false;
  Reapply(undo_.TakeUndo(), /*as_redo=*/true);
  return true;
}

bool TextEngine::Redo() {
  if (!undo_.CanRedo()) return false;
  Reapply(undo_.TakeRedo(), /*as_redo=*/false);
  return true;
}

// Puts record.removed back over the `inserted` characters at `from`, and builds the opposite
// record from what that displaces. Undoing "abc" typed over "x" at 4 replaces [4, 7) by "x" and
// leaves a record with `inserted` 1 and "abc" as the removed text.
void TextEngine::Reapply(UndoRecord record, bool as_redo) {
  ParagraphChange change;
  Fragment removed =
      doc_.Replace(record.from, record.from + record.inserted, record.removed, &change);
  layout_.OnReplace(change);
  // These objects had their advise ended when they were removed, so it is set up again now that
  // they are back in the text.
  for (const auto& placed : record.removed.objects) Advise(*placed.object, true);
  const int end = record.from + static_cast<int>(record.removed.text.size());
  const std::vector<PlacedObject> released = removed.objects;
  UndoRecord opposite{record.from, static_cast<int>(record.removed.text.size()), std::move(removed),
                      EditKind::kOther};
  if (as_redo) {
    undo_.PushRedo(std::move(opposite));
  } else {
    undo_.PushUndoKeepRedo(std::move(opposite));
  }
  changed_ = true;
  // Comes after the opposite record is pushed, since the callback may call back in and must find
  // the undo state complete.
  ReleaseRemovedObjects(released);
  Invalidate();
  SetSelection(end, end, true);
}

// ---- selection ----

void TextEngine::SetSelection(int anchor, int active, bool scroll) {
  // The anchor may lie after the active end; code that needs them ordered goes through SelMin and
  // SelMax.
  anchor = std::clamp(anchor, 0, Length());
  active = std::clamp(active, 0, Length());
  if (anchor != anchor_ || active != active_) {
    const bool had_range = anchor_ != active_;
    anchor_ = anchor;
    active_ = active;
    selection_moved_ = true;
    // A format chosen for the next typed character is dropped once the selection moves, but
    // survives a call that sets the same selection again.
    insert_format_ = -1;
    // A bare caret that moves needs no repaint; a range that appears, changes or vanishes does.
    if (had_range || anchor_ != active_) Invalidate();
  }
  if (scroll) ScrollCaretIntoView();
}

LRESULT TextEngine::SetSelectionRange(LONG cp_min, LONG cp_max) {
  undo_.Seal();
  // The pair 0 and -1 selects everything, and a minimum of -1 collapses the selection to its end.
  // Elsewhere a negative maximum means the end of the text, so 3 and -5 selects from 3 onwards.
  if (cp_min == 0 && cp_max == -1) {
    SetSelection(0, Length(), focused_);
  } else if (cp_min == -1) {
    SetSelection(SelMax(), SelMax(), focused_);
  } else {
    const int a = std::clamp<LONG>(cp_min, 0, Length());
    const int b = cp_max < 0 ? Length() : std::clamp<LONG>(cp_max, 0, Length());
    SetSelection(a, b, focused_);
  }
  return SelMax();
}

WORD TextEngine::SelectionType() const {
  const int n = SelMax() - SelMin();
  if (n == 0) return SEL_EMPTY;
  int objects = 0;
  for (const auto& placed : doc_.objects())
    if (placed.cp >= SelMin() && placed.cp < SelMax()) ++objects;
  WORD type = 0;
  // An object occupies one placeholder character, so n - objects counts the text characters. Five
  // characters with one object among them give SEL_TEXT, SEL_MULTICHAR and SEL_OBJECT.
  if (objects < n) type |= (n - objects > 1) ? (SEL_TEXT | SEL_MULTICHAR) : SEL_TEXT;
  if (objects == 1) type |= SEL_OBJECT;
  if (objects > 1) type |= SEL_OBJECT | SEL_MULTIOBJECT;
  return type;
}

// ---- notifications ----

HRESULT TextEngine::Notify(DWORD code, void* data) { return host_->TxNotify(code, data); }

void TextEngine::Flush() {
  // A notification handler may edit again; its changes are reported in the next round.
  for (int round = 0; round < 4; ++round) {
    // The flags are cleared before any notification goes out, so whatever a handler changes sets
    // them afresh for the next round. Four rounds bound a handler that edits every time; flags
    // still set after that wait for the next Flush.
    const bool changed = std::exchange(changed_, false);
    const bool moved = std::exchange(selection_moved_, false);
    const bool maxtext = std::exchange(maxtext_, false);
    if (changed || moved) ScrollTo(scroll_x_, scroll_y_, false, false);  // clamps to new text
    if (!changed && !moved && !maxtext) return;
    // Sent whatever the event mask says, unlike the two notifications below.
    if (maxtext) Notify(EN_MAXTEXT, nullptr);
    if (changed && (event_mask_ & ENM_CHANGE)) Notify(EN_CHANGE, nullptr);
    const CHARRANGE now{SelMin(), SelMax()};
    if ((moved || changed) &&
        (now.cpMin != last_reported_.cpMin || now.cpMax != last_reported_.cpMax)) {
      // Stored before the host is called and even when it has not asked for EN_SELCHANGE, so the
      // comparison above measures against the latest range seen here.
      last_reported_ = now;
      if (event_mask_ & ENM_SELCHANGE) {
        SELCHANGE info;
        info.nmhdr.code = EN_SELCHANGE;
        info.chrg = now;
        info.seltyp = SelectionType();
        Notify(EN_SELCHANGE, &info);
      }
    }
  }
}

// ---- messages ----

TextEngine::Operation::Operation(TextEngine* engine) : engine_(engine), host_(engine->host_) {
  // Both references are held because a callback may drop the last outside one while a message is
  // still being handled.
  engine_->AddRef();
  host_->AddRef();
  ++engine_->depth_;
}

TextEngine::Operation::~Operation() {
  // The depth is still 1 while Flush runs, so a message sent by a notification handler nests at 2
  // and does not flush by itself; the loop in Flush picks up its flags.
  if (engine_->depth_ == 1) {
    // Laying out may move the bars, whose host calls may call back in: Flush reports that too.
    engine_->ScheduleLayout();
    engine_->Flush();
  }
  // Must come before the releases, as the last of them may delete the engine.
  --engine_->depth_;
  // The host may go first: its last reference takes one of the engine's with it.
  host_->Release();
  engine_->Release();
}

HRESULT TextEngine::TxSendMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  LRESULT local = 0;
  // Gives Dispatch a place to write in every case, so its branches need no null check.
  if (!result) result = &local;
  *result = 0;
  const Operation operation(this);
  return Dispatch(msg, wparam, lparam, result);
}

// S_OK means the message was dealt with, even when a null argument left nothing to do. S_FALSE
// leaves it to the host.
HRESULT TextEngine::Dispatch(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  switch (msg) {
    case WM_SETTEXT: {
      std::wstring text;
      ReadString(lparam, &text);
      SetAllText(text);
      *result = TRUE;
      return S_OK;
    }
    case EM_GETTEXTEX: {
      const auto* info = reinterpret_cast<const GETTEXTEX*>(wparam);
      auto* buffer = As<wchar_t>(lparam);
      // Only wide text is written; another code page would need another buffer size.
      if (!info || !buffer || info->cb < sizeof(wchar_t) || info->codepage != CP_WIDE) return S_OK;
      // The size is in bytes and one character is kept for the terminator: with 4-byte characters,
      // 40 bytes leave room for 9. The check above ensures at least one character, so the
      // subtraction cannot wrap.
      const size_t room = info->cb / sizeof(wchar_t) - 1;
      const size_t n = std::min(room, doc_.text().size());
      std::copy_n(doc_.text().data(), n, buffer);
      buffer[n] = L'\0';
      *result = static_cast<LRESULT>(n);
      return S_OK;
    }
    case EM_GETTEXTLENGTHEX:
      *result = Length();
      return S_OK;
    case EM_EXGETSEL: {
      if (auto* range = As<CHARRANGE>(lparam)) *range = CHARRANGE{SelMin(), SelMax()};
      return S_OK;
    }
    case EM_EXSETSEL: {
      const auto* range = As<const CHARRANGE>(lparam);
      if (!range) return S_OK;
      *result = SetSelectionRange(range->cpMin, range->cpMax);
      return S_OK;
    }
    case EM_GETSELTEXT: {
      // The message carries no buffer size, so the sender must provide room for the selection and
      // a terminator.
      auto* buffer = As<wchar_t>(lparam);
      if (!buffer) return S_OK;
      const int n = SelMax() - SelMin();
      std::copy_n(doc_.text().data() + SelMin(), n, buffer);
      buffer[n] = L'\0';
      *result = n;
      return S_OK;
    }
    case EM_REPLACESEL: {
      std::wstring text;
      ReadString(lparam, &text);
      const int from = SelMin();
      // wparam says whether the edit can be undone. The count returned may be smaller than the
      // text sent, because of the length limit, and the caret is placed by that count.
      const int n =
          ReplaceText(from, SelMax(), std::move(text), EditKind::kOther, wparam != 0, nullptr);
      undo_.Seal();
      SetSelection(from + n, from + n, true);
      return S_OK;
    }
    case WM_UNDO:
      *result = UserEditAllowed() && Undo() ? TRUE : FALSE;
      return S_OK;
    case WM_COPY:
      Copy(RECO_COPY);
      return S_OK;
    case EM_CHARFROMPOS: {
      const auto* point = As<const POINTL>(lparam);
      if (!point) return S_OK;
      // What lies between the view's top and the point gets its real heights first.
      const int dy = static_cast<int>(point->y) - static_cast<int>(ViewRect().top);
      // A point above the view makes dy negative, and the distance is then measured upwards
      // instead of downwards.
      layout_.MeasureAround(layout_.CpFromPoint(0, scroll_y_), std::max(0, -dy), std::max(0, dy));
      *result = CpFromClient(point->x, point->y);
      return S_OK;
    }
    case EM_POSFROMCHAR: {
      auto* point = reinterpret_cast<POINTL*>(wparam);
      if (!point) return S_OK;
      const LONG cp = static_cast<LONG>(lparam);
      // What lies between the view and cp gets its real heights, as a whole layout has them.
      if (cp >= 0) layout_.MeasureBetween(scroll_y_, std::min<LONG>(cp, Length()));
      // A negative cp answers the origin, and one past the end answers the left edge below the
      // text. A cp equal to the length is still valid and gives the caret place after the last
      // character.
      if (cp < 0) {
        *point = POINTL{0, 0};
      } else if (cp > Length()) {
        const RECT view = ViewRect();
        const POINT bottom = ContentToClient(0, layout_.height());
        *point = POINTL{view.left, bottom.y};
      } else {
        const CaretPlace place = layout_.PosFromCp(cp);
        const POINT p = ContentToClient(place.x, place.top);
        *point = POINTL{p.x, p.y};
      }
      return S_OK;
    }
    case EM_LINEFROMCHAR: {
      const LONG cp = static_cast<LONG>(wparam);
      *result = layout_.LineFromCp(cp < 0 ? SelMin() : cp);
      return S_OK;
    }
    case EM_LINEINDEX: {
      const LONG line = static_cast<LONG>(wparam);
      int start = 0, length = 0;
      // A negative line asks for the line with the active end of the selection, whereas the two
      // neighbouring messages fall back to its start.
      if (line < 0) layout_.LineAround(active_, &start, &length);
      *result = line < 0 ? start : layout_.LineStart(line);
      return S_OK;
    }
    case EM_LINELENGTH: {
      const LONG cp = static_cast<LONG>(wparam);
      int start = 0, length = 0;
      layout_.LineAround(cp < 0 ? SelMin() : cp, &start, &length);
      *result = length;
      return S_OK;
    }
    case EM_GETLINECOUNT:
      *result = std::max(1, layout_.line_count());
      return S_OK;
    case EM_GETFIRSTVISIBLELINE:
      *result = layout_.LineAtY(scroll_y_);
      return S_OK;
    case EM_LINESCROLL: {
      // Leaves the result at 0 to tell the sender that a single-line control does not scroll by
      // lines.
      if (!Has(TXTBIT_MULTILINE)) return S_OK;
      *result = TRUE;
      const LONG lines = static_cast<LONG>(lparam);
      if (lines == 0) return S_OK;
      // Bounds the count before it is narrowed to int.
      const int by = static_cast<int>(std::clamp<LONG>(lines, -(1 << 24), 1 << 24));
      ScrollTo(scroll_x_, layout_.LineTopAway(scroll_y_, by), true, false);
      return S_OK;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
      const bool vertical = msg == WM_VSCROLL;
      const int code = static_cast<int>(wparam & 0xFFFF);
      const int thumb = static_cast<int>((wparam >> 16) & 0xFFFF);
      const RECT view = ViewRect();
      const int page = vertical ? view.bottom - view.top : view.right - view.left;
      const int line = vertical ? std::max(1, layout_.PosFromCp(active_).height) : 16;
      // The last page gets its real heights, so that the bottom shows the text's real end.
      if (vertical && code == SB_BOTTOM) layout_.MeasureAround(Length(), page, 0);
      // Position and maximum are read after the measuring above, since real heights can differ
      // from the ones used until then.
      int pos = vertical ? scroll_y_ : scroll_x_;
      const int max = vertical ? MaxScrollY() : MaxScrollX();
      switch (code) {
        case SB_LINEUP:
          pos -= line;
          break;
        case SB_LINEDOWN:
          pos += line;
          break;
        case SB_PAGEUP:
          // One line of the old page stays visible: a page of 100 with lines of 18 moves by 82. A
          // view no taller than a line still moves by 1.
          pos -= std::max(1, page - line);
          break;
        case SB_PAGEDOWN:
          pos += std::max(1, page - line);
          break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
          pos = thumb;
          break;
        case SB_TOP:
          pos = 0;
          break;
        case SB_BOTTOM:
          pos = max;
          break;
        default:
          return S_OK;
      }
      if (vertical) {
        ScrollTo(scroll_x_, pos, true, false);
      } else {
        ScrollTo(pos, scroll_y_, false, true);
      }
      return S_OK;
    }
    case EM_SETSCROLLPOS: {
      const auto* point = As<const POINT>(lparam);
      if (point) {
        // The heights down to the target are made real first, so the position refers to where the
        // text really is.
        layout_.MeasureTo(point->y);
        ScrollTo(point->x, point->y, false, false);
      }
      *result = 1;
      return S_OK;
    }
    case EM_SETCHARFORMAT:
      *result = SetCharFormat(wparam, As<const CHARFORMATW>(lparam));
      return S_OK;
    case EM_GETCHARFORMAT:
      *result = GetCharFormat(wparam, As<CHARFORMATW>(lparam));
      return S_OK;
    case EM_SETPARAFORMAT:
      *result = SetParaFormat(As<const PARAFORMAT>(lparam));
      return S_OK;
    case EM_GETPARAFORMAT:
      *result = GetParaFormat(As<PARAFORMAT>(lparam));
      return S_OK;
    case EM_GETEVENTMASK:
      *result = event_mask_;
      return S_OK;
    // Answers the old mask, so the sender can restore it later.
    case EM_SETEVENTMASK:
      *result = event_mask_;
      event_mask_ = static_cast<DWORD>(lparam);
      return S_OK;
    case EM_HIDESELECTION:
      // Compared before the field is overwritten, so that setting the same state again causes no
      // redraw.
      if (selection_hidden_ != (wparam != 0)) Invalidate();
      selection_hidden_ = wparam != 0;
      return S_OK;
    case EM_AUTOURLDETECT:
      auto_url_ = wparam != 0;
      layout_.SetParams(MakeLayoutParams());
      Invalidate();
      return S_OK;
    case EM_GETLANGOPTIONS:
      *result = lang_options_;
      return S_OK;
    case EM_SETLANGOPTIONS:
      lang_options_ = lparam;
      *result = TRUE;
      return S_OK;
    case EM_SETTOUCHOPTIONS:
      return S_OK;
    case EM_SETOLECALLBACK:
      callback_ = ComRef<IRichEditOleCallback>(As<IRichEditOleCallback>(lparam));
      *result = TRUE;
      return S_OK;
    case EM_GETOLEINTERFACE:
      *result = GetOleInterface(As<IRichEditOle*>(lparam)) ? TRUE : FALSE;
      return S_OK;
    case WM_SETFOCUS:
      focused_ = true;
      Invalidate();
      caret_height_ = 0;
      UpdateCaret();
      return S_OK;
    case WM_KILLFOCUS:
      focused_ = false;
      StopAutoScroll();
      dragging_ = false;
      // Hides the caret only if it was shown, which keeps the show and hide calls to the host
      // paired.
      if (caret_shown_) host_->TxShowCaret(FALSE);
      caret_shown_ = false;
      Invalidate();
      return S_OK;
    case WM_DESTROY:
      StopAutoScroll();
      StopLayoutTimer();
      dragging_ = false;
      return S_OK;
    case WM_SYSCOLORCHANGE:
      // The text colour is fetched from the host while the parameters are built, so building them
      // again is what picks up the new colour.
      layout_.SetParams(MakeLayoutParams());
      Invalidate();
      return S_OK;
    case WM_KEYDOWN:
      return HandleKeyDown(wparam, result);
    case WM_CHAR:
    case WM_UNICHAR:
      if (msg == WM_UNICHAR && wparam == 0xFFFF) {
        *result = TRUE;  // the sender asks whether WM_UNICHAR is understood
        return S_OK;
      }
      // Both messages arrive here as one code point in wparam.
      return HandleChar(static_cast<char32_t>(wparam));
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR:
      return S_FALSE;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return HandleMouse(msg, wparam, lparam);
    default:
      return S_FALSE;
  }
}

}  // namespace rtx
