#include "platform/gfx/text_pango.h"

#include "platform/gfx/wide_text.h"
#include "platform/win/utf8_encode.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace gfx {

namespace {

// One context per thread: pango contexts are not thread-safe, and every layout made on the same
// context measures and draws alike. Glyph positions stay fractional, as GDI+ measures them.
PangoContext* SharedContext() {
  thread_local GObjectPtr<PangoContext> context = [] {
    GObjectPtr<PangoContext> c(pango_font_map_create_context(pango_cairo_font_map_get_default()));
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(c.get(), options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(c.get(), 96.0);
    pango_context_set_round_glyph_positions(c.get(), FALSE);
    return c;
  }();
  return context.get();
}

bool IsHighSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Characters that make a grapheme cluster of their own whatever stands beside them (printable
// ASCII, Latin-1 and Latin Extended, CJK punctuation, ideographs and full-width forms): text of
// only these may be cut anywhere, which most captions are, without running the break algorithm.
bool StandsAlone(uint32_t c) {
  return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0x24F) || (c >= 0x3000 && c <= 0x3029) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xFF01 && c <= 0xFF60);
}

}  // namespace

void PrepareText() { pango_cairo_font_map_get_default(); }

FontDescriptionPtr DescribeLogfont(const LOGFONTW& font) {
  std::wstring face(font.lfFaceName, wcsnlen(font.lfFaceName, LF_FACESIZE));
  if (face.empty()) return nullptr;
  FontDescriptionPtr desc(pango_font_description_new());
  std::string name = WideToUtf8Text(face);
  pango_font_description_set_family(desc.get(), name.c_str());
  const int weight = font.lfWeight > 0 ? std::min(font.lfWeight, 1000) : 400;
  pango_font_description_set_weight(desc.get(), static_cast<PangoWeight>(weight));
  pango_font_description_set_style(desc.get(),
                                   font.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  const int pixels = font.lfHeight ? std::abs(font.lfHeight) : 12;
  pango_font_description_set_absolute_size(desc.get(), pixels * static_cast<double>(PANGO_SCALE));
  return desc;
}

GObjectPtr<PangoLayout> CreateTextLayout(const std::string& utf8, const PangoFontDescription* font,
                                         TextDecoration decoration) {
  GObjectPtr<PangoLayout> layout(pango_layout_new(SharedContext()));
  if (font) pango_layout_set_font_description(layout.get(), font);
  pango_layout_set_text(layout.get(), utf8.data(), static_cast<int>(utf8.size()));
  if (decoration.underline || decoration.strikeout) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (decoration.underline)
      pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (decoration.strikeout) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout.get(), attrs);
    pango_attr_list_unref(attrs);
  }
  return layout;
}

unsigned TextContextSerial() { return pango_context_get_serial(SharedContext()); }

TextExtent MeasureTextLayout(PangoLayout* layout, bool trim_trailing_spaces) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  TextExtent extent{logical.width / static_cast<double>(PANGO_SCALE),
                    logical.height / static_cast<double>(PANGO_SCALE)};
  if (!trim_trailing_spaces) return extent;
  const char* text = pango_layout_get_text(layout);
  const int length = static_cast<int>(std::strlen(text));
  int end = length;
  while (end > 0 && text[end - 1] == ' ') --end;
  if (end == length || end == 0) return extent;
  // The widest line edge before the trailing spaces: the x of the index where they start.
  PangoRectangle pos;
  pango_layout_index_to_pos(layout, end, &pos);
  double trimmed = pos.x / static_cast<double>(PANGO_SCALE);
  if (pango_layout_get_line_count(layout) == 1 && trimmed < extent.width) extent.width = trimmed;
  return extent;
}

std::vector<bool> ClusterBoundaries(const wchar_t* text, size_t count) {
  std::vector<bool> allowed(count + 1, true);
  if (std::all_of(text, text + count,
                  [](wchar_t c) { return StandsAlone(static_cast<uint32_t>(c)); }))
    return allowed;
  // UTF-8 of the code points, remembering which wide index starts each code point.
  std::string utf8;
  std::vector<size_t> starts;
  utf8.reserve(count);
  starts.reserve(count + 1);
  for (size_t i = 0; i < count; ++i) {
    uint32_t c = static_cast<uint32_t>(text[i]);
    starts.push_back(i);
    if (IsHighSurrogate(c) && i + 1 < count && IsLowSurrogate(static_cast<uint32_t>(text[i + 1]))) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text[i + 1]) - 0xDC00);
      allowed[i + 1] = false;
      ++i;
    } else if (c == 0 || c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c)) {
      c = 0xFFFD;
    }
    AppendUtf8(utf8, c);
  }
  starts.push_back(count);
  std::vector<PangoLogAttr> attrs(starts.size());
  pango_get_log_attrs(utf8.data(), static_cast<int>(utf8.size()), -1, pango_language_get_default(),
                      attrs.data(), static_cast<int>(attrs.size()));
  for (size_t k = 1; k + 1 < starts.size(); ++k)
    if (!attrs[k].is_cursor_position) allowed[starts[k]] = false;
  return allowed;
}

}  // namespace gfx
