/*
 * Measures and draws single runs of text through Direct3D 9, Direct2D, GDI+ or plain GDI.
 * MeasureTextRun and DrawTextRun pick the path from the mode of g and the handles the font holds.
 * Measuring can fall back to GDI+ and then to GDI, which writes a dump when it fails as well. The
 * drawing calls take their colour from g, and some of them change settings on the font's own text
 * format or on the device, so they are not free of side effects.
 */
#include "uilib/render/text_run.h"

#include "platform/d3d/d3dx9.h"
#include "platform/gfx/d2d1.h"
#include "platform/gfx/draw_text_flags.h"
#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/gdi_text.h"
#include "platform/gfx/gdiplus_text.h"
#include "platform/gfx/system_font.h"
#include "platform/gfx/text_pango.h"
#include "platform/gfx/wide_text.h"
#include "uilib/render/cx_d2d.h"
#include "uilib/render/cx_d3d9_device.h"
#include "uilib/render/cx_font.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/gdi_text_surface.h"
#include "uilib/render/text_dump.h"

#include <cmath>
#include <cwchar>

namespace {

constexpr unsigned kCalcFlags = DT_CALCRECT | DT_WORDBREAK;

// The casts drop the fraction of each edge, so the size can differ from the box: X = 10.6 and
// Width = 20.6 give edges 10 and 31, a width of 21.
RECT ToIntRect(const Gdiplus::RectF& box) {
  return RECT{static_cast<int32_t>(box.X), static_cast<int32_t>(box.Y),
              static_cast<int32_t>(box.X + box.Width), static_cast<int32_t>(box.Y + box.Height)};
}

// Reads text[count - 1], so count must be at least 1; MeasureTextRun checks that before calling.
void MeasureD3DX(CxGraphics& g, const wchar_t* text, int count, CxFont* font,
                 const Gdiplus::RectF& box, Gdiplus::RectF* out, unsigned flags) {
  const unsigned calc = kCalcFlags | (flags & DT_SINGLELINE);
  RECT r = ToIntRect(box);
  DrawTextD3DXFont(g, font->GetD3DXFont(), nullptr, text, count, &r, calc, 0);
  if (text[count - 1] == L' ') {
    // Device fonts drop a trailing space from the extent; measure it through a following "0".
    std::wstring with_zero(text, count);
    // Only the right edge is corrected: if "a 0" ends at 25 and "0" is 8 wide, "a " ends at 17.
    with_zero += L'0';
    RECT a = ToIntRect(box), zero = ToIntRect(box);
    DrawTextD3DXFont(g, font->GetD3DXFont(), nullptr, with_zero.c_str(),
                     static_cast<int>(with_zero.size()), &a, calc, 0);
    DrawTextD3DXFont(g, font->GetD3DXFont(), nullptr, L"0", 1, &zero, calc, 0);
    r.right = a.right - (zero.right - zero.left);
  }
  *out = Gdiplus::RectF(static_cast<float>(r.left), static_cast<float>(r.top),
                        static_cast<float>(r.right - r.left + 1),
                        static_cast<float>(r.bottom - r.top + 1));
}

void MeasureD2D(const wchar_t* text, int count, CxFont* font, const Gdiplus::RectF& box,
                Gdiplus::RectF* out) {
  const std::string utf8 = gfx::WideToUtf8Text(std::wstring(text, count));
  auto layout = gfx::CreateTextLayout(utf8, font->GetTextFormat()->description(), {});
  const gfx::TextExtent e = gfx::MeasureTextLayout(layout.get(), false);
  *out = Gdiplus::RectF(box.X, box.Y, static_cast<float>(std::ceil(e.width) + 1),
                        static_cast<float>(std::ceil(e.height)));
}

// The face name array may be full with no terminator, so the length is bounded by LF_FACESIZE.
std::wstring FaceOf(const LOGFONTW& font) {
  return std::wstring(font.lfFaceName, wcsnlen(font.lfFaceName, LF_FACESIZE));
}

// Last resort once GDI+ has reported an error; that status is passed in only for the dump.
void MeasureGdi(CxGraphics& g, const wchar_t* text, int count, const Gdiplus::RectF& box,
                Gdiplus::RectF* out, unsigned flags, Gdiplus::Status gdiplus_status) {
  HDC dc = g.GetHdc();
  HFONT font = CreateFontIndirectW(&g.GetFont());
  HFONT previous = static_cast<HFONT>(SelectObject(dc, font));
  RECT r = ToIntRect(box);
  // DrawTextW returns 0 on failure. The result is then not written here, and the box, the font and
  // both error codes go to the dump.
  if (DrawTextW(dc, text, count, &r, kCalcFlags | (flags & DT_SINGLELINE))) {
    *out = Gdiplus::RectF(static_cast<float>(r.left), static_cast<float>(r.top),
                          static_cast<float>(r.right - r.left + 1),
                          static_cast<float>(r.bottom - r.top));
  } else {
    const RECT b = ToIntRect(box);
    AppendMeasureDump(
        L"Text=" + std::wstring(text, count) + L" length=" + std::to_wstring(count) + L" left=" +
            std::to_wstring(b.left) + L",top=" + std::to_wstring(b.top) + L",right=" +
            std::to_wstring(b.right) + L",bottom=" + std::to_wstring(b.bottom) + L" error code=" +
            std::to_wstring(GetLastError()),
        L"high=" + std::to_wstring(g.GetFont().lfHeight) + L" lfFaceName=" + FaceOf(g.GetFont()) +
            L" lstState=" + std::to_wstring(static_cast<int>(gdiplus_status)));
  }
  // The old font goes back into the DC before the new one is deleted, because GDI must not delete
  // an object that is still selected.
  RestoreDCFont(dc, previous);
  DeleteObject(font);
  g.ReleaseHdc(dc);
}

}  // namespace

