// The engine's view: scrolling and the scroll-bar protocol, the caret, drawing, the natural
// size, and the character and paragraph formats.

#include "platform/gfx/gdi_dc.h"
#include "platform/text/text_engine.h"

#include <algorithm>

namespace rtx {

namespace {
constexpr int kCaretWidth = 1;
}

// Content coordinates start at the text's top left and ignore scrolling: with view.left 4 and
// scroll_x_ 10, content x 25 becomes client x 19. ClientToContent must stay the exact inverse.
POINT TextEngine::ContentToClient(int x, int y) const {
  const RECT view = ViewRect();
  return POINT{view.left + x - scroll_x_, view.top + y - scroll_y_};
}

POINT TextEngine::ClientToContent(int x, int y) const {
  const RECT view = ViewRect();
  return POINT{x - view.left + scroll_x_, y - view.top + scroll_y_};
}

int TextEngine::CpFromClient(int x, int y) {
  const POINT p = ClientToContent(x, y);
  return layout_.CpFromPoint(p.x, p.y);
}

int TextEngine::MaxScrollY() {
  const RECT view = ViewRect();
  return std::max(0, layout_.height() - static_cast<int>(view.bottom - view.top));
}

// Wrapped text does not scroll sideways. Otherwise a text 500 wide in a view of 200 gives 500 + 1
// - 200 = 301, the extra pixel leaving room for a caret after the last character.
int TextEngine::MaxScrollX() {
  if (layout_.params().wrap) return 0;
  const RECT view = ViewRect();
  return std::max(0, layout_.width() + kCaretWidth - static_cast<int>(view.right - view.left));
}

// Clamps both offsets, so callers need not. Bars and caret are refreshed even when the position
// stays, because the content's size or the caret may have changed since the last call.
void TextEngine::ScrollTo(int x, int y, bool notify_v, bool notify_h) {
  x = std::clamp(x, 0, MaxScrollX());
  y = std::clamp(y, 0, MaxScrollY());
  if (x != scroll_x_ || y != scroll_y_) {
    scroll_x_ = x;
    scroll_y_ = y;
    Invalidate();
  }
  UpdateScrollBars();
  UpdateCaret();
  // Sent last, when offsets, bars and caret agree, and sent even if clamping left the position
  // unchanged.
  if (notify_v && (event_mask_ & ENM_SCROLL)) Notify(EN_VSCROLL, nullptr);
  if (notify_h && (event_mask_ & ENM_SCROLL)) Notify(EN_HSCROLL, nullptr);
}

void TextEngine::ScrollCaretIntoView() {
  const RECT view = ViewRect();
  const int page_h = view.bottom - view.top, page_w = view.right - view.left;
  // A page either side of the caret gets its real heights, so that the caret lands where a
  // whole layout would put it, wherever the view goes.
  layout_.MeasureAround(active_, page_h, page_h);
  const CaretPlace caret = layout_.PosFromCp(active_);
  // The offsets are read only after measuring, which may itself have shifted the view's top.
  int x = scroll_x_, y = scroll_y_;
  // The bottom test runs second and wins for a caret taller than the page. With a page of 100 at y
  // 0, a caret at 150 and 20 high gives y = 70.
  if (caret.top < y) y = caret.top;
  if (caret.top + caret.height > y + page_h) y = caret.top + caret.height - page_h;
  if (!layout_.params().wrap) {
    if (caret.x < x) x = caret.x;
    if (caret.x + kCaretWidth > x + page_w) x = caret.x + kCaretWidth - page_w;
  }
  ScrollTo(x, y, false, false);
}

// Tells the host only about differences: each axis has a BarState with what was last sent, so it
// must be updated along with every host call. The horizontal axis has no style while text wraps
// and is skipped.
void TextEngine::UpdateScrollBars() {
  const RECT view = ViewRect();
  struct Axis {
    int bar;
    DWORD style;
    int content;
    int page;
    int pos;
    BarState* state;
  };
  const bool horizontal_allowed = !layout_.params().wrap;
  const Axis axes[] = {
      {SB_VERT, WS_VSCROLL, layout_.height(), static_cast<int>(view.bottom - view.top), scroll_y_,
       &vbar_},
      {SB_HORZ, horizontal_allowed ? WS_HSCROLL : 0, layout_.width() + kCaretWidth,
       static_cast<int>(view.right - view.left), scroll_x_, &hbar_},
  };
  for (const Axis& a : axes) {
    if (!(scroll_bars_ & a.style) || !a.style) continue;
    const bool needed = a.content > a.page;
    BarState& s = *a.state;
    if (scroll_bars_ & ES_DISABLENOSCROLL) {
      if (s.shown != 1) host_->TxShowScrollBar(a.bar, TRUE);
      s.shown = 1;
      if (s.enabled != static_cast<int>(needed))
        host_->TxEnableScrollBar(a.bar, needed ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
      s.enabled = needed;
    } else if (s.shown != static_cast<int>(needed)) {
      host_->TxShowScrollBar(a.bar, needed ? TRUE : FALSE);
      s.shown = needed;
    }
    // The range goes first, so that a position past the old maximum already falls within the new
    // one. The maximum is the whole content, not the last scroll position.
    if (s.max != a.content) {
      host_->TxSetScrollRange(a.bar, 0, a.content, FALSE);
      s.max = a.content;
    }
    if (s.pos != a.pos) {
      host_->TxSetScrollPos(a.bar, a.pos, TRUE);
      s.pos = a.pos;
    }
  }
}

// The caret is recreated only when its height changes, follows active_ on each call, and shows
// only while anchor_ equals active_, that is while nothing is selected.
void TextEngine::UpdateCaret() {
  if (!focused_ || !in_place_active_) return;
  const CaretPlace caret = layout_.PosFromCp(active_);
  if (caret.height != caret_height_) {
    host_->TxCreateCaret(nullptr, kCaretWidth, caret.height);
    caret_height_ = caret.height;
  }
  const POINT p = ContentToClient(caret.x, caret.top);
  host_->TxSetCaretPos(p.x, p.y);
  const bool show = anchor_ == active_;
  if (show != caret_shown_) host_->TxShowCaret(show ? TRUE : FALSE);
  caret_shown_ = show;
}

void TextEngine::Invalidate() { host_->TxInvalidateRect(nullptr, FALSE); }

// Each out pointer may be null. As in UpdateScrollBars, max is the whole content height, and the
// estimates in it count too.
HRESULT TextEngine::TxGetVScroll(LONG* min, LONG* max, LONG* pos, LONG* page, BOOL* enabled) {
  const RECT view = ViewRect();
  if (min) *min = 0;
  if (max) *max = layout_.height();
  if (pos) *pos = scroll_y_;
  if (page) *page = view.bottom - view.top;
  if (enabled) *enabled = layout_.height() > view.bottom - view.top;
  return S_OK;
}

HRESULT TextEngine::TxGetHScroll(LONG* min, LONG* max, LONG* pos, LONG* page, BOOL* enabled) {
  const RECT view = ViewRect();
  const int content = layout_.params().wrap ? static_cast<int>(view.right - view.left)
                                            : layout_.width() + kCaretWidth;
  if (min) *min = 0;
  if (max) *max = content;
  if (pos) *pos = scroll_x_;
  if (page) *page = view.right - view.left;
  if (enabled) *enabled = content > view.right - view.left;
  return S_OK;
}

HRESULT TextEngine::TxGetNaturalSize(DWORD aspect, HDC, HDC, void*, DWORD mode, const SIZEL*,
                                     LONG* width, LONG* height) {
  if (aspect != DVASPECT_CONTENT || !width || !height || !(mode & TXTNS_FITTOCONTENT))
    return E_INVALIDARG;
  if (*width <= 0) return E_INVALIDARG;
  // Lay the text out at the asked width without disturbing the view.
  LayoutParams params = MakeLayoutParams();
  const int insets = inset_px_.left + inset_px_.right + selbar_px_;
  // The text gets what the insets and selbar_px_ leave, at least one pixel: 200 with 3 on either
  // side and selbar_px_ 0 gives 194.
  params.width = std::max(1, static_cast<int>(*width) - insets);
  TextLayout probe(doc_);
  probe.SetParams(params);
  // Otherwise the height would count an estimated line for each paragraph.
  probe.MeasureAll();
  *height = probe.height() + inset_px_.top + inset_px_.bottom;
  return S_OK;
}

// ---- drawing ----

HRESULT TextEngine::TxDraw(DWORD aspect, LONG, void*, void*, HDC draw_dc, HDC, const RECTL* bounds,
                           const RECTL*, RECT* update, BOOL (*)(ULONG_PTR), ULONG_PTR, LONG view) {
  if (aspect != DVASPECT_CONTENT || !draw_dc) return E_INVALIDARG;
  cairo_surface_t* surface = GetDCSurface(draw_dc);
  if (!surface) return E_FAIL;
  const RECT client = client_;
  RECT area = update ? *update : client;
  cairo_t* cr = cairo_create(surface);
  // Embedded objects draw through a device context and not through cr, so it is kept here for the
  // length of Draw only.
  current_dc_ = draw_dc;
  // A given bounds rectangle maps the client origin onto its own.
  if (bounds) {
    cairo_translate(cr, bounds->left - client.left, bounds->top - client.top);
    // Takes the size of bounds but starts at the client's corner, since the translation above
    // already accounts for the place. Draw cuts it to the client rectangle.
    if (!update)
      area = RECT{client.left, client.top, client.left + (bounds->right - bounds->left),
                  client.top + (bounds->bottom - bounds->top)};
  }
  Draw(cr, client, area, view);
  current_dc_ = nullptr;
  cairo_destroy(cr);
  return S_OK;
}

// Clips twice: the background fills the updated part of the client area, insets included, and only
// then does the clip narrow to the view rectangle, which keeps text out of the insets.
void TextEngine::Draw(cairo_t* cr, const RECT& client, const RECT& update, LONG view_id) {
  const RECT clip{std::max(client.left, update.left), std::max(client.top, update.top),
                  std::min(client.right, update.right), std::min(client.bottom, update.bottom)};
  if (clip.right <= clip.left || clip.bottom <= clip.top) return;
  cairo_save(cr);
  cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
  cairo_clip(cr);
  if (back_style_ == TXTBACK_OPAQUE) {
    const COLORREF c = host_->TxGetSysColor(COLOR_WINDOW);
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
    cairo_paint(cr);
  }
  const RECT view = ViewRect();
  cairo_rectangle(cr, view.left, view.top, view.right - view.left, view.bottom - view.top);
  cairo_clip(cr);
  const bool show_selection =
      view_id != TXTVIEW_INACTIVE && !selection_hidden_ && (focused_ || !Has(TXTBIT_HIDESELECTION));
  Colors colors;
  colors.highlight = host_->TxGetSysColor(COLOR_HIGHLIGHT) & 0xFFFFFF;
  colors.highlight_text = host_->TxGetSysColor(COLOR_HIGHLIGHTTEXT) & 0xFFFFFF;
  const POINT origin = ContentToClient(0, 0);
  // The clip in content coordinates, so that the layout can skip what lies outside: clip.top 10,
  // view.top 4 and scroll_y_ 100 give origin.y -96 and y_from 106.
  const int y_from = clip.top - origin.y, y_to = clip.bottom - origin.y;
  const int sel_from = show_selection ? SelMin() : 0, sel_to = show_selection ? SelMax() : 0;
  // The layout calls this for the objects in paragraphs it draws. One without IViewObject is
  // skipped and leaves only its reserved space.
  auto paint_object = [&](int cp, const RECT& content_rect) {
    const EmbeddedObject* object = doc_.ObjectAt(cp);
    if (!object || !object->object) return;
    IViewObject* viewer = nullptr;
    if (FAILED(
            object->object->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&viewer))) ||
        !viewer)
      return;
    const POINT tl = ContentToClient(content_rect.left, content_rect.top);
    // Bounds relative to the client rectangle's top-left.
    const RECTL bounds{tl.x - client.left, tl.y - client.top,
                       tl.x - client.left + (content_rect.right - content_rect.left),
                       tl.y - client.top + (content_rect.bottom - content_rect.top)};
    cairo_save(cr);
    viewer->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, current_dc_, &bounds, nullptr,
                 nullptr, 0);
    cairo_restore(cr);
    viewer->Release();
  };
  // Drawing lays out estimated paragraphs, which may shift scroll_y_ while origin keeps the old
  // value.
  const int painted_top = scroll_y_;
  layout_.Draw(cr, origin.x, origin.y, y_from, y_to, sel_from, sel_to, colors, paint_object);
  cairo_restore(cr);
  // The view's top sat in a paragraph that came out shorter than its estimate: draw again.
  if (scroll_y_ != painted_top) Invalidate();
}

