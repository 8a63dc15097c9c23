#pragma once

#include "platform/gfx/text_cache.h"
#include "platform/gfx/text_pango.h"

#include <string>

// Layouts for drawing text, shaped once: a window repainting its captions lays each of them out
// the first time only. UI thread.
namespace gfx {

// A text laid out for drawing and its measured extent.
struct ShapedText {
  GObjectPtr<PangoLayout> layout;  // shared with the store: draw it, never change it
  TextExtent extent;               // measured before the alignment was set
};

// The layout of `utf8` in `font` (null: the context's default) with `decoration` and `spec` on
// this thread's context, and its extent (MeasureTextLayout, trailing spaces counted as `spec`
// asks). Kept for later calls with the same arguments in a bounded store; a long text is laid out
// anew on every call. Never null.
ShapedText ShapeText(const std::string& utf8, const PangoFontDescription* font,
                     TextDecoration decoration, const LayoutSpec& spec);

// Forgets the calling thread's layouts (a benchmark's cold start).
void ClearShapedTexts();

}  // namespace gfx
