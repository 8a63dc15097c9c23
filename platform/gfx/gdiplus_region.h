#pragma once

#include "platform/gfx/cairo_handles.h"
#include "platform/gfx/gdi_types.h"
#include "platform/gfx/gdiplus_types.h"

namespace Gdiplus {

class GraphicsPath;
class Graphics;

// A GDI+-shaped region: either infinite or a set of device pixels (paths become the pixels
// whose centres they cover).
class Region {
 public:
  Region();  // infinite
  explicit Region(const Rect& r);
  explicit Region(const RectF& r);
  explicit Region(const GraphicsPath* path);
  explicit Region(HRGN rgn);
  Region(const Region& other);
  Region& operator=(const Region& other);
  ~Region();

  Status MakeInfinite();
  Status MakeEmpty();
  Status Intersect(const Rect& r);
  Status Intersect(const Region* r);
  Status Intersect(const GraphicsPath* p);
  Status Union(const Rect& r);
  Status Union(const Region* r);
  Status Exclude(const Rect& r);
  Status Exclude(const Region* r);
  Status Xor(const Region* r);
  Status Translate(int dx, int dy);
  Status Combine(const Region* r, CombineMode mode);

  bool IsInfinite(const Graphics* = nullptr) const { return !region_; }
  bool IsEmpty(const Graphics* = nullptr) const;
  bool IsVisible(int x, int y, const Graphics* = nullptr) const;
  Status GetBounds(Rect* bounds, const Graphics* = nullptr) const;
  bool Equals(const Region* other, const Graphics* = nullptr) const;
  Region* Clone() const { return new Region(*this); }
  // A GDI region of the same pixels; the caller deletes it. Infinite regions give null.
  HRGN GetHRGN(const Graphics* = nullptr) const;

  // Null for an infinite region.
  const cairo_region_t* cairo() const { return region_.get(); }
  Status GetLastStatus() const { return Ok; }

 private:
  Status CombineCairo(const cairo_region_t* other, bool other_infinite, CombineMode mode);
  gfx::CairoRegionPtr region_;
};

}  // namespace Gdiplus
