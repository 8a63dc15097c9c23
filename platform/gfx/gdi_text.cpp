/*
 * Draws and measures text on a DC with pango, giving the pixels GDI would leave. A string is
 * stripped of prefix marks, turned into UTF-8 and shaped with the DC's font. Then it is either
 * measured, or rendered as a coverage mask and mixed by hand into the DC's ARGB32 surface, because
 * cairo's own drawing would not leave alpha at 0. The outcome of a call is kept in an error code
 * per thread.
 */
#include "platform/gfx/gdi_text.h"

#include "platform/gfx/draw_text_flags.h"
#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/gdi_objects.h"
#include "platform/gfx/text_layout_cache.h"
#include "platform/gfx/text_pango.h"
#include "platform/gfx/wide_text.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

thread_local DWORD g_last_error = ERROR_SUCCESS;

struct PreparedText {
  std::string utf8;
  std::vector<int> underlined;  // byte offsets of characters a prefix "&" marks
};

// Removes prefix ampersands: "&x" marks x, "&&" is one "&".
PreparedText Prepare(const std::wstring& text, bool prefixes) {
  PreparedText out;
  for (size_t i = 0; i < text.size(); ++i) {
    wchar_t c = text[i];
    if (prefixes && c == L'&') {
      // A lone ampersand at the end of the text has nothing to mark and is dropped.
      if (i + 1 >= text.size()) break;
      ++i;
      c = text[i];
      // Taken before the character is appended, so the offset is that of its first byte. In "é&x"
      // it is 2, as é takes two bytes in UTF-8.
      if (c != L'&') out.underlined.push_back(static_cast<int>(out.utf8.size()));
    }
    out.utf8 += gfx::WideToUtf8Text(std::wstring(1, c));
  }
  return out;
}

gfx::FontDescriptionPtr DescribeDCFont(HDC dc) {
  LOGFONTW logfont;
  if (dc->font) logfont = dc->font->logfont;
  gfx::FontDescriptionPtr desc = gfx::DescribeLogfont(logfont);
  if (desc) return desc;
  // The wanted font could not be described, so a generic face is tried at the same size. `logfont`
  // is a local copy, and the selected font stays as it was.
  std::wcsncpy(logfont.lfFaceName, L"sans-serif", LF_FACESIZE - 1);
  // Without a font the size is fixed too; a negative height means character height, here 12
  // pixels.
  if (!dc->font) logfont.lfHeight = -12;
  return gfx::DescribeLogfont(logfont);
}

gfx::TextDecoration DecorationOf(HDC dc) {
  if (!dc->font) return {};
  return {dc->font->logfont.lfUnderline != 0, dc->font->logfont.lfStrikeOut != 0};
}

uint8_t Mix(uint32_t over, uint32_t under, uint32_t coverage) {
  // Adding 127 rounds to the nearest value: 3 over 0 at coverage 128 is (384 + 127) / 255 = 2,
  // where plain division gives 1.
  return static_cast<uint8_t>((over * coverage + under * (255 - coverage) + 127) / 255);
}

// GDI writes colour without alpha: covered pixels get the blended colour and alpha 0.
void WriteGdiPixels(cairo_surface_t* target, int rx, int ry, int rw, int rh, cairo_surface_t* mask,
                    const HDC dc) {
  // Pixels are read and written behind cairo's back, hence the flushes here and the mark at the
  // end. The rectangle must already lie inside the target, because no bounds are checked below.
  cairo_surface_flush(target);
  cairo_surface_flush(mask);
  unsigned char* dst = cairo_image_surface_get_data(target);
  const int dst_stride = cairo_image_surface_get_stride(target);
  const unsigned char* cov = cairo_image_surface_get_data(mask);
  const int cov_stride = cairo_image_surface_get_stride(mask);
  const COLORREF fg = dc->text_color;
  const COLORREF bg = dc->bk_color;
  const bool opaque = dc->bk_mode == OPAQUE;
  for (int y = 0; y < rh; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(ry + y) * dst_stride) + rx;
    const unsigned char* crow = cov + static_cast<size_t>(y) * cov_stride;
    for (int x = 0; x < rw; ++x) {
      uint32_t p = row[x];
      // In opaque mode the background replaces the old pixel across the whole box, even where no
      // glyph falls.
      if (opaque)
        p = (static_cast<uint32_t>(GetRValue(bg)) << 16) | (GetGValue(bg) << 8) | GetBValue(bg);
      const uint32_t c = crow[x];
      // In transparent mode an untouched pixel is skipped and so keeps its alpha.
      if (c == 0 && !opaque) continue;
      const uint8_t r = Mix(GetRValue(fg), (p >> 16) & 0xFF, c);
      const uint8_t g = Mix(GetGValue(fg), (p >> 8) & 0xFF, c);
      const uint8_t b = Mix(GetBValue(fg), p & 0xFF, c);
      row[x] = (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
    }
  }
  cairo_surface_mark_dirty(target);
}

// Returns 0, the failure result of DrawTextW, so that a caller can record the error and return in
// one statement.
int Fail(DWORD error) {
  g_last_error = error;
  return 0;
}

}  // namespace

DWORD GetLastError() { return g_last_error; }
void SetLastError(DWORD error) { g_last_error = error; }

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (!font) return nullptr;
  auto* handle = new GdiFont;
  handle->logfont = *font;
  return handle;
}

