/*
 * Lays a TextDocument out with Pango, one layout per paragraph, and answers questions about
 * places, lines, words and links in it. Paragraphs never laid out count as one estimated line, so
 * that a long text need not be laid out at once. Invalidation marks paragraphs dirty; Measure and
 * Batch lay them out, Realize makes sure the Pango layout itself is there, and UpdateGeometry sums
 * heights into tops and line numbers. Queries need that order: measure or realize, refresh the
 * geometry, then read. OnReplace must follow each change of the document's paragraphs, as paras_
 * runs parallel to them.
 */
#include "platform/text/text_layout.h"

#include "platform/win/utf8_encode.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <memory>

namespace rtx {

namespace {
struct AttrListUnref {
  void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
};
}  // namespace

// A paragraph is estimated (no lines yet), measured (lines and sizes known, layout dropped) or
// realized (layout present). A dirty one may still hold its former lines and layout until
// LayoutParagraph runs.
struct TextLayout::Para {
  // The pango layout and what goes with it (attrs, bytes, links) exist only while realized.
  gfx::GObjectPtr<PangoLayout> layout;
  std::unique_ptr<PangoAttrList, AttrListUnref> attrs;  // kept for the selection's copy
  // Lines, height and width are unknown or stale: the geometry counts the old ones, or one
  // estimated line for a paragraph never laid out.
  bool dirty = true;
  int x = 0;  // origin of the pango layout
  int y = 0;
  int height = 0;
  int width = 0;
  int first_line = 0;
  unsigned drawn = 0;      // the Draw call that last drew it
  std::vector<int> bytes;  // byte index of each cp offset, one past the end included
  std::vector<LineInfo> lines;
  std::vector<LinkSpan> links;
};

namespace {

constexpr int kDefaultTabTwips = 720;
// Past this many pango layouts, drawing drops those of paragraphs it has not drawn lately:
// scrolling through a large text must not keep every paragraph's glyphs.
constexpr int kKeptLayouts = 1024;

template <typename Paras>
int ParaOfLine(const Paras& paras, int line) {
  const auto it = std::upper_bound(paras.begin(), paras.end(), line,
                                   [](int v, const auto& p) { return v < p.first_line; });
  return static_cast<int>(std::max<std::ptrdiff_t>(0, (it - paras.begin()) - 1));
}

guint16 Channel(uint8_t v) { return static_cast<guint16>(v * 257); }

// from and to are byte positions in the UTF-8 text. The list takes over the attribute.
void Insert(PangoAttrList* list, PangoAttribute* attr, int from, int to) {
  attr->start_index = static_cast<guint>(from);
  attr->end_index = static_cast<guint>(to);
  pango_attr_list_insert(list, attr);
}

PangoAttribute* Foreground(COLORREF c) {
  return pango_attr_foreground_new(Channel(GetRValue(c)), Channel(GetGValue(c)),
                                   Channel(GetBValue(c)));
}

std::string Utf8(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) AppendUtf8(out, static_cast<char32_t>(c));
  return out;
}

gfx::FontDescriptionPtr Describe(const CharFormat& f) {
  gfx::FontDescriptionPtr desc(pango_font_description_new());
  pango_font_description_set_family(desc.get(), Utf8(f.face.empty() ? L"Sans" : f.face).c_str());
  // Heights are twips, 20 to a point, and are held to at least one point: 240 becomes 12 *
  // PANGO_SCALE.
  pango_font_description_set_size(desc.get(), std::max<LONG>(f.height, 20) * PANGO_SCALE / 20);
  const int weight = f.weight ? f.weight : ((f.effects & CFE_BOLD) ? FW_BOLD : FW_NORMAL);
  pango_font_description_set_weight(desc.get(),
                                    static_cast<PangoWeight>(std::clamp(weight, 100, 1000)));
  pango_font_description_set_style(
      desc.get(), (f.effects & CFE_ITALIC) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return desc;
}

}  // namespace

TextLayout::TextLayout(const TextDocument& doc) : doc_(doc) {
  context_.reset(pango_font_map_create_context(pango_cairo_font_map_get_default()));
  pango_cairo_context_set_resolution(context_.get(), params_.dpi);
  paras_.resize(doc_.paragraphs().size());
}

TextLayout::~TextLayout() = default;

// A change of width alone while wrapping goes to InvalidateWrapped and may spare paragraphs. Any
// other change renews the font metrics and marks everything dirty.
void TextLayout::SetParams(const LayoutParams& params) {
  if (params == params_) return;
  // With the old width put in, equality means that nothing but the width differs.
  LayoutParams same_but_width = params;
  same_but_width.width = params_.width;
  const bool width_only = params_.wrap && same_but_width == params_;
  params_ = params;
  if (width_only) {
    InvalidateWrapped();
    return;
  }
  pango_cairo_context_set_resolution(context_.get(), params_.dpi);
  gfx::FontDescriptionPtr desc = Describe(params_.base);
  PangoFontMetrics* metrics = pango_context_get_metrics(context_.get(), desc.get(), nullptr);
  descent_ = PANGO_PIXELS(pango_font_metrics_get_descent(metrics));
  pango_font_metrics_unref(metrics);
  gfx::GObjectPtr<PangoLayout> probe(pango_layout_new(context_.get()));
  pango_layout_set_font_description(probe.get(), desc.get());
  // The height of this one-line sample stands in for each paragraph never laid out, and is at
  // least 1 so that paragraph tops keep rising.
  pango_layout_set_text(probe.get(), "x", 1);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(probe.get(), nullptr, &logical);
  estimated_line_ = std::max(1, logical.height);
  InvalidateAll();
}

// Keeps paras_ in step with the document. With 10 paragraphs, first 2, removed 1 and inserted 3,
// grow is 2: the array becomes 12 long, entries 3 to 9 move to 5 to 11, and 2 to 4 start afresh.
void TextLayout::OnReplace(const ParagraphChange& change) {
  // In place: a large paste builds no second array of paragraphs to move in.
  const int old_size = static_cast<int>(paras_.size());
  const int grow = change.inserted - change.removed;
  // Counted before the entries are erased or overwritten, as their layouts go with them.
  for (int i = change.first; i < change.first + change.removed; ++i)
    if (paras_[i].layout) --kept_layouts_;
  if (grow < 0) {
    paras_.erase(paras_.begin() + change.first, paras_.begin() + change.first - grow);
  } else if (grow > 0) {
    paras_.resize(static_cast<size_t>(old_size + grow));
    std::move_backward(paras_.begin() + change.first + change.removed, paras_.begin() + old_size,
                       paras_.end());
  }
  for (int i = change.first; i < change.first + change.inserted; ++i) paras_[i] = Para{};
  // No entry below first_dirty_ may be dirty: Measure starts there and would pass it over.
  first_dirty_ = std::min({first_dirty_, change.first, static_cast<int>(paras_.size())});
  geometry_dirty_ = true;
}

void TextLayout::InvalidateParagraph(int paragraph) {
  if (paragraph < 0 || paragraph >= static_cast<int>(paras_.size())) return;
  paras_[paragraph].dirty = true;
  first_dirty_ = std::min(first_dirty_, paragraph);
  geometry_dirty_ = true;
}

void TextLayout::InvalidateWrapped() {
  // A left-aligned paragraph on one line that fits the new width lays out as before (a scroll
  // bar appearing after a large paste must not lay the whole document out a second time).
  for (size_t i = 0; i < paras_.size(); ++i) {
    Para& para = paras_[i];
    if (para.dirty) continue;
    const ParaFormat& f = doc_.paragraphs()[i].format;
    // Right-aligned and centred text moves with the width even on one line. para.width already
    // includes the indents on both sides.
    if (para.lines.size() != 1 || para.width > params_.width || f.alignment == PFA_RIGHT ||
        f.alignment == PFA_CENTER) {
      para.dirty = true;
      first_dirty_ = std::min(first_dirty_, static_cast<int>(i));
    }
  }
  geometry_dirty_ = true;
}

void TextLayout::InvalidateAll() {
  for (auto& p : paras_) p.dirty = true;
  first_dirty_ = 0;
  geometry_dirty_ = true;
}

// Returns a new list the caller owns. para.bytes and para.links must be filled, since ranges are
// given in bytes. Family, size, weight and slant are added only where a run differs from the base
// font set on the layout.
PangoAttrList* TextLayout::BuildAttributes(int index, const Para& para) {
  const Paragraph& p = doc_.paragraphs()[index];
  PangoAttrList* list = pango_attr_list_new();
  const CharFormat& base = params_.base;
  const int end = p.start + p.length;
  int cp = 0;
  for (const auto& run : doc_.runs()) {
    const int a = std::max(cp, p.start), b = std::min(cp + run.length, end);
    cp += run.length;
    if (a >= b || run.format == 0) {
      if (cp >= end) break;
      continue;
    }
    const CharFormat f = Overlay(base, doc_.Format(run.format));
    const int from = para.bytes[a - p.start], to = para.bytes[b - p.start];
    if (f.face != base.face) Insert(list, pango_attr_family_new(Utf8(f.face).c_str()), from, to);
    if (f.height != base.height)
      Insert(list, pango_attr_size_new(std::max<LONG>(f.height, 20) * PANGO_SCALE / 20), from, to);
    const int weight = f.weight ? f.weight : ((f.effects & CFE_BOLD) ? FW_BOLD : FW_NORMAL);
    const int base_weight =
        base.weight ? base.weight : ((base.effects & CFE_BOLD) ? FW_BOLD : FW_NORMAL);
    if (weight != base_weight)
      Insert(list, pango_attr_weight_new(static_cast<PangoWeight>(std::clamp(weight, 100, 1000))),
             from, to);
    if ((f.effects ^ base.effects) & CFE_ITALIC)
      Insert(
          list,
          pango_attr_style_new((f.effects & CFE_ITALIC) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL),
          from, to);
    if (f.effects & CFE_UNDERLINE)
      Insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), from, to);
    if (f.effects & CFE_STRIKEOUT) Insert(list, pango_attr_strikethrough_new(TRUE), from, to);
    const COLORREF colour = (f.effects & CFE_AUTOCOLOR) ? params_.text_color : f.color;
    Insert(list, Foreground(colour), from, to);
    // Resolving takes a back colour from the default format too; the last test leaves a background
    // only to runs that override it themselves.
    if (!(f.effects & CFE_AUTOBACKCOLOR) && (f.mask & CFM_BACKCOLOR) &&
        (doc_.Format(run.format).mask & CFM_BACKCOLOR)) {
      Insert(list,
             pango_attr_background_new(Channel(GetRValue(f.back)), Channel(GetGValue(f.back)),
                                       Channel(GetBValue(f.back))),
             from, to);
    }
    if (f.offset != 0) {
      // Pango units: 120 twips at 96 dpi are 8 pixels, or 8192.
      const int rise =
          static_cast<int>(static_cast<double>(f.offset) * params_.dpi / 1440.0 * PANGO_SCALE);
      Insert(list, pango_attr_rise_new(rise), from, to);
    }
    if (cp >= end) break;
  }
  for (const auto& link : para.links) {
    const int from = para.bytes[link.start], to = para.bytes[link.start + link.length];
    Insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), from, to);
    Insert(list, Foreground(params_.link_color), from, to);
  }
  for (const auto& placed : doc_.objects()) {
    if (placed.cp < p.start || placed.cp >= end) continue;
    const int w = std::max(1, HimetricToPixels(placed.object->extent.cx, params_.dpi));
    const int h = std::max(1, HimetricToPixels(placed.object->extent.cy, params_.dpi));
    // REO_BELOWBASELINE objects sit on the descent line instead of the baseline.
    const int drop = (placed.object->flags & REO_BELOWBASELINE) ? descent_ : 0;
    // y counts down from the baseline: 20 high with a drop of 4 gives a top of -16 and a bottom 4
    // below the baseline.
    PangoRectangle rect{0, (drop - h) * PANGO_SCALE, w * PANGO_SCALE, h * PANGO_SCALE};
    const int from = para.bytes[placed.cp - p.start];
    Insert(list, pango_attr_shape_new(&rect, &rect), from, para.bytes[placed.cp - p.start + 1]);
  }
  return list;
}

