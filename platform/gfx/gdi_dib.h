#pragma once

#include "platform/gfx/gdi_objects.h"
#include "platform/gfx/image_draw.h"

#include <cstddef>
#include <cstdint>

// Device-independent bitmaps in and out of GDI bitmaps. UI thread (like every GDI handle).

constexpr uint32_t BI_BITFIELDS = 3;

// A 32-bit GDI bitmap holding a copy of `pixels`; null for an empty view or a size that is not
// accepted. The caller deletes it with DeleteObject.
HBITMAP CreateBitmapFromPixels(const gfx::PixelView& pixels);

// A GDI bitmap of the packed DIB at `dib`, which holds `size` bytes (header, masks, colour
// table, rows; see gfx::DecodePackedDib). Null when malformed. The caller owns the bitmap.
HBITMAP CreateDIBitmapFromPacked(const void* dib, size_t size);

// GDI's GetDIBits for this layer's 32-bit bitmaps (the DC is not used). Without `bits`: fills
// `info`'s header (width, height, 1 plane, bit count 32 when 0 was asked, BI_RGB, image size)
// and returns the bitmap's height. With `bits`: writes the scan lines `start` to
// `start + lines - 1` (counted from the bottom, or from the top for a negative biHeight) as
// straight-alpha BGRA (32) or BGR (24) rows padded to 4 bytes; `bits` must hold lines x row
// bytes. Returns the lines written; 0 for another bit count, a compressed format, a header
// that does not match the bitmap's width or a bad handle.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage);
