/*
 * Moves pixels between DIB memory and this layer's 32-bit bitmaps. On the way in, decoded pixels
 * are copied into the cairo surface of a new bitmap. On the way out, the surface is encoded whole
 * and the requested scan lines are picked from the result. No state is kept between calls.
 */
#include "platform/gfx/gdi_dib.h"

#include "platform/gfx/dib_codec.h"
#include "platform/gfx/gdi_dc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>

HBITMAP CreateBitmapFromPixels(const gfx::PixelView& pixels) {
  if (pixels.empty()) return nullptr;
  HBITMAP bitmap = CreateCompatibleBitmap(nullptr, pixels.width, pixels.height);
  if (!bitmap) return nullptr;
  cairo_surface_t* surface = GetBitmapSurface(bitmap);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Cairo chooses the surface's stride, so rows are placed by it instead of being copied as one
  // block.
  for (int y = 0; y < pixels.height; ++y)
    std::memcpy(data + static_cast<size_t>(y) * stride, pixels.Row(y),
                static_cast<size_t>(pixels.width) * 4);
  cairo_surface_mark_dirty(surface);
  return bitmap;
}

HBITMAP CreateDIBitmapFromPacked(const void* dib, size_t size) {
  if (!dib) return nullptr;
  const std::optional<gfx::ImagePixels> pixels =
      gfx::DecodePackedDib(std::span(static_cast<const uint8_t*>(dib), size));
  return pixels ? CreateBitmapFromPixels(*pixels) : nullptr;
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT) {
  cairo_surface_t* surface = GetBitmapSurface(bitmap);
  if (!surface || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  const gfx::PixelView view = gfx::ViewOfSurface(surface);
  if (view.empty()) return 0;
  BITMAPINFOHEADER& header = info->bmiHeader;
  // The query form prepares the header for a later fetch, and keeps the sign of biHeight so that
  // the requested row order survives.
  if (!bits) {
    if (header.biBitCount == 0) header.biBitCount = 32;
    header.biWidth = view.width;
    if (header.biHeight >= 0)
      header.biHeight = view.height;
    else
      header.biHeight = -view.height;
    header.biPlanes = 1;
    header.biCompression = BI_RGB;
    // Rows are padded to 4 bytes: width 5 at 24 bits gives (120 + 31) / 32 * 4 = 16 bytes a row.
    header.biSizeImage = static_cast<uint32_t>(
        ((static_cast<size_t>(view.width) * header.biBitCount + 31) / 32) * 4 * view.height);
    return view.height;
  }
  if ((header.biBitCount != 32 && header.biBitCount != 24) || header.biCompression != BI_RGB ||
      header.biWidth != view.width)
    return 0;
  const std::vector<uint8_t> rows = gfx::EncodeDibRows(view, header.biBitCount);
  const size_t stride = rows.size() / view.height;
  const UINT first = std::min<UINT>(start, view.height);
  const UINT count = std::min<UINT>(lines, view.height - first);
  auto* out = static_cast<uint8_t*>(bits);
  for (UINT i = 0; i < count; ++i) {
    // EncodeDibRows gives bottom-up rows: row k is scan line k from the bottom.
    const UINT line = first + i;
    const size_t from = header.biHeight < 0 ? (view.height - 1 - line) : line;
    std::memcpy(out + i * stride, rows.data() + from * stride, stride);
  }
  return static_cast<int>(count);
}
