/*
 * Assembles little-endian values byte by byte, which works at unaligned addresses and on hosts of
 * either byte order, and expands one stored pixel to straight colour.
 */
#include "platform/gfx/dib_pixel.h"

namespace gfx {

uint16_t LoadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t LoadLe32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

StraightColor ReadDibPixel(const uint8_t* row, int x, int bits, const uint8_t* palette,
                           uint64_t palette_entries) {
  if (bits == 32) {
    const uint8_t* p = row + x * 4;
    return {p[3], p[2], p[1], p[0]};
  }
  if (bits == 24) {
    const uint8_t* p = row + x * 3;
    return {255, p[2], p[1], p[0]};
  }
  const int per_byte = 8 / bits;
  // The leftmost pixel sits in the highest bits: at 4 bits, x = 3 is in byte 1 with shift (2 - 1 -
  // 1) * 4 = 0.
  const int shift = (per_byte - 1 - x % per_byte) * bits;
  const uint32_t index = (row[x / per_byte] >> shift) & ((1u << bits) - 1);
  if (index >= palette_entries) return {255, 0, 0, 0};
  const uint8_t* p = palette + index * 4;
  return {255, p[2], p[1], p[0]};
}

}  // namespace gfx
