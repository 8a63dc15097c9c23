/*
 * Picks the font handles for the context's live back end, trying Direct3D, then Direct2D, then
 * GDI+; cached handles are borrowed, while the GDI+ font is rebuilt on each call.
 */
#include "uilib/render/cx_font.h"

#include "uilib/render/cx_d2d.h"
#include "uilib/render/cx_d3d9_device.h"
#include "uilib/render/cx_graphics.h"

void CxFont::Create(CxGraphics& g) {
  if (g.IsD3D9()) {
    d3dx_ = g.GetD3D9Device()->GetFont(g.GetFont());
    sprite_ = g.GetD3D9Device()->GetSprite();
    return;
  }
  if (g.IsD2D()) {
    format_ = CxD2DFactory::Instance().GetTextFormat(g.GetFont());
    return;
  }
  gdiplus_.reset();
  HDC dc = g.GetHdc();
  CreateGdiplusFont(dc, &g.GetFont());
  g.ReleaseHdc(dc);
}

void CxFont::CreateGdiplusFont(HDC dc, const LOGFONTW* font) {
  gdiplus_ = std::make_unique<Gdiplus::Font>(dc, font);
  // GDI+ rejects fonts it cannot use, such as bitmap fonts, so text still gets a usable face.
  if (gdiplus_->GetLastStatus() != Gdiplus::Ok)
    gdiplus_ = std::make_unique<Gdiplus::Font>(Gdiplus::FontFamily::GenericSansSerif(), 12.0f,
                                               Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
}