// The result is cleared first, so null or empty text measures 0 by 0. A mode whose font handle is
// missing goes on to GDI+, and only the Direct3D and GDI paths look at flags.
void MeasureTextRun(CxGraphics& g, const wchar_t* text, int count, CxFont* font,
                    const Gdiplus::RectF& box, const Gdiplus::StringFormat* format,
                    Gdiplus::RectF* out, unsigned flags) {
  *out = Gdiplus::RectF(0, 0, 0, 0);
  if (count < 1 || !text) return;
  if (g.IsD3D9() && font->GetD3DXFont()) {
    MeasureD3DX(g, text, count, font, box, out, flags);
    return;
  }
  if (g.IsD2D() && font->GetTextFormat()) {
    MeasureD2D(text, count, font, box, out);
    return;
  }
  const Gdiplus::Status status =
      Gdiplus::MeasureString(&g, text, count, font->GetGdiplusFont(), box, format, out);
  if (status == Gdiplus::Ok) {
    // Rounds up and adds a spare pixel to the width: 41.2 becomes 43, while a height of 15.3
    // becomes 16.
    out->Width = std::ceil(out->Width) + 1;
    out->Height = std::ceil(out->Height);
    return;
  }
  MeasureGdi(g, text, count, box, out, flags, status);
}

std::wstring StripLineBreaks(const wchar_t* text, int count) {
  std::wstring out;
  // A negative count would turn into a huge size_t, so nothing is reserved for it; the loop then
  // leaves the result empty.
  out.reserve(count > 0 ? static_cast<size_t>(count) : 0);
  for (int i = 0; i < count; ++i)
    if (text[i] != L'\r' && text[i] != L'\n') out += text[i];
  return out;
}

CxSize MeasureRunSize(CxGraphics& g, const wchar_t* text, int count, CxFont* font,
                      const Gdiplus::StringFormat* format, bool stripLineBreaks) {
  // The box is far wider than an ordinary line, so that wrapping does not distort the measured
  // width.
  const Gdiplus::RectF box(0, 0, 100000, 100);
  Gdiplus::RectF out;
  if (stripLineBreaks) {
    const std::wstring s = StripLineBreaks(text, count);
    MeasureTextRun(g, s.c_str(), static_cast<int>(s.size()), font, box, format, &out,
                   DT_SINGLELINE);
  } else {
    MeasureTextRun(g, text, count, font, box, format, &out, DT_SINGLELINE);
  }
  return CxSize(static_cast<int32_t>(std::ceil(out.Width)),
                static_cast<int32_t>(std::ceil(out.Height)));
}

int DrawTextD3DXFont(CxGraphics& g, ID3DXFont* font, ID3DXSprite* sprite, const wchar_t* text,
                     int count, RECT* rect, unsigned flags, D3DCOLOR colour) {
  if (!font) return 0;
  // Measuring has no use for the sprite, since DT_CALCRECT only updates rect and draws nothing.
  // Without a sprite the font draws on its own.
  if ((flags & DT_CALCRECT) || !sprite)
    return font->DrawTextW(nullptr, text, count, rect, flags, colour);
  // The sprite may hold its output back until End, so the blend states have to be in place before
  // then.
  sprite->Begin(D3DXSPRITE_ALPHABLEND);
  if (IDirect3DDevice9* device = g.GetD3D9Device() ? g.GetD3D9Device()->GetDevice() : nullptr) {
    // Text through the sprite keeps the frame's alpha: blend alpha separately (one, 1 - src).
    device->SetRenderState(206, 1);
    device->SetRenderState(207, 2);
    device->SetRenderState(208, 6);
    device->SetRenderState(209, 1);
  }
  const int result = font->DrawTextW(sprite, text, count, rect, flags & ~0xC000u, colour);
  sprite->End();
  return result;
}

int DrawTextRunD3D9(CxGraphics& g, ITextWindow*, const wchar_t* text, int count, CxFont* font,
                    const Gdiplus::RectF& box, unsigned flags) {
  if (!g.IsD3D9() || !font || !font->GetD3DXFont()) return 0;
  RECT r = ToIntRect(box);
  return DrawTextD3DXFont(g, font->GetD3DXFont(), font->GetSprite(), text, count, &r, flags,
                          g.GetTextColor().GetValue());
}

