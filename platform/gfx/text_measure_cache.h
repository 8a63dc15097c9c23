#pragma once

#include "platform/gfx/text_pango.h"

#include <string>

namespace gfx {

// Measures one-line texts, keeping the glyph edges of the texts shaped last per thread (a
// bounded store: a repaint of a window's captions measures each of them again). The text
// engine measures a run, then prefixes of it as it grows and its rest after a line break; such
// a piece of one of the texts measured just before is read from the glyph positions already
// shaped (the distance between its edges) instead of being shaped again, which leaves out only
// kerning across the cut. Texts with line breaks or right-to-left script are not kept. What was
// measured in one font is never served for another, nor after the fonts on the system changed.
// UI thread.
class TextMeasureCache {
 public:
  // The extent of `utf8` (no line breaks) in `font` laid out on one line; trailing spaces are
  // left out with `trimTrailingSpaces` unless the text is only spaces.
  static TextExtent MeasureLine(const std::string& utf8, const PangoFontDescription* font,
                                TextDecoration decoration, bool trimTrailingSpaces);
  // Forgets the calling thread's layouts (a benchmark's cold start).
  static void Clear();
  // True when MeasureLine can take the text: no line breaks and no right-to-left characters.
  static bool Accepts(const std::string& utf8);
};

}  // namespace gfx
