#include "platform/gfx/text_measure_cache.h"

#include <pango/pangocairo.h>

#include <array>
#include <cmath>
#include <vector>

namespace gfx {

namespace {

struct Entry {
  std::string utf8;
  FontDescriptionPtr font;
  TextDecoration decoration;
  GObjectPtr<PangoLayout> layout;
  double height = 0;
  // x of every byte offset where a shaping cluster starts (and of the end); NaN elsewhere.
  std::vector<double> edges;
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

void FillEdges(Entry& e) {
  e.edges.assign(e.utf8.size() + 1, std::nan(""));
  PangoLayoutIter* iter = pango_layout_get_iter(e.layout.get());
  do {
    PangoRectangle logical;
    pango_layout_iter_get_cluster_extents(iter, nullptr, &logical);
    const int index = pango_layout_iter_get_index(iter);
    if (index >= 0 && static_cast<size_t>(index) < e.edges.size())
      e.edges[static_cast<size_t>(index)] = logical.x / static_cast<double>(PANGO_SCALE);
  } while (pango_layout_iter_next_cluster(iter));
  pango_layout_iter_free(iter);
  PangoRectangle logical;
  pango_layout_get_extents(e.layout.get(), nullptr, &logical);
  e.edges[e.utf8.size()] = (logical.x + logical.width) / static_cast<double>(PANGO_SCALE);
  e.height = logical.height / static_cast<double>(PANGO_SCALE);
}

// A cut inside a shaping cluster would measure differently on its own.
bool IsCut(const Entry& e, size_t byte) { return !std::isnan(e.edges[byte]); }

double EdgeX(const Entry& e, size_t byte) { return e.edges[byte]; }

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
  FillEdges(e);
  return PieceExtent(e, 0, utf8.size(), utf8, trim);
}

}  // namespace gfx
