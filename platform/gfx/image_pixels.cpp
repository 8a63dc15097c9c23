/*
 * Checks image sizes, sizes pixel buffers and converts colours between straight and premultiplied
 * alpha in rounded integer arithmetic.
 */
#include "platform/gfx/image_pixels.h"

#include <new>

namespace gfx {

bool IsAcceptedImageSize(int64_t width, int64_t height) {
  // Both sides are capped before the multiplication, so the 64-bit product cannot overflow.
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

bool ImagePixels::Allocate(int w, int h) {
  width = height = stride = 0;
  data.clear();
  if (!IsAcceptedImageSize(w, h)) return false;
  try {
    data.assign(static_cast<size_t>(w) * h, 0u);
  } catch (const std::bad_alloc&) {
    return false;
  }
  width = w;
  height = h;
  stride = w * 4;
  return true;
}

uint32_t Premultiply(StraightColor c) {
  // Rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
  auto mul = [a = c.a](uint8_t v) -> uint32_t { return (v * a + 127) / 255; };
  return (uint32_t{c.a} << 24) | (mul(c.r) << 16) | (mul(c.g) << 8) | mul(c.b);
}

StraightColor Unpremultiply(uint32_t pixel) {
  const uint8_t a = pixel >> 24;
  if (a == 0) return {0, 0, 0, 0};
  auto div = [a](uint32_t v) -> uint8_t {
    // The round trip can lose a step: 100 at alpha 128 gives 25564 / 128 = 199, not 200.
    const uint32_t s = (v * 255 + a / 2) / a;
    return static_cast<uint8_t>(s > 255 ? 255 : s);
  };
  return {a, div((pixel >> 16) & 0xFF), div((pixel >> 8) & 0xFF), div(pixel & 0xFF)};
}

}  // namespace gfx
