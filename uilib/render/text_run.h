#pragma once

#include "platform/d3d/d3d9_types.h"
#include "platform/gfx/gdi_types.h"
#include "platform/gfx/gdiplus_types.h"
#include "uilib/base/rect.h"
#include "uilib/render/text_window.h"

#include <string>

class CxFont;
class CxGraphics;
class ID3DXFont;
class ID3DXSprite;
namespace Gdiplus {
class StringFormat;
}

// Measuring and drawing one text run (a piece of a line in one font and colour) on the render
// context's live back end. Counts are wide characters. UI thread; nothing is owned.

// The run's extent laid out in `box` with `format` (flags: only DT_SINGLELINE is read). Direct3D
// 9 measures with the device font, Direct2D with the text format, otherwise GDI+ (width
// ceil + 1, height ceil); when GDI+ cannot measure, GDI does, and when that fails too the
// result stays as GDI+ left it and two lines go to the "UiLib.Dump" file. A count below 1
// gives an all-zero box.
void MeasureTextRun(CxGraphics& g, const wchar_t* text, int count, CxFont* font,
                    const Gdiplus::RectF& box, const Gdiplus::StringFormat* format,
                    Gdiplus::RectF* out, unsigned flags);

// {ceil(width), ceil(height)} of the run measured as one line in (0, 0, 100000, 100); with
// stripLineBreaks its CR and LF characters are left out first.
CxSize MeasureRunSize(CxGraphics& g, const wchar_t* text, int count, CxFont* font,
                      const Gdiplus::StringFormat* format, bool stripLineBreaks);

// The text without its CR and LF characters.
std::wstring StripLineBreaks(const wchar_t* text, int count);

// Draws the run in the box: Direct3D 9, else Direct2D, else GDI+ DrawString with the context's
// string format and text brush, else (no GDI+ font) the GDI fallback.
void DrawTextRun(CxGraphics& g, ITextWindow* window, const wchar_t* text, int count, CxFont* font,
                 const Gdiplus::RectF& box, unsigned flags);

// The Direct3D 9 branch in the context's text colour; the device font's result, 0 when the
// context is not in Direct3D 9 mode or the font has no device font.
int DrawTextRunD3D9(CxGraphics& g, ITextWindow* window, const wchar_t* text, int count,
                    CxFont* font, const Gdiplus::RectF& box, unsigned flags);

// ID3DXFont::DrawTextW, through the sprite with separate alpha blending when a sprite is given
// and the call draws.
int DrawTextD3DXFont(CxGraphics& g, ID3DXFont* font, ID3DXSprite* sprite, const wchar_t* text,
                     int count, RECT* rect, unsigned flags, D3DCOLOR colour);

// The Direct2D branch: the font's text format aligned, wrapped and trimmed by the flags, in the
// context's text colour. False (nothing drawn) without a target, render target or format.
bool DrawTextRunD2D(CxGraphics& g, ITextWindow* window, const wchar_t* text, int count,
                    CxFont* font, const Gdiplus::RectF& box, unsigned flags);

// A control's shadowed caption: the text in the complement of the brush colour at alpha 100,
// one pixel right and down, then the text itself. An empty text draws nothing.
void DrawTextShadowed(CxGraphics& g, ITextWindow* window, const CxRect& box,
                      const std::wstring& text);

// True for the control states a control leaves when the mouse goes: 1, 2 and 4.
bool IsHotState(int state);

// The system icon-title font.
void GetIconTitleFont(LOGFONTW* font);
