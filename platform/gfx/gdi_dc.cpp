/*
 * Implements device contexts and bitmaps over cairo surfaces. A DC draws on its target, which
 * comes from a surface given at creation or from the bitmap selected into it. Selecting also keeps
 * the counts that DeleteObject consults, so an object still selected in a DC is not deleted. The
 * drawing calls each open a short-lived cairo context, so no clip, transform or source carries
 * over between them; colours and modes live in the DC instead.
 */
#include "platform/gfx/gdi_dc.h"

#include <type_traits>
#include <cstring>

namespace {

// Memory DCs start with no bitmap; drawing on them does nothing until one is selected.
void Retarget(GdiDC* dc) {
  dc->target = gfx::ShareSurface(dc->bitmap ? dc->bitmap->surface.get() : nullptr);
}

bool HasPixels(HDC dc) { return dc && dc->surface(); }

void SetSourceColorRef(cairo_t* cr, COLORREF c, double alpha) {
  // Cairo takes channels from 0 to 1, so a byte of 51 becomes 0.2.
  cairo_set_source_rgba(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0,
                        alpha);
}

}  // namespace

HDC CreateDCForSurface(cairo_surface_t* surface) {
  if (!surface) return nullptr;
  auto* dc = new GdiDC;
  dc->target = gfx::ShareSurface(surface);
  return dc;
}

// Nothing is taken over from the reference DC, neither its colours nor its dpi.
HDC CreateCompatibleDC(HDC) { return new GdiDC; }

BOOL DeleteDC(HDC dc) {
  if (!dc) return FALSE;
  // Gives the selections back; otherwise the counts would stay above zero and DeleteObject would
  // refuse both objects for good.
  if (dc->bitmap) --dc->bitmap->selected_count;
  if (dc->font) --dc->font->selected_count;
  delete dc;
  return TRUE;
}

cairo_surface_t* GetDCSurface(HDC dc) { return dc ? dc->surface() : nullptr; }

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  auto surface = gfx::CreateArgbSurface(width, height);
  if (!surface) return nullptr;
  auto* bitmap = new GdiBitmap;
  bitmap->surface = std::move(surface);
  return bitmap;
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, unsigned, void** bits, void*, uint32_t) {
  if (bits) *bits = nullptr;
  if (!info) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // Accepts the one layout that matches the ARGB32 surface made below: 32 bits, uncompressed and
  // top-down, which a negative height marks.
  if (h.biBitCount != 32 || h.biCompression != BI_RGB || h.biHeight >= 0) return nullptr;
  // Widened before negating, so a height of -2147483648 becomes 2147483648 and is refused by the
  // next test instead of overflowing.
  const int64_t rows = -static_cast<int64_t>(h.biHeight);
  if (rows > INT32_MAX) return nullptr;
  HBITMAP bitmap = CreateCompatibleBitmap(dc, h.biWidth, static_cast<int>(rows));
  if (!bitmap) return nullptr;
  // Cairo requires a flush before its pixels are accessed directly. The pointer handed out belongs
  // to the surface and must not be used once that is gone.
  cairo_surface_flush(bitmap->surface.get());
  if (bits) *bits = cairo_image_surface_get_data(bitmap->surface.get());
  return bitmap;
}

HBITMAP CreateBitmapForSurface(cairo_surface_t* surface) {
  // GetObjectW and AlphaBlend reach the pixels through cairo's image calls, which need an image
  // surface.
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
    return nullptr;
  auto* bitmap = new GdiBitmap;
  bitmap->surface = gfx::ShareSurface(surface);
  return bitmap;
}

cairo_surface_t* GetBitmapSurface(HBITMAP bitmap) {
  return bitmap ? bitmap->surface.get() : nullptr;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (!dc || !object) return nullptr;
  if (auto* bitmap = dynamic_cast<GdiBitmap*>(object)) {
    GdiBitmap* old = dc->bitmap;
    // Lowered before the new count is raised, so selecting the current bitmap again leaves its
    // count unchanged. The old bitmap goes back to the caller, or null if there was none.
    if (old) --old->selected_count;
    dc->bitmap = bitmap;
    ++bitmap->selected_count;
    Retarget(dc);
    return old;
  }
  if (auto* font = dynamic_cast<GdiFont*>(object)) {
    GdiFont* old = dc->font;
    if (old) --old->selected_count;
    dc->font = font;
    ++font->selected_count;
    return old;
  }
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
  // DCs keep plain pointers to their selected objects, so deleting one in use would leave them
  // dangling. Select another object or delete the DC first.
  if (!object || object->selected_count > 0) return FALSE;
  delete object;
  return TRUE;
}

int GetObjectW(HGDIOBJ object, int size, void* out) {
  // A null handle fails both casts and ends in the 0 returned below.
  if (auto* font = dynamic_cast<GdiFont*>(object)) {
    if (!out || size < static_cast<int>(sizeof(LOGFONTW))) return 0;
    std::memcpy(out, &font->logfont, sizeof(LOGFONTW));
    return sizeof(LOGFONTW);
  }
  auto* bitmap = dynamic_cast<GdiBitmap*>(object);
  if (!bitmap || !bitmap->surface || !out || size < static_cast<int>(sizeof(BITMAP))) return 0;
  cairo_surface_t* s = bitmap->surface.get();
  BITMAP bm;
  bm.bmWidth = cairo_image_surface_get_width(s);
  bm.bmHeight = cairo_image_surface_get_height(s);
  bm.bmWidthBytes = cairo_image_surface_get_stride(s);
  // Points at the bitmap's live pixels, not at a copy, so it is valid for as long as the surface.
  bm.bmBits = cairo_image_surface_get_data(s);
  std::memcpy(out, &bm, sizeof(bm));
  return sizeof(BITMAP);
}

