#pragma once

#include "uilib/base/rect.h"
#include "uilib/render/text_format.h"
#include "uilib/render/text_layout.h"
#include "uilib/render/text_run_ops.h"
#include "uilib/render/text_window.h"

class CxFont;
class CxGraphics;

// Wrapped text without tags: lines break where runs stop fitting, the end ellipsis lands on the
// last line that fits, the library's style pairs spread, justify and centre lines. With
// DT_CALCRECT nothing is drawn and the rectangle becomes the text's extent (single-line: the
// line count goes to lineCount when given). Returns the line height; 0 for an empty text.
// Uses and leaves the context's LOGFONT, brush and string format as the caller set them; a
// null font makes one for the LOGFONT. UI thread.
int DrawPlainText(CxGraphics& g, const StTextSpacing* spacing, ITextWindow* window, CxRect& rect,
                  const wchar_t* text, int* lineCount, unsigned flags, bool shadow, CxFont* font,
                  ITextRunOps& ops = DefaultTextRunOps());

// One GDI+ string operation: measures (DT_CALCRECT: right = left + ceil(width), bottom = top +
// ceil(height)) or draws the text aligned by DT_CENTER, DT_RIGHT, DT_VCENTER, DT_BOTTOM,
// DT_SINGLELINE and DT_END_ELLIPSIS; the string format is put back to near / far afterwards.
// Without a font the rectangle collapses to its top-left corner. Returns 0.
int DrawSimpleText(CxGraphics& g, const void* unused, ITextWindow* window, CxRect& rect,
                   const wchar_t* text, unsigned flags, CxFont* font);
