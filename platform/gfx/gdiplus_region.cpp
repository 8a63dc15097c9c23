/*
 * Keeps a set of whole pixels as a cairo region and combines such sets with the GDI+ modes. A null
 * region_ stands for the infinite region, while an empty one is a real cairo region without
 * rectangles, so each operation must tell the two apart. Rectangles, paths and HRGNs are first
 * turned into regions, and the set operations then meet in CombineCairo. Copies are made on the
 * way in, so two Regions do not share a cairo region.
 */
#include "platform/gfx/gdiplus_region.h"

#include "platform/gfx/gdi_region.h"
#include "platform/gfx/gdiplus_path.h"

#include <cmath>

namespace Gdiplus {

namespace {

gfx::CairoRegionPtr RectRegion(int x, int y, int w, int h) {
  // A negative width or height counts as zero, which gives an empty region.
  cairo_rectangle_int_t r{x, y, w > 0 ? w : 0, h > 0 ? h : 0};
  return gfx::CairoRegionPtr(cairo_region_create_rectangle(&r));
}

// Pixels whose centres a float rectangle covers.
gfx::CairoRegionPtr RectFRegion(const RectF& r) {
  // A centre on the left or top edge counts, one on the right or bottom edge does not. X = 0.5
  // with Width = 2 gives x0 = 0 and x1 = 2, so pixels 0 and 1; adjoining rectangles thus share no
  // pixel.
  int x0 = static_cast<int>(std::ceil(r.X - 0.5f)), y0 = static_cast<int>(std::ceil(r.Y - 0.5f));
  int x1 = static_cast<int>(std::ceil(r.X + r.Width - 0.5f));
  int y1 = static_cast<int>(std::ceil(r.Y + r.Height - 0.5f));
  return RectRegion(x0, y0, x1 - x0, y1 - y0);
}

gfx::CairoRegionPtr PathRegion(const GraphicsPath* path) {
  // A null path gives the empty region, not the infinite one.
  if (!path) return gfx::CairoRegionPtr(cairo_region_create());
  RectF b;
  path->GetBounds(&b);
  // Rounding the origin down can leave the rounded-up size short: X = 0.9 and Width = 1.2 end at
  // 2.1, but 0 + 2 stops at 2. The extra 2 pixels cover that.
  cairo_rectangle_int_t bounds{static_cast<int>(std::floor(b.X)), static_cast<int>(std::floor(b.Y)),
                               static_cast<int>(std::ceil(b.Width)) + 2,
                               static_cast<int>(std::ceil(b.Height)) + 2};
  gfx::CairoSurfacePtr scratch(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
  gfx::CairoPtr cr(cairo_create(scratch.get()));
  path->AppendTo(cr.get());
  return gfx::RegionFromPath(cr.get(), bounds);
}

}  // namespace

Region::Region() = default;
Region::Region(const Rect& r) : region_(RectRegion(r.X, r.Y, r.Width, r.Height)) {}
Region::Region(const RectF& r) : region_(RectFRegion(r)) {}
Region::Region(const GraphicsPath* path) : region_(PathRegion(path)) {}
// A handle without a cairo region gives an empty region. Otherwise the region is copied, so later
// changes to it do not reach the HRGN.
Region::Region(HRGN rgn)
    : region_(GetRgnCairo(rgn) ? cairo_region_copy(GetRgnCairo(rgn)) : cairo_region_create()) {}
Region::Region(const Region& other)
    : region_(other.region_ ? cairo_region_copy(other.region_.get()) : nullptr) {}
Region& Region::operator=(const Region& other) {
  if (this != &other)
    region_.reset(other.region_ ? cairo_region_copy(other.region_.get()) : nullptr);
  return *this;
}
Region::~Region() = default;

Status Region::MakeInfinite() {
  region_.reset();
  return Ok;
}

Status Region::MakeEmpty() {
  region_.reset(cairo_region_create());
  return Ok;
}

// The pointer may be null only when other_infinite is true. Combinations whose result would be
// infinite with a hole return NotImplemented and leave this region as it was.
Status Region::CombineCairo(const cairo_region_t* other, bool other_infinite, CombineMode mode) {
  switch (mode) {
    case CombineModeReplace:
      // The copy is made before reset releases the old region, so a region can replace itself.
      region_.reset(other_infinite ? nullptr : cairo_region_copy(other));
      return Ok;
    case CombineModeIntersect:
      // The infinite region changes nothing in an intersection; if this one is infinite instead,
      // the result is simply a copy of the other.
      if (other_infinite) return Ok;
      if (!region_)
        region_.reset(cairo_region_copy(other));
      else
        cairo_region_intersect(region_.get(), other);
      return Ok;
    case CombineModeUnion:
      if (!region_) return Ok;
      if (other_infinite)
        region_.reset();
      else
        cairo_region_union(region_.get(), other);
      return Ok;
    case CombineModeExclude:
      if (other_infinite) return MakeEmpty();
      if (!region_) return NotImplemented;  // an infinite region minus a finite one
      cairo_region_subtract(region_.get(), other);
      return Ok;
    case CombineModeXor:
      if (other_infinite || !region_) return NotImplemented;
      cairo_region_xor(region_.get(), other);
      return Ok;
    // Complement is the other region minus this one, so an infinite region here leaves nothing.
    // The subtraction writes to its first operand, hence the separate copy of the other region.
    case CombineModeComplement: {
      if (!region_) return MakeEmpty();
      if (other_infinite) return NotImplemented;
      gfx::CairoRegionPtr result(cairo_region_copy(other));
      cairo_region_subtract(result.get(), region_.get());
      region_ = std::move(result);
      return Ok;
    }
  }
  // Reached only by a mode value outside the cases above.
  return InvalidParameter;
}

Status Region::Combine(const Region* r, CombineMode mode) {
  if (!r) return InvalidParameter;
  return CombineCairo(r->region_.get(), r->IsInfinite(), mode);
}

Status Region::Intersect(const Rect& r) {
  Region other(r);
  return Combine(&other, CombineModeIntersect);
}
Status Region::Intersect(const Region* r) { return Combine(r, CombineModeIntersect); }
Status Region::Intersect(const GraphicsPath* p) {
  Region other(p);
  return Combine(&other, CombineModeIntersect);
}
Status Region::Union(const Rect& r) {
  Region other(r);
  return Combine(&other, CombineModeUnion);
}
Status Region::Union(const Region* r) { return Combine(r, CombineModeUnion); }
Status Region::Exclude(const Rect& r) {
  Region other(r);
  return Combine(&other, CombineModeExclude);
}
Status Region::Exclude(const Region* r) { return Combine(r, CombineModeExclude); }
Status Region::Xor(const Region* r) { return Combine(r, CombineModeXor); }

Status Region::Translate(int dx, int dy) {
  // An infinite region stays infinite when moved.
  if (region_) cairo_region_translate(region_.get(), dx, dy);
  return Ok;
}

bool Region::IsEmpty(const Graphics*) const {
  return region_ && cairo_region_is_empty(region_.get());
}

bool Region::IsVisible(int x, int y, const Graphics*) const {
  return !region_ || cairo_region_contains_point(region_.get(), x, y);
}

Status Region::GetBounds(Rect* bounds, const Graphics*) const {
  if (!bounds) return InvalidParameter;
  // The infinite region is reported as a finite square from -4194304 to 4194304 on both axes, so
  // the bounds alone do not show that it is infinite.
  if (!region_) {
    *bounds = Rect(-4194304, -4194304, 8388608, 8388608);
    return Ok;
  }
  cairo_rectangle_int_t e;
  cairo_region_get_extents(region_.get(), &e);
  *bounds = Rect(e.x, e.y, e.width, e.height);
  return Ok;
}

bool Region::Equals(const Region* other, const Graphics*) const {
  if (!other) return false;
  // Two infinite regions are equal, and an infinite one never equals a finite one. Past this line
  // both pointers are set.
  if (IsInfinite() || other->IsInfinite()) return IsInfinite() == other->IsInfinite();
  return cairo_region_equal(region_.get(), other->region_.get());
}

HRGN Region::GetHRGN(const Graphics*) const {
  // An infinite region gives a null handle, while an empty one is still passed on for conversion;
  // callers must not read null as empty.
  return region_ ? CreateRgnFromCairo(region_.get()) : nullptr;
}

}  // namespace Gdiplus