namespace {
// The Set* calls of a DC's drawing state: store the new value, answer the old one.
template <typename Value, typename Member>
Value ExchangeDcState(HDC dc, Member member, Value value, Value failure) {
  // `member` is a pointer to a data member, so one body serves colours and modes. Each caller
  // brings its own failure value: 0xFFFFFFFF for colours, 0 for the mode.
  if (!dc) return failure;
  Value old = dc->*member;
  dc->*member = value;
  return old;
}
}  // namespace

COLORREF SetBkColor(HDC dc, COLORREF colour) {
  return ExchangeDcState<COLORREF>(dc, &std::remove_pointer_t<HDC>::bk_color, colour, 0xFFFFFFFF);
}
COLORREF GetBkColor(HDC dc) { return dc ? dc->bk_color : 0xFFFFFFFF; }
COLORREF SetTextColor(HDC dc, COLORREF colour) {
  return ExchangeDcState<COLORREF>(dc, &std::remove_pointer_t<HDC>::text_color, colour, 0xFFFFFFFF);
}
COLORREF GetTextColor(HDC dc) { return dc ? dc->text_color : 0xFFFFFFFF; }
int SetBkMode(HDC dc, int mode) {
  return ExchangeDcState<int>(dc, &std::remove_pointer_t<HDC>::bk_mode, mode, 0);
}
int GetBkMode(HDC dc) { return dc ? dc->bk_mode : 0; }

int GetDeviceCaps(HDC dc, int index) {
  if (!dc) return 0;
  if (index == LOGPIXELSX || index == LOGPIXELSY) return dc->dpi;
  return 0;
}

BOOL ExtTextOutW(HDC dc, int, int, unsigned options, const RECT* rect, const wchar_t* text,
                 unsigned count, const int*) {
  if (!dc) return FALSE;
  // An empty or inverted rectangle, or a DC without pixels, skips the fill without making the call
  // fail.
  if ((options & ETO_OPAQUE) && rect && HasPixels(dc) && rect->right > rect->left &&
      rect->bottom > rect->top) {
    gfx::CairoPtr cr(cairo_create(dc->surface()));
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    SetSourceColorRef(cr.get(), dc->bk_color, 1.0);
    cairo_rectangle(cr.get(), rect->left, rect->top, rect->right - rect->left,
                    rect->bottom - rect->top);
    cairo_fill(cr.get());
  }
  return (text && count > 0) ? FALSE : TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, uint32_t rop) {
  if (rop != SRCCOPY || !HasPixels(dst) || !HasPixels(src) || w <= 0 || h <= 0) return FALSE;
  cairo_surface_flush(src->surface());
  gfx::CairoPtr cr(cairo_create(dst->surface()));
  // SOURCE replaces the target's pixels, alpha included, where cairo's default operator would
  // blend over them.
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
  // Places the source so that its pixel (sx, sy) meets (x, y): with x = 10 and sx = 4 it shifts by
  // 6, and column 4 lands on column 10. Parts of the rectangle beyond the source become
  // transparent.
  cairo_set_source_surface(cr.get(), src->surface(), x - sx, y - sy);
  cairo_rectangle(cr.get(), x, y, w, h);
  cairo_fill(cr.get());
  return TRUE;
}

BOOL AlphaBlend(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                BLENDFUNCTION blend) {
  if (!HasPixels(dst) || !HasPixels(src) || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return FALSE;
  cairo_surface_t* s = src->surface();
  cairo_surface_flush(s);
  // Declared outside the branch because `s` may refer to it until the paint at the end. The view
  // borrows the source's pixels and copies none.
  gfx::CairoSurfacePtr opaque_view;
  if (!(blend.AlphaFormat & AC_SRC_ALPHA)) {
    // Without per-pixel alpha the source counts as opaque: read its pixels as RGB24.
    opaque_view.reset(cairo_image_surface_create_for_data(
        cairo_image_surface_get_data(s), CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(s),
        cairo_image_surface_get_height(s), cairo_image_surface_get_stride(s)));
    s = opaque_view.get();
  }
  gfx::CairoPtr cr(cairo_create(dst->surface()));
  cairo_rectangle(cr.get(), x, y, w, h);
  // Set before the transform, so it is in target pixels. It is what confines the paint below,
  // since a padded source has no edge of its own.
  cairo_clip(cr.get());
  cairo_translate(cr.get(), x, y);
  // From here on units are source pixels: with w = 200 and sw = 100 the scale is 2, so source
  // column sx + 10 lands on x + 20.
  cairo_scale(cr.get(), static_cast<double>(w) / sw, static_cast<double>(h) / sh);
  cairo_set_source_surface(cr.get(), s, -sx, -sy);
  if (w != sw || h != sh)
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_BILINEAR);
  // Repeats the edge pixels outwards, so that filtering at the border does not mix in transparency
  // from outside the source.
  cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_PAD);
  // The constant alpha multiplies whatever alpha the pixels have: 51 gives 0.2, and 255 leaves
  // them as they are.
  cairo_paint_with_alpha(cr.get(), blend.SourceConstantAlpha / 255.0);
  return TRUE;
}
