#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>

// Reading drawn pixels back in tests: colours as straight 0xAARRGGBB and the box of drawn ink.
namespace probe {

inline uint32_t Raw(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  const unsigned char* row =
      cairo_image_surface_get_data(s) + static_cast<size_t>(y) * cairo_image_surface_get_stride(s);
  return reinterpret_cast<const uint32_t*>(row)[x];
}

inline uint8_t Alpha(cairo_surface_t* s, int x, int y) { return Raw(s, x, y) >> 24; }

// Straight ARGB (premultiplication undone, rounded).
inline uint32_t Pixel(cairo_surface_t* s, int x, int y) {
  uint32_t p = Raw(s, x, y);
  uint32_t a = p >> 24;
  if (a == 0) return 0;
  auto un = [&](uint32_t c) { return (c * 255 + a / 2) / a; };
  return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive; all 0 when empty
  bool empty() const { return right <= left || bottom <= top; }
};

// The bounds of the pixels whose alpha is at least `min_alpha`.
inline Box Ink(cairo_surface_t* s, uint8_t min_alpha = 1) {
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  Box b{w, h, 0, 0};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (Alpha(s, x, y) >= min_alpha) {
        if (x < b.left) b.left = x;
        if (y < b.top) b.top = y;
        if (x + 1 > b.right) b.right = x + 1;
        if (y + 1 > b.bottom) b.bottom = y + 1;
      }
  return b.right == 0 ? Box{} : b;
}

inline bool Near(uint32_t a, uint32_t b, int tolerance = 2) {
  for (int shift = 0; shift < 32; shift += 8) {
    int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d < -tolerance || d > tolerance) return false;
  }
  return true;
}

}  // namespace probe
