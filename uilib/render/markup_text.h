#pragma once

#include "uilib/base/rect.h"
#include "uilib/render/markup_tag.h"
#include "uilib/render/text_layout.h"
#include "uilib/render/text_link.h"
#include "uilib/render/text_run_ops.h"
#include "uilib/render/text_window.h"

class CxFont;
class CxGraphics;

// The largest |font height| a "{f n}" tag may set, in pixels.
constexpr int kMaxMarkupFontHeight = 200;

// Lays out, draws (or with DT_CALCRECT only measures) markup text in `rect`: "{c #rrggbb}"
// colours, "{b}" bold, "{f n}" heights (clamped to +-kMaxMarkupFontHeight), "{a}" links, "{d #n}"
// link data, "{x n}" indents, "{i id size}" picture room, "{p}" and "&" prefixes. Link pieces
// go to `links` (up to *linkCount entries; *linkCount receives how many were written); without
// a count nothing is recorded. The tags change the context's LOGFONT and brush in place and
// leave them so. Returns the tallest run; 0 (writing nothing) for an empty rectangle, 0 with the
// rectangle collapsed for an empty text.
// Text from outside goes through EscapeMarkupText first. UI thread.
int DrawMarkupText(CxGraphics& g, const StTextSpacing* spacing, ITextWindow* window, CxRect& rect,
                   const wchar_t* text, StTextLink* links, int* linkCount, unsigned flags,
                   bool shadow, CxFont* font, ITextRunOps& ops = DefaultTextRunOps());
