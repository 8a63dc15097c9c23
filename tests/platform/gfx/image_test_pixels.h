#pragma once

#include "platform/gfx/image_pixels.h"

#include <algorithm>
#include <functional>

// Small pixel fixtures shared by the image codec and drawing tests.
namespace gfx::testing {

inline ImagePixels MakePixels(int width, int height,
                              const std::function<StraightColor(int, int)>& color) {
  ImagePixels image;
  image.Allocate(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.Row(y)[x] = Premultiply(color(x, y));
  }
  return image;
}

// A pattern with few distinct colours, some transparent and some half transparent.
inline ImagePixels FewColours(int width, int height, bool with_alpha) {
  return MakePixels(width, height, [with_alpha](int x, int y) -> StraightColor {
    if (with_alpha && x == 0) return {0, 0, 0, 0};
    if (with_alpha && y == 0) return {128, 200, 40, 10};
    switch ((x / 2 + y) % 4) {
      case 0:
        return {255, 255, 0, 0};
      case 1:
        return {255, 0, 255, 0};
      case 2:
        return {255, 0, 0, 255};
      default:
        return {255, 30, 60, 90};
    }
  });
}

inline int MaxChannelDifference(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    worst = std::max(worst, d < 0 ? -d : d);
  }
  return worst;
}

}  // namespace gfx::testing
