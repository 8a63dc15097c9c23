/*
 * Implements the edge arithmetic of the library's rectangle, point and size. The setters return
 * the object itself, so calls can be chained.
 */
#include "uilib/base/rect.h"

#include <algorithm>

CxRect& CxRect::SetRect(int32_t l, int32_t t, int32_t r, int32_t b, bool isScaled) {
  left = l;
  top = t;
  right = r;
  bottom = b;
  scaled = isScaled ? 1 : 0;
  return *this;
}

CxRect& CxRect::Assign(const CxRect& other) {
  // Edges are passed by value, so assigning a rectangle to itself keeps them and only clears the
  // flag.
  return SetRect(other.left, other.top, other.right, other.bottom, false);
}

CxRect& CxRect::SetScaled(bool isScaled) {
  scaled = isScaled ? 1 : 0;
  return *this;
}

void CxRect::Inflate(int32_t dx, int32_t dy) {
  left -= dx;
  top -= dy;
  right += dx;
  bottom += dy;
}

bool CxRect::ContainsPoint(int32_t x, int32_t y) const {
  return x >= left && x < right && y >= top && y < bottom;
}

bool CxRect::ContainsRect(const CxRect& other) const {
  return ContainsPoint(other.left, other.top) && ContainsPoint(other.right, other.bottom);
}

CxRect CxRect::Intersect(const CxRect& other) const {
  // 0,0,10,10 with 20,0,30,10 gives left 20 and right 10: HasArea is false, yet IsEmpty is false
  // too, so test the result with HasArea.
  return CxRect(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom), true);
}

void ClearPlainRect(RECT& rect) { rect = RECT{}; }

CxPoint& CxPoint::Assign(const CxPoint& other) {
  x = other.x;
  y = other.y;
  return *this;
}

CxSize& CxSize::SetSize(int32_t w, int32_t h) {
  cx = w;
  cy = h;
  return *this;
}
