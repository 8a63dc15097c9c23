#pragma once

#include "platform/gfx/gdi_icon.h"
#include "platform/gfx/gdi_types.h"
#include "platform/gfx/gdiplus_bitmap.h"
#include "platform/gfx/global_memory.h"

#include <cstddef>
#include <cstdint>

// Conversions between icons, GDI bitmaps, packed DIBs (the clipboard's form) and GDI+
// bitmaps. UI thread (GDI handles belong to it). Every result is owned by the caller.

// The icon's colour image with its alpha, or, when that alpha is 0 everywhere, the icon drawn
// through its mask. Null for a null icon; the caller deletes the bitmap.
Gdiplus::Bitmap* IconToBitmap(HICON icon);

// A new GDI+ bitmap with a copy of a GDI bitmap's pixels in *out (the caller deletes it).
// Returns Ok, GenericError when the handle is not a bitmap, InvalidParameter when its pixels
// are not directly addressable rows of 4 bytes a pixel, or the new bitmap's error; *out is
// null on failure.
Gdiplus::Status HBitmapToBitmap(HBITMAP bitmap, Gdiplus::PixelFormat format, Gdiplus::Bitmap** out);

// A GDI bitmap of the packed DIB at `dib` of `size` bytes (the global block's size): header,
// masks, colour table, rows. Null for null or malformed input. The size is taken so that a
// DIB from another program can never make us read past its block.
HBITMAP DibToBitmap(const void* dib, size_t size);

// A packed 32-bit DIB (header, rows bottom-up, no colour table) of the bitmap in a new movable
// global block, which the caller frees. `compression` must be BI_RGB: BI_BITFIELDS and the
// run-length forms give null, as do a bad handle and a lack of memory. Our bitmaps are all
// 32-bit, so no palette is ever consulted.
HGLOBAL BitmapToDib(HBITMAP bitmap, uint32_t compression);
