#pragma once

#include "platform/gfx/cairo_handles.h"
#include "platform/gfx/gdi_types.h"

#include <pango/pango.h>

#include <string>
#include <vector>

// The pango side of the text layer: every string of the GDI, GDI+ and Direct2D shapes is laid
// out on one pango context, so a run measured once draws with the same extent. UI thread.
namespace gfx {

// Start-up, on the UI thread: makes this thread's font map now. The text library sets fonts up
// on a thread of its own from there, so an early call overlaps that with the program's start
// instead of holding up the first text measured.
void PrepareText();

// A LOGFONTW as a pango description: the face (fontconfig aliases map the Windows faces),
// |lfHeight| pixels (12 when 0), the weight (400 when 0) and italic. Null without a face.
FontDescriptionPtr DescribeLogfont(const LOGFONTW& font);

// Decoration that a pango description does not carry.
struct TextDecoration {
  bool underline = false;
  bool strikeout = false;
  bool operator==(const TextDecoration&) const = default;
};

// The measured extent of a laid-out text, in pixels.
struct TextExtent {
  double width = 0;
  double height = 0;
};

// A new layout of the text on the shared context, owned by the caller (pango keeps its font
// caches across layouts).
GObjectPtr<PangoLayout> CreateTextLayout(const std::string& utf8, const PangoFontDescription* font,
                                         TextDecoration decoration);

// Changes whenever layouts made on this thread's context may lay out differently than before
// (fonts added or removed, the font map's settings changed); what was measured before then is
// stale.
unsigned TextContextSerial();

// The logical extent of a layout. Trailing white space counts unless `trim_trailing_spaces`
// is set and the text has ink before it (a string of spaces keeps its width).
TextExtent MeasureTextLayout(PangoLayout* layout, bool trim_trailing_spaces);

// Where each cut of `count` wide characters keeps every character and grapheme cluster whole:
// entry i (0..count) is true when a cut before index i is allowed. Surrogate halves that came
// from UTF-16 text stay together.
std::vector<bool> ClusterBoundaries(const wchar_t* text, size_t count);

}  // namespace gfx
