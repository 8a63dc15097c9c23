/*
 * Draws one text run with GDI and repairs the alpha channel that GDI does not keep. DrawTextRunGdi
 * makes a surface, takes its DC, draws inside GetDrawRect and calls Release. For a layered window,
 * GetDC copies the background and marks its transparent pixels, and Release uses those marks to
 * tell text from background. Both steps size their loops by the context's paint rectangle, so it
 * must stay the same between them.
 */
#include "uilib/render/gdi_text_surface.h"

#include "platform/gfx/draw_text_flags.h"
#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/gdi_text.h"
#include "uilib/render/cx_graphics.h"

#include <algorithm>
#include <cwchar>

namespace {

constexpr uint32_t kAlphaMask = 0xFF000000u;
// Marks pixels of the copy that were fully transparent, so that after GDI has written only its
// own pixels still have alpha 0.
constexpr uint32_t kUntouchedMark = 0x01000000u;

}  // namespace

StGdiTextSurface::StGdiTextSurface(CxGraphics& g, bool layered, const CxRect& rect)
    : layered_(layered), g_(g), rect_(rect) {}

StGdiTextSurface::~StGdiTextSurface() { Release(); }

HDC StGdiTextSurface::GetDC() {
  if (dc_) return mem_dc_ ? mem_dc_ : dc_;
  dc_ = g_.GetDC();
  // Only a DC from GetHdc has to be handed back, so borrowed_ records which of the two calls
  // supplied it.
  if (!dc_) {
    dc_ = g_.GetHdc();
    borrowed_ = dc_ != nullptr;
  }
  if (!dc_) return nullptr;
  if (!layered_) {
    SetBkMode(dc_, TRANSPARENT);
    return dc_;
  }
  const CxRect& paint = g_.GetPaintRect();
  copy_width_ = paint.Width();
  BITMAPINFO info{};
  info.bmiHeader.biWidth = paint.Width();
  // A negative height makes the rows run top-down, so pixel (x, y) is at y * copy_width_ + x.
  info.bmiHeader.biHeight = -paint.Height();
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap_) return nullptr;
  bits_ = static_cast<uint32_t*>(bits);
  origin_ = CxPoint(paint.left, paint.top);
  mem_dc_ = CreateCompatibleDC(dc_);
  previous_bitmap_ = SelectObject(mem_dc_, bitmap_);
  const RECT r = GetDrawRect();
  // The constant alpha of 254 keeps copied pixels below full alpha: an opaque one becomes 255 *
  // 254 / 255 = 254, so Release's test for alpha 255 does not match it.
  BLENDFUNCTION copy{AC_SRC_OVER, 0, 254, AC_SRC_ALPHA};
  AlphaBlend(mem_dc_, r.left, r.top, rect_.Width(), rect_.Height(), dc_, rect_.left, rect_.top,
             rect_.Width(), rect_.Height(), copy);
  cairo_surface_t* s = GetBitmapSurface(bitmap_);
  // The pixels are edited directly through bits_, so cairo must finish pending drawing first and
  // be told of the change afterwards.
  cairo_surface_flush(s);
  const int h = paint.Height();
  // The run may reach outside the paint rectangle; the clamps keep the indexes inside the bitmap.
  for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, h); ++y)
    for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, copy_width_); ++x) {
      uint32_t& p = bits_[static_cast<size_t>(y) * copy_width_ + x];
      if ((p & kAlphaMask) == 0) p = kUntouchedMark;
    }
  cairo_surface_mark_dirty(s);
  SetBkMode(mem_dc_, TRANSPARENT);
  return mem_dc_;
}

RECT StGdiTextSurface::GetDrawRect() const {
  // Without a copy the rectangle stays as given. With one, a run at left 130 in a paint rectangle
  // at left 100 starts at 30.
  if (!mem_dc_) return rect_.ToRect();
  return RECT{rect_.left - origin_.x, rect_.top - origin_.y, rect_.right - origin_.x,
              rect_.bottom - origin_.y};
}

// The copy is repaired and blended back while both DCs are still alive, then freed. Clearing the
// handles makes a second call, such as the destructor's, do nothing.
void StGdiTextSurface::Release() {
  if (mem_dc_ && bits_) {
    const RECT r = GetDrawRect();
    const int h = g_.GetPaintRect().Height();
    cairo_surface_t* s = GetBitmapSurface(bitmap_);
    cairo_surface_flush(s);
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, h); ++y)
      for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, copy_width_); ++x) {
        uint32_t& p = bits_[static_cast<size_t>(y) * copy_width_ + x];
        // A marked pixel 0x01000000 that GDI overwrites with red reads 0x00FF0000 and becomes
        // 0xFFFF0000. Alphas between the tested values stay as they are.
        const uint32_t a = p & kAlphaMask;
        if (p == kUntouchedMark)
          p = 0;  // transparent before and not written by GDI: stays transparent
        else if (a == 0)
          p |= kAlphaMask;  // written by GDI: opaque text
        else if (a == kAlphaMask)
          p &= ~kAlphaMask;
      }
    cairo_surface_mark_dirty(s);
    BLENDFUNCTION back{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc_, rect_.left, rect_.top, rect_.Width(), rect_.Height(), mem_dc_, r.left, r.top,
               rect_.Width(), rect_.Height(), back);
  }
  if (mem_dc_) {
    SelectObject(mem_dc_, previous_bitmap_);
    DeleteDC(mem_dc_);
    mem_dc_ = nullptr;
  }
  if (bitmap_) {
    DeleteObject(bitmap_);
    bitmap_ = nullptr;
    bits_ = nullptr;
  }
  if (borrowed_ && dc_) g_.ReleaseHdc(dc_);
  borrowed_ = false;
  dc_ = nullptr;
}

void DrawTextRunGdi(CxGraphics& g, const std::wstring& text, const Gdiplus::RectF& box,
                    ITextWindow* window) {
  const bool layered = window && window->IsLayered();
  const CxRect rect(static_cast<int32_t>(box.X), static_cast<int32_t>(box.Y),
                    static_cast<int32_t>(box.X + box.Width),
                    static_cast<int32_t>(box.Y + box.Height));
  StGdiTextSurface surface(g, layered, rect);
  HDC dc = surface.GetDC();
  if (!dc) return;
  Gdiplus::Color c;
  g.GetTextBrush().GetColor(&c);
  SetTextColor(dc, RGB(c.GetR(), c.GetG(), c.GetB()));
  if (layered) {
    LOGFONTW& font = g.GetFont();
    // Clearing the whole array first leaves a terminator after the copied name.
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), L'\0');
    std::wcsncpy(font.lfFaceName, L"NSimSun", LF_FACESIZE - 1);
  }
  HFONT font = CreateFontIndirectW(&g.GetFont());
  HFONT previous = static_cast<HFONT>(SelectObject(dc, font));
  SetBkMode(dc, TRANSPARENT);
  RECT r = surface.GetDrawRect();
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_VCENTER);
  // The font has to leave the DC before it is deleted.
  RestoreDCFont(dc, previous);
  DeleteObject(font);
  surface.Release();
}