// Rebuilds everything known about one paragraph. The order matters: bytes come first, links from
// the shown text next, and BuildAttributes needs both; lines are read only once width, indent,
// alignment and tabs are set. Refreshing the geometry is left to the caller.
void TextLayout::LayoutParagraph(int index) {
  Para& para = paras_[index];
  const Paragraph& p = doc_.paragraphs()[index];
  std::wstring shown = doc_.text().substr(p.start, p.length);
  if (params_.mask) {
    // Masks character for character, so that document offsets stay valid; object characters stay,
    // as their objects are still drawn.
    for (auto& c : shown)
      if (c != kObjectChar) c = params_.mask;
  }
  std::string utf8;
  utf8.reserve(shown.size());
  // Maps offsets to bytes, with one more entry for the end: a two-byte character after an ASCII
  // one gives 0, 1, 3.
  para.bytes.resize(shown.size() + 1);
  for (size_t i = 0; i < shown.size(); ++i) {
    para.bytes[i] = static_cast<int>(utf8.size());
    AppendUtf8(utf8, static_cast<char32_t>(shown[i]));
  }
  para.bytes[shown.size()] = static_cast<int>(utf8.size());
  para.links.clear();
  if (params_.detect_links && !params_.mask) para.links = FindLinks(shown);

  if (!para.layout) {
    para.layout.reset(pango_layout_new(context_.get()));
    ++kept_layouts_;
  }
  PangoLayout* layout = para.layout.get();
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  gfx::FontDescriptionPtr desc = Describe(params_.base);
  pango_layout_set_font_description(layout, desc.get());
  PangoAttrList* attrs = BuildAttributes(index, para);
  pango_layout_set_attributes(layout, attrs);
  // The layout holds its own reference; this one passes to the paragraph and lets Draw restore the
  // attributes.
  para.attrs.reset(attrs);

  const ParaFormat& f = p.format;
  const int start = TwipsToPixels(f.start_indent, params_.dpi);
  const int offset = TwipsToPixels(f.offset, params_.dpi);
  const int right = TwipsToPixels(f.right_indent, params_.dpi);
  // The first line sits at start and later ones at start plus offset. With start 48 and offset
  // -16, x is 32 and Pango's indent 16, so the first line is at 48 and the rest at 32. With offset
  // 16, x stays 48 and the indent of -16 shifts the later lines to 64.
  para.x = std::max(0, start + std::min(0, offset));
  pango_layout_set_indent(layout, -offset * PANGO_SCALE);
  if (params_.wrap) {
    // At least one pixel, because a negative width would turn wrapping off.
    pango_layout_set_width(layout, std::max(1, params_.width - para.x - right) * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  } else {
    pango_layout_set_width(layout, -1);
  }
  pango_layout_set_alignment(layout, f.alignment == PFA_RIGHT    ? PANGO_ALIGN_RIGHT
                                     : f.alignment == PFA_CENTER ? PANGO_ALIGN_CENTER
                                                                 : PANGO_ALIGN_LEFT);
  const bool explicit_tabs = !f.tabs.empty();
  PangoTabArray* tabs =
      pango_tab_array_new(explicit_tabs ? static_cast<int>(f.tabs.size()) : 1, TRUE);
  if (explicit_tabs) {
    for (size_t i = 0; i < f.tabs.size(); ++i)
      pango_tab_array_set_tab(tabs, static_cast<int>(i), PANGO_TAB_LEFT,
                              TwipsToPixels(f.tabs[i], params_.dpi));
  } else {
    // Pango repeats the last interval beyond the final stop, so a single one is enough for even
    // spacing.
    pango_tab_array_set_tab(tabs, 0, PANGO_TAB_LEFT, TwipsToPixels(kDefaultTabTwips, params_.dpi));
  }
  pango_layout_set_tabs(layout, tabs);
  pango_tab_array_free(tabs);

  para.lines.clear();
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  // Even an empty paragraph has one line, which makes lines.back() below valid.
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(it, nullptr, &logical);
    LineInfo info;
    info.top = PANGO_PIXELS_FLOOR(logical.y);
    info.height = std::max(1, PANGO_PIXELS_CEIL(logical.y + logical.height) - info.top);
    info.baseline = PANGO_PIXELS(pango_layout_iter_get_baseline(it)) - info.top;
    info.start = OffsetOf(para, line->start_index);
    info.length = OffsetOf(para, line->start_index + line->length) - info.start;
    para.lines.push_back(info);
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  para.height = std::max(para.lines.back().top + para.lines.back().height, logical.height);
  para.width = para.x + logical.x + logical.width + right;
  para.dirty = false;
  ++layout_runs_;
}

// Gives up the Pango layout but keeps lines, height and width, so the geometry stands. The swaps
// release the memory, which clear() would keep.
void TextLayout::DropLayout(int index) {
  Para& para = paras_[index];
  if (para.layout) --kept_layouts_;
  para.layout.reset();
  para.attrs.reset();
  std::vector<int>().swap(para.bytes);
  std::vector<LinkSpan>().swap(para.links);
}

// Walks all paragraphs, hence the flag: the work is done once after a series of changes. Width
// counts only clean paragraphs, while stale heights still count until replaced.
void TextLayout::UpdateGeometry() {
  if (!geometry_dirty_) return;
  int y = 0, lines = 0, width = 0;
  for (Para& para : paras_) {
    para.y = y;
    para.first_line = lines;
    if (para.lines.empty()) {
      y += estimated_line_;
      ++lines;
    } else {
      y += para.height;
      lines += static_cast<int>(para.lines.size());
      if (!para.dirty) width = std::max(width, para.width);
    }
  }
  height_ = y;
  lines_ = lines;
  width_ = width;
  geometry_dirty_ = false;
}

// Lays out estimated paragraphs one after another; once done, the geometry is brought up to
// date and the view's top put back on its text (only paragraphs at or above it move it).
class TextLayout::Batch {
 public:
  explicit Batch(TextLayout* layout) : layout_(layout) {}
  // Runs when the batch ends. Example: the view's top is 5 pixels into a paragraph at 100; one
  // above it grows by 30, so the paragraph is at 130 and the top becomes 135.
  ~Batch() {
    if (lowest_ == INT_MAX) return;
    layout_->geometry_dirty_ = true;
    layout_->UpdateGeometry();
    if (anchor_ < 0 || lowest_ > anchor_) return;
    // The offset is cut to the new height, in case the anchor itself came out shorter.
    const Para& para = layout_->paras_[anchor_];
    *layout_->view_top_ = para.y + std::min(offset_, para.height);
  }
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  // Answers whether the paragraph was estimated; `keep` keeps its pango layout.
  bool Measure(int index, bool keep) {
    if (!layout_->paras_[index].dirty) return false;
    if (lowest_ == INT_MAX && layout_->view_top_) {
      // The geometry is still the one the view's top was set in.
      anchor_ = layout_->ParaAtY(*layout_->view_top_);
      offset_ = *layout_->view_top_ - layout_->paras_[anchor_].y;
    }
    lowest_ = std::min(lowest_, index);
    layout_->LayoutParagraph(index);
    if (!keep) layout_->DropLayout(index);
    return true;
  }

 private:
  TextLayout* layout_;
  int lowest_ = INT_MAX;
  int anchor_ = -1;  // the paragraph at the view's top
  int offset_ = 0;   // of the view's top into it
};

void TextLayout::Measure(int first, int last, bool keep) {
  first = std::max(first, first_dirty_);
  last = std::min(last, static_cast<int>(paras_.size()) - 1);
  Batch batch(this);
  for (int i = first; i <= last; ++i) batch.Measure(i, keep);
}

// Afterwards the paragraph has its Pango layout, bytes and links. One that was only measured is
// laid out a second time, and the geometry is marked dirty if the result differs, so callers
// refresh it before reading y.
void TextLayout::Realize(int index) {
  Measure(index, index, true);
  Para& para = paras_[index];
  if (para.layout) return;
  const int height = para.height;
  const size_t lines = para.lines.size();
  LayoutParagraph(index);
  if (para.height != height || para.lines.size() != lines) geometry_dirty_ = true;
}

bool TextLayout::complete() {
  const int n = static_cast<int>(paras_.size());
  while (first_dirty_ < n && !paras_[first_dirty_].dirty) ++first_dirty_;
  return first_dirty_ >= n;
}

// Measures in slices: from the view's top to the end, then from first_dirty_ up to the starting
// point. It stops at the paragraph count or at the deadline, which is read after every 16 laid
// out, so a tiny budget still makes progress.
bool TextLayout::MeasureSome(std::chrono::microseconds budget, int most) {
  if (complete()) return true;
  const auto deadline = std::chrono::steady_clock::now() + budget;
  const int n = static_cast<int>(paras_.size());
  const int start = view_top_ ? ParaAtY(*view_top_) : first_dirty_;
  {
    Batch batch(this);
    int made = 0;
    // Answers false once the work is up (the clock is read every few paragraphs: it costs).
    const auto run = [&](int from, int to) {
      for (int i = from; i < to; ++i) {
        if (!batch.Measure(i, false)) continue;
        if (++made >= most) return false;
        if (made % 16 == 0 && std::chrono::steady_clock::now() >= deadline) return false;
      }
      return true;
    };
    if (run(start, n)) run(first_dirty_, start);
  }
  return complete();
}

// Only the paragraph holding cp keeps its layout, since ScrollCaretIntoView asks for the caret's
// place in it next. The walk then goes outward each way until the given pixels are covered;
// paragraphs measured earlier count toward them.
void TextLayout::MeasureAround(int cp, int above, int below) {
  if (paras_.empty()) return;
  UpdateGeometry();
  const int index = doc_.ParagraphAt(std::clamp(cp, 0, doc_.length()));
  Batch batch(this);
  batch.Measure(index, true);
  for (int i = index - 1, span = 0; i >= 0 && span < above; --i) {
    batch.Measure(i, false);
    span += paras_[i].height;
  }
  const int n = static_cast<int>(paras_.size());
  for (int i = index + 1, span = 0; i < n && span < below; ++i) {
    batch.Measure(i, false);
    span += paras_[i].height;
  }
}

void TextLayout::MeasureBetween(int y, int cp) {
  if (paras_.empty()) return;
  const int a = ParaAtY(y);
  const int b = doc_.ParagraphAt(std::clamp(cp, 0, doc_.length()));
  Measure(std::min(a, b), std::max(a, b), false);
}

void TextLayout::MeasureAll() { Measure(0, static_cast<int>(paras_.size()) - 1, false); }

void TextLayout::MeasureTo(int y) {
  // Repeats because real heights shift the text: if the first ones come out shorter than
  // estimated, later paragraphs, still estimated, rise to y. Each round lays out at least the
  // paragraph at first_dirty_, so it ends.
  while (!complete()) {
    const int index = ParaAtY(y);
    if (index < first_dirty_) return;
    Measure(first_dirty_, index, false);
  }
}

void TextLayout::MeasureThroughLine(int line) {
  while (!complete()) {
    UpdateGeometry();
    const int index = ParaOfLine(paras_, line);
    if (index < first_dirty_) return;
    Measure(first_dirty_, index, false);
  }
}

int TextLayout::height() {
  UpdateGeometry();
  return height_;
}

int TextLayout::width() {
  UpdateGeometry();
  return width_;
}

// An exact count needs every paragraph laid out, so the first call on a long text is costly.
int TextLayout::line_count() {
  MeasureAll();
  UpdateGeometry();
  return lines_;
}

int TextLayout::ByteOf(const Para& para, int offset) const {
  return para.bytes[std::clamp<size_t>(offset, 0, para.bytes.size() - 1)];
}

// A byte inside a character gives the next offset: with bytes 0, 1, 3, byte 2 gives offset 2. Past
// the end it gives the last one.
int TextLayout::OffsetOf(const Para& para, int byte) const {
  const auto it = std::lower_bound(para.bytes.begin(), para.bytes.end(), byte);
  if (it == para.bytes.end()) return static_cast<int>(para.bytes.size() - 1);
  return static_cast<int>(it - para.bytes.begin());
}

int TextLayout::LineIndexIn(const Para& para, int offset) const {
  int k = 0;
  for (size_t i = 1; i < para.lines.size(); ++i)
    if (para.lines[i].start <= offset) k = static_cast<int>(i);
  return k;
}

// A y above the text gives the first paragraph and one below it the last. Refreshes the geometry
// itself, so callers need not do so first.
int TextLayout::ParaAtY(int y) {
  UpdateGeometry();
  const auto it = std::upper_bound(paras_.begin(), paras_.end(), y,
                                   [](int v, const Para& p) { return v < p.y; });
  return static_cast<int>(std::max<std::ptrdiff_t>(0, (it - paras_.begin()) - 1));
}

int TextLayout::LineFromCp(int cp) {
  cp = std::clamp(cp, 0, doc_.length());
  const int index = doc_.ParagraphAt(cp);
  // The line number counts all lines above, so everything up to here has to be measured.
  Measure(0, index, false);
  UpdateGeometry();
  const Para& para = paras_[index];
  return para.first_line + LineIndexIn(para, cp - doc_.paragraphs()[index].start);
}

int TextLayout::LineStart(int line) {
  MeasureThroughLine(line);
  UpdateGeometry();
  if (line < 0 || line >= lines_) return -1;
  const int index = ParaOfLine(paras_, line);
  return doc_.paragraphs()[index].start +
         paras_[index].lines[line - paras_[index].first_line].start;
}

int TextLayout::LineLength(int line) {
  MeasureThroughLine(line);
  UpdateGeometry();
  if (line < 0 || line >= lines_) return 0;
  const int index = ParaOfLine(paras_, line);
  return paras_[index].lines[line - paras_[index].first_line].length;
}

int TextLayout::ParagraphTop(int paragraph) {
  UpdateGeometry();
  if (paragraph >= static_cast<int>(paras_.size())) return height_;
  return paras_[std::max(paragraph, 0)].y;
}

int TextLayout::LineTop(int line) {
  MeasureThroughLine(std::max(line, 0));
  UpdateGeometry();
  line = std::clamp(line, 0, lines_ - 1);
  const int index = ParaOfLine(paras_, line);
  return paras_[index].y + paras_[index].lines[line - paras_[index].first_line].top;
}

int TextLayout::LineAtY(int y) {
  const int index = ParaAtY(y);
  // Laying the paragraph out leaves its top in place; those above it then move it, not the
  // line picked in it.
  Measure(index, index, false);
  UpdateGeometry();
  const Para& para = paras_[index];
  int k = 0;
  for (size_t i = 1; i < para.lines.size(); ++i)
    if (para.y + para.lines[i].top <= y) k = static_cast<int>(i);
  Measure(0, index - 1, false);
  UpdateGeometry();
  return para.first_line + k;
}

void TextLayout::LineAround(int cp, int* start, int* length) {
  cp = std::clamp(cp, 0, doc_.length());
  const int index = doc_.ParagraphAt(cp);
  // The result is in document positions, so unlike LineFromCp nothing above has to be measured.
  Measure(index, index, false);
  const Para& para = paras_[index];
  const LineInfo& line = para.lines[LineIndexIn(para, cp - doc_.paragraphs()[index].start)];
  *start = doc_.paragraphs()[index].start + line.start;
  *length = line.length;
}

// Moves a signed number of lines from the one at y, across paragraphs, and gives the top of the
// line reached; it stops at the first or last line of the text. Only paragraphs passed on the way
// are laid out.
int TextLayout::LineTopAway(int y, int lines) {
  int index = ParaAtY(y);
  Measure(index, index, false);
  UpdateGeometry();
  int k = 0;
  for (size_t i = 1; i < paras_[index].lines.size(); ++i)
    if (paras_[index].y + paras_[index].lines[i].top <= y) k = static_cast<int>(i);
  const int n = static_cast<int>(paras_.size());
  int left = lines < 0 ? -lines : lines;
  {
    // One batch: the walk needs line counts, not places.
    Batch batch(this);
    while (left > 0) {
      const int here = static_cast<int>(paras_[index].lines.size());
      if (lines > 0) {
        if (k + left < here) {
          k += left;
          break;
        }
        if (index + 1 >= n) {
          k = here - 1;
          break;
        }
        left -= here - k;
        ++index;
        batch.Measure(index, false);
        k = 0;
      } else {
        if (k >= left) {
          k -= left;
          break;
        }
        if (index == 0) {
          k = 0;
          break;
        }
        left -= k + 1;
        --index;
        batch.Measure(index, false);
        k = static_cast<int>(paras_[index].lines.size()) - 1;
      }
    }
  }
  UpdateGeometry();
  return paras_[index].y + paras_[index].lines[k].top;
}

CaretPlace TextLayout::PosFromCp(int cp) {
  cp = std::clamp(cp, 0, doc_.length());
  const int index = doc_.ParagraphAt(cp);
  Realize(index);
  UpdateGeometry();
  const Para& para = paras_[index];
  const int offset = std::min(cp - doc_.paragraphs()[index].start, doc_.paragraphs()[index].length);
  PangoRectangle strong;
  pango_layout_get_cursor_pos(para.layout.get(), ByteOf(para, offset), &strong, nullptr);
  const int x = strong.x;
  const int line = LineIndexIn(para, offset);
  const LineInfo& info = para.lines[line];
  return CaretPlace{para.x + PANGO_PIXELS(x), para.y + info.top, info.height};
}

int TextLayout::CpFromPoint(int x, int y) {
  const int index = ParaAtY(y);
  Realize(index);
  UpdateGeometry();
  const Para& para = paras_[index];
  const Paragraph& p = doc_.paragraphs()[index];
  // Held inside the paragraph, so a point above or below the text hits its first or last line.
  const int local_y = std::clamp(y - para.y, 0, std::max(0, para.height - 1));
  int byte = 0, trailing = 0;
  pango_layout_xy_to_index(para.layout.get(), (x - para.x) * PANGO_SCALE, local_y * PANGO_SCALE,
                           &byte, &trailing);
  // byte names the character hit; trailing is 0 on its leading half and otherwise steps past it,
  // so the nearer edge is taken.
  int offset = OffsetOf(para, byte) + trailing;
  int k = 0;
  for (size_t i = 1; i < para.lines.size(); ++i)
    if (para.lines[i].top <= local_y) k = static_cast<int>(i);
  const LineInfo& line = para.lines[k];
  offset = std::clamp(offset, line.start, line.start + line.length);
  return p.start + std::min(offset, p.length);
}

int TextLayout::WordStart(int cp) {
  cp = std::clamp(cp, 0, doc_.length());
  const int index = doc_.ParagraphAt(cp);
  Realize(index);
  const Paragraph& p = doc_.paragraphs()[index];
  int n = 0;
  // Pango gives one entry per character plus one for the end, so offset p.length is a valid index.
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(paras_[index].layout.get(), &n);
  int offset = std::min(cp - p.start, p.length);
  while (offset > 0 && !attrs[offset].is_word_start) --offset;
  return p.start + offset;
}

int TextLayout::WordEnd(int cp) {
  cp = std::clamp(cp, 0, doc_.length());
  const int index = doc_.ParagraphAt(cp);
  Realize(index);
  const Paragraph& p = doc_.paragraphs()[index];
  int n = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(paras_[index].layout.get(), &n);
  int offset = std::min(cp - p.start, p.length);
  // Moves at least one character, so that a call made at the end of a word goes on to the next
  // end.
  if (offset < p.length) ++offset;
  while (offset < p.length && !attrs[offset].is_word_end) ++offset;
  return p.start + offset;
}

bool TextLayout::LinkAt(int cp, int* start, int* end) {
  if (cp < 0 || cp >= doc_.length()) return false;
  const int index = doc_.ParagraphAt(cp);
  // Links exist only while the paragraph is realized. start and end are written only on success,
  // and end is exclusive.
  Realize(index);
  const int offset = cp - doc_.paragraphs()[index].start;
  for (const auto& link : paras_[index].links) {
    if (offset >= link.start && offset < link.start + link.length) {
      *start = doc_.paragraphs()[index].start + link.start;
      *end = *start + link.length;
      return true;
    }
  }
  return false;
}

RECT TextLayout::ObjectRect(int cp) {
  const EmbeddedObject* object = doc_.ObjectAt(cp);
  if (!object) return RECT{};
  const int index = doc_.ParagraphAt(cp);
  Realize(index);
  UpdateGeometry();
  const Para& para = paras_[index];
  const int offset = cp - doc_.paragraphs()[index].start;
  PangoRectangle pos;
  pango_layout_index_to_pos(para.layout.get(), ByteOf(para, offset), &pos);
  const LineInfo& line = para.lines[LineIndexIn(para, offset)];
  const int w = std::max(1, HimetricToPixels(object->extent.cx, params_.dpi));
  const int h = std::max(1, HimetricToPixels(object->extent.cy, params_.dpi));
  // The width is negative for right-to-left text; the smaller edge is the left one either way.
  const int left = para.x + PANGO_PIXELS(std::min(pos.x, pos.x + pos.width));
  // Mirrors the shape set in BuildAttributes, so the object fills the room left for it.
  const int bottom =
      para.y + line.top + line.baseline + ((object->flags & REO_BELOWBASELINE) ? descent_ : 0);
  return RECT{left, bottom - h, left + w, bottom};
}

// Paints the paragraphs that meet y_from to y_to, each in the order highlight, text, objects. What
// shows is laid out beforehand, and a paragraph realized in the loop can move only those below it,
// which is why the geometry is refreshed on every turn.
void TextLayout::Draw(cairo_t* cr, double ox, double oy, int y_from, int y_to, int sel_from,
                      int sel_to, const Colors& colors, const ObjectPainter& paint_object) {
  const int n = static_cast<int>(paras_.size());
  const int start = ParaAtY(y_from);
  ++draws_;
  {
    // What shows is laid out first, in one go: it moves only what lies below it.
    Batch batch(this);
    for (int i = start, bottom = paras_[start].y; i < n && bottom < y_to; ++i) {
      batch.Measure(i, true);
      bottom += paras_[i].height;
    }
  }
  auto set_colour = [cr](COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
  };
  const COLORREF base_colour =
      (params_.base.effects & CFE_AUTOCOLOR) ? params_.text_color : params_.base.color;
  for (int i = start; i < n; ++i) {
    UpdateGeometry();
    if (paras_[i].y >= y_to) break;
    if (paras_[i].y + paras_[i].height <= y_from) continue;
    Realize(i);
    Para& para = paras_[i];
    para.drawn = draws_;
    const Paragraph& p = doc_.paragraphs()[i];
    // Relative to the paragraph, with one extra position for its mark. For start 10, length 5 and
    // a selection of 12 to 20, a is 2 and b is 6; b beyond 5 means the mark is selected.
    const int a = std::max(sel_from, p.start) - p.start;
    const int b = std::min(sel_to, p.start + p.length + 1) - p.start;
    const bool selected = a < b;
    PangoLayout* layout = para.layout.get();
    if (selected) {
      set_colour(colors.highlight);
      const int from = ByteOf(para, a), to = ByteOf(para, std::min(b, p.length));
      const bool with_mark = b > p.length && i + 1 < static_cast<int>(paras_.size());
      for (size_t k = 0; k < para.lines.size(); ++k) {
        const LineInfo& info = para.lines[k];
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout, static_cast<int>(k));
        int* ranges = nullptr;
        int n = 0;
        pango_layout_line_get_x_ranges(line, from, to, &ranges, &n);
        for (int r = 0; r < n; ++r) {
          const double x0 = PANGO_PIXELS(ranges[2 * r]), x1 = PANGO_PIXELS(ranges[2 * r + 1]);
          if (x1 > x0)
            cairo_rectangle(cr, ox + para.x + x0, oy + para.y + info.top, x1 - x0, info.height);
        }
        g_free(ranges);
        if (with_mark && k + 1 == para.lines.size()) {
          PangoRectangle end;
          pango_layout_get_cursor_pos(layout, ByteOf(para, p.length), &end, nullptr);
          // A narrow block after the last line stands for the mark: a quarter of the line height,
          // so 5 for 20, and at least 2.
          cairo_rectangle(cr, ox + para.x + PANGO_PIXELS(end.x), oy + para.y + info.top,
                          std::max(2, info.height / 4), info.height);
        }
      }
      cairo_fill(cr);
      // Selected text gets its colour from a copy, so para.attrs stays as built and can be put
      // back after drawing; otherwise the highlight colour would stay in the layout.
      PangoAttrList* copy = pango_attr_list_copy(para.attrs.get());
      Insert(copy, Foreground(colors.highlight_text), from, to);
      pango_layout_set_attributes(layout, copy);
      pango_attr_list_unref(copy);
    }
    set_colour(base_colour);
    cairo_move_to(cr, ox + para.x, oy + para.y);
    pango_cairo_show_layout(cr, layout);
    if (selected) pango_layout_set_attributes(layout, para.attrs.get());
    if (paint_object) {
      for (const auto& placed : doc_.objects()) {
        if (placed.cp >= p.start && placed.cp < p.start + p.length)
          paint_object(placed.cp, ObjectRect(placed.cp));
      }
    }
  }
  if (kept_layouts_ <= kKeptLayouts) return;
  // Drops what this call did not draw, so the visible paragraphs keep their layouts even if they
  // alone exceed the limit.
  for (int i = 0; i < n; ++i)
    if (paras_[i].drawn != draws_) DropLayout(i);
}

}  // namespace rtx