// ---- formats ----

LRESULT TextEngine::SetCharFormat(WPARAM scope, const CHARFORMATW* record) {
  CharFormat over;
  if (!record || !ReadCharFormat(*record, &over)) return FALSE;
  if (scope == SCF_DEFAULT) {
    default_format_ = Overlay(default_format_, over);
    default_format_.mask = kKeptCharMask;
    layout_.SetParams(MakeLayoutParams());
    CHARFORMAT2W out;
    // WriteCharFormat reads cbSize to decide what it fills, so it comes first.
    out.cbSize = sizeof(out);
    WriteCharFormat(default_format_, kKeptCharMask, &out);
    host_->OnTxCharFormatChange(&out);
    Invalidate();
    return TRUE;
  }
  // Without TXTBIT_RICHTEXT each scope but the default one covers the whole text.
  const bool all = (scope & SCF_ALL) || !Has(TXTBIT_RICHTEXT);
  const int from = all ? 0 : SelMin(), to = all ? Length() : SelMax();
  // Maps an interned format to its replacement: the record is laid over the old overrides, and
  // what then equals the default is dropped. Setting a bold run to normal over a normal default
  // leaves no bold override.
  auto apply = [&](int old) {
    return doc_.Intern(Reduce(default_format_, Overlay(doc_.Format(old), over)));
  };
  if (!all && from == to) {
    insert_format_ = apply(InsertionFormat());
    return TRUE;
  }
  doc_.Reformat(from, to, apply);
  if (all) insert_format_ = -1;
  const int first = doc_.ParagraphAt(from), last = doc_.ParagraphAt(to);
  for (int p = first; p <= last; ++p) layout_.InvalidateParagraph(p);
  undo_.Seal();
  Invalidate();
  return TRUE;
}

