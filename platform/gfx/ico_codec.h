#pragma once

#include "platform/gfx/image_pixels.h"

#include <cstdint>
#include <optional>
#include <span>

namespace gfx {

// Decodes one image of an icon file (ICONDIR with PNG entries or packed DIBs with their AND
// masks). The entry is the one whose side equals `preferred_side` (deepest colour first), else
// the smallest larger one, else the largest; `preferred_side` 0 takes the largest. A 32-bit
// entry whose alpha is all 0 takes its transparency from the mask. Any thread. Every offset and
// size is checked against `bytes`; empty for anything malformed or over the caps.
std::optional<ImagePixels> DecodeIco(std::span<const uint8_t> bytes, int preferred_side);

// Decodes the packed DIB of one icon entry (BITMAPINFOHEADER, colour table, XOR rows, AND
// mask; the header's height counts both). Any thread. Empty when malformed.
std::optional<ImagePixels> DecodeIconDib(std::span<const uint8_t> dib);

}  // namespace gfx
