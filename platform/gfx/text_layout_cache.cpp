/*
 * Shapes text into pango layouts and keeps them with their extents in a per-thread TextCache.
 * ShapeText looks the key up, lays the text out on a miss and returns a new reference to the
 * stored layout. Texts over kLongestKept bytes bypass the store, and their layout goes to the
 * caller alone.
 */
#include "platform/gfx/text_layout_cache.h"

#include <pango/pangocairo.h>

namespace gfx {

namespace {

// A few windows' captions and labels.
constexpr size_t kEntries = 256;
// Longer texts (a page of wrapped text) would hold on to much memory for one caller.
constexpr size_t kLongestKept = 4096;

struct Kept {
  GObjectPtr<PangoLayout> layout;
  TextExtent extent;
};

TextCache<Kept>& ThreadCache() {
  thread_local TextCache<Kept> cache(kEntries);
  return cache;
}

// Reads the length from the lead byte, so `offset` must be at the start of a character: 0xE5 gives
// 3.
int Utf8Length(const std::string& s, size_t offset) {
  const unsigned char lead = static_cast<unsigned char>(s[offset]);
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

void UnderlineCharacters(PangoLayout* layout, const std::string& utf8,
                         const std::vector<int>& offsets) {
  PangoAttrList* attrs = pango_layout_get_attributes(layout);
  // Works on a copy of the existing list, so decoration set by CreateTextLayout survives next to
  // the new underlines.
  attrs = attrs ? pango_attr_list_copy(attrs) : pango_attr_list_new();
  for (int offset : offsets) {
    if (offset < 0 || static_cast<size_t>(offset) >= utf8.size()) continue;
    PangoAttribute* a = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    a->start_index = static_cast<guint>(offset);
    // The end is exclusive: a three-byte character at offset 2 covers bytes 2 to 5.
    a->end_index = static_cast<guint>(offset + Utf8Length(utf8, static_cast<size_t>(offset)));
    // The list takes ownership of the attribute.
    pango_attr_list_insert(attrs, a);
  }
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
}

Kept LayOut(const std::string& utf8, const PangoFontDescription* font, TextDecoration decoration,
            const LayoutSpec& spec) {
  Kept kept{CreateTextLayout(utf8, font, decoration), {}};
  PangoLayout* layout = kept.layout.get();
  if (!spec.underlined.empty()) UnderlineCharacters(layout, utf8, spec.underlined);
  if (spec.single_paragraph) pango_layout_set_single_paragraph_mode(layout, TRUE);
  // Width, height, wrapping and ellipsizing all affect the extent, so they are set before it is
  // measured.
  pango_layout_set_width(layout, spec.width);
  pango_layout_set_height(layout, spec.height);
  pango_layout_set_wrap(layout, spec.wrap);
  pango_layout_set_ellipsize(layout, spec.ellipsize);
  kept.extent = MeasureTextLayout(layout, spec.trim_trailing_spaces);
  // The extent is measured without alignment: trimming reads positions the alignment moves.
  if (spec.width > 0) pango_layout_set_alignment(layout, spec.alignment);
  return kept;
}

ShapedText Share(const Kept& kept) {
  // The added reference keeps the caller's layout alive after the store evicts its entry.
  return {GObjectPtr<PangoLayout>(PANGO_LAYOUT(g_object_ref(kept.layout.get()))), kept.extent};
}

}  // namespace

ShapedText ShapeText(const std::string& utf8, const PangoFontDescription* font,
                     TextDecoration decoration, const LayoutSpec& spec) {
  if (utf8.size() > kLongestKept) {
    Kept kept = LayOut(utf8, font, decoration, spec);
    return {std::move(kept.layout), kept.extent};
  }
  TextCache<Kept>& cache = ThreadCache();
  // The key only points at the arguments, which is enough for a lookup; Insert copies them.
  const TextKey key{utf8, font, decoration, &spec};
  if (const Kept* kept = cache.Find(key)) return Share(*kept);
  // Insert puts the new entry at the front and evicts from the back, so the entry is still there
  // when Share reads it.
  return Share(cache.Insert(key, LayOut(utf8, font, decoration, spec)));
}

void ClearShapedTexts() { ThreadCache().Clear(); }

}  // namespace gfx