HFONT RestoreDCFont(HDC dc, HFONT previous) {
  if (!dc) return nullptr;
  // A null `previous` means the DC had no font before, so the current one is taken off by hand
  // below. Its count must drop, or DeleteObject would go on refusing it as selected.
  if (previous) return static_cast<HFONT>(SelectObject(dc, previous));
  GdiFont* current = dc->font;
  if (current) --current->selected_count;
  dc->font = nullptr;
  return current;
}

int DrawTextW(HDC dc, const wchar_t* text, int count, RECT* rect, unsigned format) {
  if (!dc) return Fail(ERROR_INVALID_HANDLE);
  if (!text || !rect) return Fail(ERROR_INVALID_PARAMETER);
  // A negative count means the text ends at its null; otherwise it ends at the null or after
  // `count` characters, whichever comes first.
  const std::wstring wide = count < 0
                                ? std::wstring(text)
                                : std::wstring(text, wcsnlen(text, static_cast<size_t>(count)));
  PreparedText prepared = Prepare(wide, !(format & DT_NOPREFIX));
  const int box_w = rect->right - rect->left;
  const int box_h = rect->bottom - rect->top;
  const bool single = (format & DT_SINGLELINE) != 0;
  const bool wraps = !single && (format & DT_WORDBREAK) && box_w > 0;
  // Measuring ignores the ellipsis, so DT_CALCRECT reports the size of the full text.
  const bool ellipsis = (format & DT_END_ELLIPSIS) && box_w > 0 && !(format & DT_CALCRECT);
  gfx::LayoutSpec spec;
  spec.underlined = std::move(prepared.underlined);
  spec.single_paragraph = single;
  // The layout gets a width just when it has to break or shorten lines; it then aligns them
  // itself. In other cases the position is worked out below.
  if (wraps || ellipsis) {
    spec.width = box_w * PANGO_SCALE;
    spec.alignment = (format & DT_RIGHT)    ? PANGO_ALIGN_RIGHT
                     : (format & DT_CENTER) ? PANGO_ALIGN_CENTER
                                            : PANGO_ALIGN_LEFT;
  }
  if (ellipsis) spec.ellipsize = PANGO_ELLIPSIZE_END;
  const gfx::FontDescriptionPtr font = DescribeDCFont(dc);
  const gfx::ShapedText shaped = gfx::ShapeText(prepared.utf8, font.get(), DecorationOf(dc), spec);
  const gfx::TextExtent& extent = shaped.extent;
  const int width = static_cast<int>(std::ceil(extent.width));
  const int height = static_cast<int>(std::ceil(extent.height));
  // Measuring ends before the surface is looked at, so it also works on a DC that has none. Sizes
  // are rounded up: a width of 40.2 takes 41 pixels.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
    g_last_error = ERROR_SUCCESS;
    return height;
  }
  cairo_surface_t* target = dc->surface();
  // WriteGdiPixels treats the target as 32-bit pixels, so other formats are refused.
  if (!target || cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
    return Fail(ERROR_INVALID_HANDLE);
  double x = rect->left;
  // A layout with a width aligns its own lines.
  if (spec.width <= 0 && (format & DT_RIGHT)) {
    x = rect->right - extent.width;
  } else if (spec.width <= 0 && (format & DT_CENTER)) {
    x = rect->left + (box_w - extent.width) / 2;
  }
  double y = rect->top;
  // Text taller than the box starts above it: height 16 in a box of 10 starts 3 pixels higher. If
  // DT_BOTTOM is set as well, the next line wins.
  if (single && (format & DT_VCENTER)) y = rect->top + (box_h - extent.height) / 2;
  if (single && (format & DT_BOTTOM)) y = rect->bottom - extent.height;
  // The pixels GDI touches: the text's box, inside the rectangle unless DT_NOCLIP.
  const double tx = spec.width > 0 ? rect->left : x;
  // This is also the area an opaque background fills: the full box width for a layout with a
  // width, else just the text's own.
  const double tw = spec.width > 0 ? box_w : extent.width;
  // Edges are rounded outwards so that partly covered pixels are kept: x 79.5 with width 30.5
  // gives 79 to 110.
  int x0 = static_cast<int>(std::floor(tx)), y0 = static_cast<int>(std::floor(y));
  int x1 = static_cast<int>(std::ceil(tx + tw)),
      y1 = static_cast<int>(std::ceil(y + extent.height));
  if (!(format & DT_NOCLIP)) {
    x0 = std::max(x0, static_cast<int>(rect->left));
    y0 = std::max(y0, static_cast<int>(rect->top));
    x1 = std::min(x1, static_cast<int>(rect->right));
    y1 = std::min(y1, static_cast<int>(rect->bottom));
  }
  // Applies with DT_NOCLIP too, since the pixels are written straight into the surface's memory.
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, cairo_image_surface_get_width(target));
  y1 = std::min(y1, cairo_image_surface_get_height(target));
  g_last_error = ERROR_SUCCESS;
  // Text that is clipped away entirely still counts as drawn and returns its height.
  if (x1 <= x0 || y1 <= y0) return height;
  gfx::CairoSurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, x1 - x0, y1 - y0));
  if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS)
    return Fail(ERROR_INVALID_PARAMETER);
  {
    gfx::CairoPtr cr(cairo_create(mask.get()));
    // The mask covers just the clipped box, so its pixel (0, 0) stands for (x0, y0) of the target.
    // Glyph parts beyond the box fall outside the mask and are lost.
    cairo_translate(cr.get(), -x0, -y0);
    cairo_move_to(cr.get(), x, y);
    pango_cairo_show_layout(cr.get(), shaped.layout.get());
  }
  WriteGdiPixels(target, x0, y0, x1 - x0, y1 - y0, mask.get(), dc);
  return height;
}
