#include "platform/gfx/text_measure_cache.h"

#include <pango/pangocairo.h>

#include <array>

namespace gfx {

namespace {

struct Entry {
  std::string utf8;
  FontDescriptionPtr font;
  TextDecoration decoration;
  GObjectPtr<PangoLayout> layout;
  double height = 0;
};

constexpr size_t kEntries = 8;

struct Cache {
  std::array<Entry, kEntries> entries;
  size_t next = 0;
};

Cache& ThreadCache() {
  thread_local Cache cache;
  return cache;
}

bool SameDecoration(const TextDecoration& a, const TextDecoration& b) {
  return a.underline == b.underline && a.strikeout == b.strikeout;
}

double X(PangoLayout* layout, int index) {
  PangoRectangle pos;
  pango_layout_index_to_pos(layout, index, &pos);
  return pos.x / static_cast<double>(PANGO_SCALE);
}

bool IsCut(const Entry& e, size_t byte) {
  if (byte == 0 || byte >= e.utf8.size()) return true;
  const int offset =
      static_cast<int>(g_utf8_pointer_to_offset(e.utf8.c_str(), e.utf8.c_str() + byte));
  int n_attrs = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(e.layout.get(), &n_attrs);
  return offset >= n_attrs || attrs[offset].is_cursor_position;
}

double EdgeX(const Entry& e, size_t byte) {
  if (byte >= e.utf8.size()) {
    PangoRectangle logical;
    pango_layout_get_extents(e.layout.get(), nullptr, &logical);
    return logical.width / static_cast<double>(PANGO_SCALE);
  }
  return X(e.layout.get(), static_cast<int>(byte));
}

// The bytes [start, start + length) of the entry's text, as `utf8` spells them.
TextExtent PieceExtent(const Entry& e, size_t start, size_t length, const std::string& utf8,
                       bool trim) {
  if (length == 0) return {};
  size_t end = length;
  if (trim) {
    size_t ink = length;
    while (ink > 0 && utf8[ink - 1] == ' ') --ink;
    if (ink > 0) end = ink;
  }
  return {EdgeX(e, start + end) - EdgeX(e, start), e.height};
}

}  // namespace

void TextMeasureCache::Clear() {
  Cache& cache = ThreadCache();
  for (Entry& e : cache.entries) e = Entry();
  cache.next = 0;
}

bool TextMeasureCache::Accepts(const std::string& utf8) {
  for (const char* p = utf8.c_str(); *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029) return false;
    if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
        (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) ||
        (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x200F || c == 0x202B || c == 0x202E)
      return false;
  }
  return true;
}

TextExtent TextMeasureCache::MeasureLine(const std::string& utf8, const PangoFontDescription* font,
                                         TextDecoration decoration, bool trim) {
  Cache& cache = ThreadCache();
  for (const Entry& e : cache.entries) {
    if (!e.layout || e.utf8.size() < utf8.size() || !SameDecoration(e.decoration, decoration) ||
        !pango_font_description_equal(e.font.get(), font))
      continue;
    // A piece of a text already shaped (a prefix as a run grows, the rest of a run after a
    // line break): the distance between its edges. A cut inside a cluster would measure
    // differently on its own, so such pieces are shaped anew.
    const size_t start = e.utf8.find(utf8);
    if (start == std::string::npos || !IsCut(e, start) || !IsCut(e, start + utf8.size())) continue;
    return PieceExtent(e, start, utf8.size(), utf8, trim);
  }
  Entry& e = cache.entries[cache.next];
  cache.next = (cache.next + 1) % kEntries;
  e.layout = CreateTextLayout(utf8, font, decoration);
  e.utf8 = utf8;
  e.font.reset(pango_font_description_copy(font));
  e.decoration = decoration;
  PangoRectangle logical;
  pango_layout_get_extents(e.layout.get(), nullptr, &logical);
  e.height = logical.height / static_cast<double>(PANGO_SCALE);
  return PieceExtent(e, 0, utf8.size(), utf8, trim);
}

}  // namespace gfx