LRESULT TextEngine::GetCharFormat(WPARAM scope, CHARFORMATW* record) {
  if (!record || !IsCharFormatSize(record->cbSize)) return 0;
  if (scope == SCF_DEFAULT) {
    WriteCharFormat(default_format_, kKeptCharMask, record);
    return record->dwMask;
  }
  const int from = SelMin(), to = SelMax();
  if (from == to) {
    const CharFormat f = Overlay(default_format_, doc_.Format(InsertionFormat()));
    WriteCharFormat(f, kKeptCharMask, record);
    return record->dwMask;
  }
  // Mask bits only for what is the same over the whole selection.
  DWORD mask = kKeptCharMask;
  CharFormat first;
  bool have = false;
  int cp = 0;
  // Compares each run that overlaps the selection with the first one that does. For runs of 5 and
  // 10 characters and a selection from 3 to 8, the overlaps are 3 to 5 and 5 to 8.
  for (const auto& run : doc_.runs()) {
    const int a = std::max(cp, from), b = std::min(cp + run.length, to);
    cp += run.length;
    if (a >= b) continue;
    const CharFormat f = Overlay(default_format_, doc_.Format(run.format));
    if (!have) {
      first = f;
      have = true;
      continue;
    }
    for (DWORD bit = 1; bit; bit <<= 1) {
      if (!(mask & bit)) continue;
      // Narrowed to one bit, Reduce keeps that bit only if the two values differ; it then leaves
      // the reported mask.
      CharFormat x = first, y = f;
      x.mask = y.mask = bit;
      if (!(Reduce(x, y).mask & bit)) continue;
      mask &= ~bit;
    }
  }
  WriteCharFormat(first, mask, record);
  int link_start = 0, link_end = 0;
  // Detected links are not part of the runs, so the flag is added after WriteCharFormat, which
  // overwrites dwEffects and dwMask. Only the selection's first character is tested.
  if (layout_.LinkAt(from, &link_start, &link_end)) {
    record->dwEffects |= CFE_LINK;
    record->dwMask |= CFM_LINK;
  }
  return record->dwMask;
}