// Returns false, with nothing drawn, when the target, the text format or the brush cannot be had.
bool DrawTextRunD2D(CxGraphics& g, ITextWindow*, const wchar_t* text, int count, CxFont* font,
                    const Gdiplus::RectF& box, unsigned flags) {
  CxD2DTarget* target = g.GetD2DTarget();
  ID2D1RenderTarget* rt = target ? target->GetRenderTarget() : nullptr;
  IDWriteTextFormat* format = font ? font->GetTextFormat() : nullptr;
  if (!rt || !format) return false;
  ID2D1SolidColorBrush* brush = nullptr;
  if (FAILED(rt->CreateSolidColorBrush(ToD2DColor(g.GetTextColor()), &brush)) || !brush)
    return false;
  // The format belongs to the font and keeps its settings between calls, so alignment, wrapping
  // and trimming are all set each time. DT_VCENTER wins over DT_BOTTOM, and DT_CENTER over
  // DT_RIGHT.
  format->SetParagraphAlignment((flags & DT_VCENTER)  ? DWRITE_PARAGRAPH_ALIGNMENT_CENTER
                                : (flags & DT_BOTTOM) ? DWRITE_PARAGRAPH_ALIGNMENT_FAR
                                                      : DWRITE_PARAGRAPH_ALIGNMENT_NEAR);
  format->SetTextAlignment((flags & DT_CENTER)  ? DWRITE_TEXT_ALIGNMENT_CENTER
                           : (flags & DT_RIGHT) ? DWRITE_TEXT_ALIGNMENT_TRAILING
                                                : DWRITE_TEXT_ALIGNMENT_LEADING);
  format->SetWordWrapping((flags & DT_SINGLELINE) ? DWRITE_WORD_WRAPPING_NO_WRAP
                                                  : DWRITE_WORD_WRAPPING_WRAP);
  DWRITE_TRIMMING trimming;
  if (flags & DT_END_ELLIPSIS) trimming.granularity = DWRITE_TRIMMING_GRANULARITY_CHARACTER;
  // Any non-null sign asks for the ellipsis; the layer draws its own.
  static int ellipsis_sign;
  format->SetTrimming(&trimming, (flags & DT_END_ELLIPSIS) ? &ellipsis_sign : nullptr);
  rt->DrawTextW(text, static_cast<uint32_t>(count), format,
                D2D1_RECT_F{box.X, box.Y, box.X + box.Width, box.Y + box.Height}, brush);
  // The brush is made for this one call, so it has to be released here or each run would leak one.
  brush->Release();
  return true;
}

// The mode is tested first: in Direct3D 9 or Direct2D mode a font without the matching handle
// draws nothing, and GDI+ and GDI serve only outside those modes.
void DrawTextRun(CxGraphics& g, ITextWindow* window, const wchar_t* text, int count, CxFont* font,
                 const Gdiplus::RectF& box, unsigned flags) {
  if (!text || count < 1 || !font) return;
  if (g.IsD3D9()) {
    DrawTextRunD3D9(g, window, text, count, font, box, flags);
  } else if (g.IsD2D()) {
    DrawTextRunD2D(g, window, text, count, font, box, flags);
  } else if (font->GetGdiplusFont()) {
    Gdiplus::DrawString(&g, text, count, font->GetGdiplusFont(), box, g.GetStringFormat(),
                        &g.GetTextBrush());
  } else {
    DrawTextRunGdi(g, std::wstring(text, count), box, window);
  }
}

void DrawTextShadowed(CxGraphics& g, ITextWindow* window, const CxRect& box,
                      const std::wstring& text) {
  if (text.empty()) return;
  Gdiplus::Color c;
  g.GetTextBrush().GetColor(&c);
  // The shadow inverts the text colour and uses alpha 100: (10, 20, 200) gives (245, 235, 55).
  const Gdiplus::SolidBrush shadow(
      Gdiplus::Color(100, 255 - c.GetR(), 255 - c.GetG(), 255 - c.GetB()));
  // The DC is needed just to build the font and is released before drawing starts.
  CxFont font;
  HDC dc = g.GetHdc();
  font.CreateGdiplusFont(dc, &g.GetFont());
  g.ReleaseHdc(dc);
  const float w = static_cast<float>(box.Width()), h = static_cast<float>(box.Height());
  Gdiplus::DrawString(&g, text.c_str(), static_cast<int>(text.size()), font.GetGdiplusFont(),
                      Gdiplus::RectF(box.left + 1.0f, box.top + 1.0f, w, h), g.GetStringFormat(),
                      &shadow);
  // Drawn second so that the text covers its shadow, which sits one pixel to the right and down.
  DrawTextRun(g, window, text.c_str(), static_cast<int>(text.size()), &font,
              Gdiplus::RectF(static_cast<float>(box.left), static_cast<float>(box.top), w, h),
              DT_NOCLIP);
}

bool IsHotState(int state) { return state == 1 || state == 2 || state == 4; }

void GetIconTitleFont(LOGFONTW* font) { GetIconTitleLogFont(font); }
