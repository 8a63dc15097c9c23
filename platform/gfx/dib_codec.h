#pragma once

#include "platform/gfx/image_draw.h"
#include "platform/gfx/image_pixels.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace gfx {

inline constexpr uint32_t kDibRgb = 0;        // BI_RGB
inline constexpr uint32_t kDibBitfields = 3;  // BI_BITFIELDS

// Decodes a packed DIB: a BITMAPINFOHEADER (or a larger header of that family), the colour
// masks (BI_BITFIELDS), the colour table and the pixel rows (bottom-up, or top-down for a
// negative height). 1, 4, 8, 16, 24 and 32 bits per pixel, BI_RGB or BI_BITFIELDS. A 32-bit
// BI_RGB DIB keeps its alpha unless every alpha byte is 0 (then it is opaque, as its writer
// meant); other depths are opaque. Any thread. Every size and offset is checked against
// `dib`; empty for anything malformed, compressed or over the caps.
std::optional<ImagePixels> DecodePackedDib(std::span<const uint8_t> dib);

// The rows of `image` as straight-alpha 32-bit BGRA (bits 32) or BGR (bits 24) DIB rows,
// bottom-up, each padded to 4 bytes. Empty for another depth or an empty image. Any thread.
std::vector<uint8_t> EncodeDibRows(const PixelView& image, int bits);

}  // namespace gfx