LRESULT TextEngine::SetParaFormat(const PARAFORMAT* record) {
  if (!record || !IsParaFormatSize(record->cbSize)) return FALSE;
  const int first = Has(TXTBIT_RICHTEXT) ? doc_.ParagraphAt(SelMin()) : 0;
  const int last = Has(TXTBIT_RICHTEXT) ? doc_.ParagraphAt(SelMax())
                                        : static_cast<int>(doc_.paragraphs().size()) - 1;
  for (int p = first; p <= last; ++p) {
    ParaFormat f = doc_.paragraphs()[p].format;
    ApplyParaFormat(*record, &f);
    doc_.SetParagraphFormat(p, f);
    layout_.InvalidateParagraph(p);
  }
  Invalidate();
  return TRUE;
}

LRESULT TextEngine::GetParaFormat(PARAFORMAT* record) {
  if (!record || !IsParaFormatSize(record->cbSize)) return 0;
  // Values come from the first selected paragraph; a field keeps its bit only if the others agree.
  // Start indents of 720, 720 and 0 clear PFM_STARTINDENT while the record still holds 720.
  const int first = doc_.ParagraphAt(SelMin()), last = doc_.ParagraphAt(SelMax());
  const ParaFormat& f = doc_.paragraphs()[first].format;
  DWORD mask = kKeptParaMask;
  for (int p = first + 1; p <= last; ++p) {
    const ParaFormat& g = doc_.paragraphs()[p].format;
    if (g.start_indent != f.start_indent) mask &= ~PFM_STARTINDENT;
    if (g.right_indent != f.right_indent) mask &= ~PFM_RIGHTINDENT;
    if (g.offset != f.offset) mask &= ~PFM_OFFSET;
    if (g.alignment != f.alignment) mask &= ~PFM_ALIGNMENT;
    if (g.tabs != f.tabs) mask &= ~PFM_TABSTOPS;
  }
  WriteParaFormat(f, mask, record);
  return mask;
}

}  // namespace rtx
