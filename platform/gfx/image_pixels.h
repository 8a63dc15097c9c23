#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gfx {

// Caps that keep a hostile image from asking for unbounded memory or time.
inline constexpr int kMaxImageSide = 16384;
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 26;  // 64 Mpx, 256 MB of pixels
inline constexpr size_t kMaxEncodedBytes = size_t{256} << 20;

// True when a width x height image is within the caps (both sides positive).
bool IsAcceptedImageSize(int64_t width, int64_t height);

// Decoded pixels in cairo's ARGB32 layout: one native-endian 0xAARRGGBB word per pixel with the
// colour premultiplied by alpha; rows are `stride` bytes apart (always width * 4).
struct ImagePixels {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<uint32_t> data;

  // Sizes the buffer to width x height, all pixels transparent. Returns false, leaving the
  // buffer empty, when the size is not accepted (IsAcceptedImageSize) or memory runs out.
  bool Allocate(int w, int h);
  bool empty() const { return width <= 0 || height <= 0; }
  uint32_t* Row(int y) { return data.data() + static_cast<size_t>(y) * width; }
  const uint32_t* Row(int y) const { return data.data() + static_cast<size_t>(y) * width; }
  uint32_t At(int x, int y) const { return Row(y)[x]; }
};

// Straight (non-premultiplied) colour channels.
struct StraightColor {
  uint8_t a, r, g, b;
};

uint32_t Premultiply(StraightColor c);
StraightColor Unpremultiply(uint32_t pixel);

}  // namespace gfx
