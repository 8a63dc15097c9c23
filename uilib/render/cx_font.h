#pragma once

#include "platform/gfx/gdi_types.h"
#include "platform/gfx/gdiplus_font.h"

#include <memory>

class CxGraphics;
class ID3DXFont;
class ID3DXSprite;
class IDWriteTextFormat;

// The font handles of a text run on each back end, made for a render context's current
// LOGFONT. Only the GDI+ font is owned; the Direct3D font and sprite belong to the device, the
// text format to the Direct2D holder's cache. UI thread only.
class CxFont {
 public:
  CxFont() = default;
  CxFont(const CxFont&) = delete;
  CxFont& operator=(const CxFont&) = delete;

  // Makes the handles of g's live back end: the device's cached font and sprite, the holder's
  // text format, or a GDI+ font from g's DC and LOGFONT (a generic sans-serif 12-pixel font
  // when that fails).
  void Create(CxGraphics& g);
  // The GDI+ half of Create on a given DC.
  void CreateGdiplusFont(HDC dc, const LOGFONTW* font);
  void ReleaseGdiplusFont() { gdiplus_.reset(); }

  ID3DXFont* GetD3DXFont() const { return d3dx_; }
  void SetD3DXFont(ID3DXFont* font) { d3dx_ = font; }
  IDWriteTextFormat* GetTextFormat() const { return format_; }
  ID3DXSprite* GetSprite() const { return sprite_; }
  Gdiplus::Font* GetGdiplusFont() const { return gdiplus_.get(); }

 private:
  ID3DXFont* d3dx_ = nullptr;
  IDWriteTextFormat* format_ = nullptr;
  ID3DXSprite* sprite_ = nullptr;
  std::unique_ptr<Gdiplus::Font> gdiplus_;
};
