#include "platform/gfx/text_measure_cache.h"

#include "platform/gfx/text_cache.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <vector>

namespace gfx {

namespace {

// What measuring a line keeps: its height and the x of every byte offset where a shaping
// cluster starts (and of the end); NaN elsewhere.
struct Measured {
  double height = 0;
  std::vector<double> edges;
};

// Enough for every caption of a few windows repainting in turn.
constexpr size_t kEntries = 512;
// Pieces are looked for in the texts measured last: a run and its prefixes come together.
constexpr size_t kRecentForPieces = 8;

TextCache<Measured>& ThreadCache() {
  thread_local TextCache<Measured> cache(kEntries);
  return cache;
}

Measured Shape(const std::string& utf8, const PangoFontDescription* font,
               TextDecoration decoration) {
  GObjectPtr<PangoLayout> layout = CreateTextLayout(utf8, font, decoration);
  Measured m;
  m.edges.assign(utf8.size() + 1, std::nan(""));
  PangoLayoutIter* iter = pango_layout_get_iter(layout.get());
  do {
    PangoRectangle logical;
    pango_layout_iter_get_cluster_extents(iter, nullptr, &logical);
    const int index = pango_layout_iter_get_index(iter);
    if (index >= 0 && static_cast<size_t>(index) < m.edges.size())
      m.edges[static_cast<size_t>(index)] = logical.x / static_cast<double>(PANGO_SCALE);
  } while (pango_layout_iter_next_cluster(iter));
  pango_layout_iter_free(iter);
  PangoRectangle logical;
  pango_layout_get_extents(layout.get(), nullptr, &logical);
  m.edges[utf8.size()] = (logical.x + logical.width) / static_cast<double>(PANGO_SCALE);
  m.height = logical.height / static_cast<double>(PANGO_SCALE);
  return m;
}

bool SameFont(const PangoFontDescription* a, const PangoFontDescription* b) {
  return a == b || (a && b && pango_font_description_equal(a, b));
}

// A cut inside a shaping cluster would measure differently on its own.
bool IsCut(const Measured& m, size_t byte) { return !std::isnan(m.edges[byte]); }

// The bytes [start, start + length) of the measured text, as `utf8` spells them.
TextExtent PieceExtent(const Measured& m, size_t start, size_t length, const std::string& utf8,
                       bool trim) {
  if (length == 0) return {};
  size_t end = length;
  if (trim) {
    size_t ink = length;
    while (ink > 0 && utf8[ink - 1] == ' ') --ink;
    if (ink > 0) end = ink;
  }
  return {m.edges[start + end] - m.edges[start], m.height};
}

}  // namespace

void TextMeasureCache::Clear() { ThreadCache().Clear(); }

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
  TextCache<Measured>& cache = ThreadCache();
  const TextKey key{utf8, font, decoration, nullptr};
  if (const Measured* m = cache.Find(key)) return PieceExtent(*m, 0, utf8.size(), utf8, trim);
  // A piece of a text just shaped (a prefix as a run grows, the rest of a run after a line
  // break): the distance between its edges. A cut inside a cluster would measure differently
  // on its own, so such pieces are shaped anew.
  TextExtent piece;
  const auto holds = [&](const TextKey& k, const Measured& m) {
    if (k.utf8.size() <= utf8.size() || !(k.decoration == decoration) || !SameFont(k.font, font))
      return false;
    const size_t start = k.utf8.find(utf8);
    if (start == std::string_view::npos || !IsCut(m, start) || !IsCut(m, start + utf8.size()))
      return false;
    piece = PieceExtent(m, start, utf8.size(), utf8, trim);
    return true;
  };
  if (cache.FindRecent(kRecentForPieces, holds)) return piece;
  const Measured& m = cache.Insert(key, Shape(utf8, font, decoration));
  return PieceExtent(m, 0, utf8.size(), utf8, trim);
}

}  // namespace gfx
