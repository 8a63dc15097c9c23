#pragma once

// Sizes, points and rectangles of the desktop-capture module, in screen pixels.

#include <algorithm>
#include <cstdint>

namespace webrtc {

struct DesktopVector {
  int32_t x = 0;
  int32_t y = 0;
};

struct DesktopSize {
  int32_t width = 0;
  int32_t height = 0;

  bool is_empty() const { return width <= 0 || height <= 0; }
  bool equals(const DesktopSize& other) const {
    return width == other.width && height == other.height;
  }
};

// Left and top inclusive, right and bottom exclusive.
struct DesktopRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  static DesktopRect MakeSize(const DesktopSize& size) { return {0, 0, size.width, size.height}; }
  static DesktopRect MakeXYWH(int32_t x, int32_t y, int32_t width, int32_t height) {
    return {x, y, x + width, y + height};
  }

  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  DesktopSize size() const { return {width(), height()}; }
  bool is_empty() const { return left >= right || top >= bottom; }
  bool equals(const DesktopRect& other) const {
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
  }
  bool Contains(const DesktopRect& other) const {
    return other.left >= left && other.top >= top && other.right <= right && other.bottom <= bottom;
  }
  // Leaves the part of this rectangle inside other (empty when they do not meet).
  void IntersectWith(const DesktopRect& other) {
    left = std::max(left, other.left);
    top = std::max(top, other.top);
    right = std::min(right, other.right);
    bottom = std::min(bottom, other.bottom);
    if (is_empty()) *this = DesktopRect();
  }
};

}  // namespace webrtc
