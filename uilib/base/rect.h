#pragma once

#include <cstdint>

#include "platform/win/win.h"

// The library's rectangle. scaled says the edges are already DPI-scaled device pixels, so a
// receiver that scales 96-DPI design values leaves them as they are.
struct CxRect {
  CxRect() = default;
  CxRect(int32_t l, int32_t t, int32_t r, int32_t b, bool isScaled = false)
      : left(l), top(t), right(r), bottom(b), scaled(isScaled ? 1 : 0) {}
  CxRect(const RECT& rect, bool isScaled)
      : CxRect(rect.left, rect.top, rect.right, rect.bottom, isScaled) {}

  CxRect& SetRect(int32_t l, int32_t t, int32_t r, int32_t b, bool isScaled);
  // Copies the four edges; the flag is cleared.
  CxRect& Assign(const CxRect& other);
  bool IsScaled() const { return scaled != 0; }
  CxRect& SetScaled(bool isScaled);

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool IsNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  // left == right or top == bottom; a rectangle with right < left is not empty by this test.
  bool IsEmpty() const { return left == right || top == bottom; }
  // Grows every side: left and top by -dx/-dy, right and bottom by +dx/+dy.
  void Inflate(int32_t dx, int32_t dy);
  // Both corners of other lie inside this one, the right and bottom edges excluded, so a
  // rectangle that shares this one's right or bottom edge is not contained.
  bool ContainsRect(const CxRect& other) const;
  bool ContainsPoint(int32_t x, int32_t y) const;
  // The overlap of both, scaled; its right or bottom lies before its left or top when they
  // do not overlap (see HasArea).
  CxRect Intersect(const CxRect& other) const;
  // Both extents positive.
  bool HasArea() const { return right > left && bottom > top; }
  // The four edges equal; the scaled flag is not compared.
  bool SameEdges(const CxRect& other) const {
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
  }
  RECT ToRect() const { return RECT{left, top, right, bottom}; }

  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  uint8_t scaled = 0;
};

// Zeroes a plain rectangle.
void ClearPlainRect(RECT& rect);

struct CxPoint {
  CxPoint() = default;
  CxPoint(int32_t px, int32_t py) : x(px), y(py) {}
  explicit CxPoint(const POINT& point) : x(point.x), y(point.y) {}
  CxPoint& Assign(const CxPoint& other);

  int32_t x = 0;
  int32_t y = 0;
};

struct CxSize {
  CxSize() = default;
  CxSize(int32_t w, int32_t h) : cx(w), cy(h) {}
  CxSize& SetSize(int32_t w, int32_t h);

  int32_t cx = 0;
  int32_t cy = 0;
};
