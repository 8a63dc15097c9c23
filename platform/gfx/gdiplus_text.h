#pragma once

#include "platform/gfx/gdiplus_brush.h"
#include "platform/gfx/gdiplus_font.h"
#include "platform/gfx/gdiplus_graphics.h"
#include "platform/gfx/gdiplus_types.h"

// GDI+ string measuring and drawing (Graphics::MeasureString / DrawString) through pango.
// A length of -1 reads up to the first NUL. UI thread.
namespace Gdiplus {

// The extent of the text laid out in `layout` with `format`: one line with NoWrap or a layout
// width of 0, else wrapped at the width; trailing spaces count only with
// MeasureTrailingSpaces (a string of spaces always keeps its width). `bounding` receives
// (layout.X, layout.Y, width, height). Measuring needs no surface, so an empty Graphics (or
// null) measures too. InvalidParameter for a null text, font or out box, or a font that failed.
Status MeasureString(Graphics* graphics, const wchar_t* text, int length, const Font* font,
                     const RectF& layout, const StringFormat* format, RectF* bounding);

// Draws the text in `layout` with the brush: alignment and line alignment place it in the box
// (a side of 0 is unbounded), NoWrap keeps one line, ellipsis trimming cuts the last line that
// fits, and without NoClip nothing is drawn outside the box. The font's underline and
// strike-out styles are drawn. WrongState on an empty Graphics.
Status DrawString(Graphics* graphics, const wchar_t* text, int length, const Font* font,
                  const RectF& layout, const StringFormat* format, const Brush* brush);

}  // namespace Gdiplus
