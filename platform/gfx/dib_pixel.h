#pragma once

// Reading the fields and pixel rows of packed DIBs, shared by the bitmap and icon decoders.

#include "platform/gfx/image_pixels.h"

#include <cstdint>

namespace gfx {

// Little-endian header fields. Any thread; the caller checks the bounds.
uint16_t LoadLe16(const uint8_t* p);
uint32_t LoadLe32(const uint8_t* p);

// Pixel x of a stored row of 1, 4, 8 (indices into a BGRX colour table of palette_entries),
// 24 (BGR, opaque) or 32 bits (BGRA, alpha as stored). An index past the table reads as opaque
// black. Any thread; the caller checks that the row and the table lie inside the DIB.
StraightColor ReadDibPixel(const uint8_t* row, int x, int bits, const uint8_t* palette,
                           uint64_t palette_entries);

}  // namespace gfx
