/*
 * Builds, combines and queries pixel regions held as cairo regions. Rectangles are made directly.
 * Ellipses, rounded rectangles and polygons are traced as a path on a scratch context, filled into
 * a mask without antialiasing, and read back as horizontal spans that form the region. Each handle
 * made here holds a cairo region, empty if need be, and the combining and query functions rely on
 * that.
 */
#include "platform/gfx/gdi_region.h"

#include "platform/gfx/cairo_shapes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace gfx {

// Consumes the current path of `cr` on each way out, as cairo_fill does, so a caller that still
// needs the path must save it first. Empty bounds or a failed mask give an empty region, not null.
CairoRegionPtr RegionFromPath(cairo_t* cr, const cairo_rectangle_int_t& bounds) {
  CairoRegionPtr out(cairo_region_create());
  if (bounds.width <= 0 || bounds.height <= 0) {
    cairo_new_path(cr);
    return out;
  }
  // Rasterise without antialiasing (pixel centres) into an A8 mask, then collect the spans.
  CairoSurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, bounds.width, bounds.height));
  if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) {
    cairo_new_path(cr);
    return out;
  }
  CairoPtr mcr(cairo_create(mask.get()));
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_new_path(cr);
  // Shifts the path so that pixel (bounds.x, bounds.y) lands on mask pixel (0, 0). It must come
  // before the append, since cairo transforms points as they are added.
  cairo_translate(mcr.get(), -bounds.x, -bounds.y);
  cairo_append_path(mcr.get(), path);
  cairo_path_destroy(path);
  cairo_set_fill_rule(mcr.get(), cairo_get_fill_rule(cr));
  cairo_set_antialias(mcr.get(), CAIRO_ANTIALIAS_NONE);
  cairo_fill(mcr.get());
  // Cairo must finish its drawing before the mask bytes are read directly.
  cairo_surface_flush(mask.get());
  const unsigned char* data = cairo_image_surface_get_data(mask.get());
  const int stride = cairo_image_surface_get_stride(mask.get());
  std::vector<cairo_rectangle_int_t> spans;
  for (int y = 0; y < bounds.height; ++y) {
    const unsigned char* row = data + static_cast<size_t>(y) * stride;
    int x = 0;
    // Each pass skips uncovered pixels and then takes one covered run. With bounds.x 10 and a row
    // of 0, 255, 255, 0, the run starts at 1 and ends at 3, giving a span at x 11 of width 2; the
    // next pass finds no run and adds nothing.
    while (x < bounds.width) {
      while (x < bounds.width && row[x] < 128) ++x;
      int start = x;
      while (x < bounds.width && row[x] >= 128) ++x;
      if (x > start) spans.push_back({bounds.x + start, bounds.y + y, x - start, 1});
    }
  }
  if (!spans.empty())
    out.reset(cairo_region_create_rectangles(spans.data(), static_cast<int>(spans.size())));
  return out;
}

}  // namespace gfx

namespace {

HRGN Wrap(gfx::CairoRegionPtr region) {
  auto* rgn = new GdiRegion;
  rgn->region = std::move(region);
  return rgn;
}

// Cairo keeps a region as rectangles that do not overlap, so their number tells the complexity:
// none is empty, one is simple.
int Complexity(const cairo_region_t* r) {
  int n = cairo_region_num_rectangles(r);
  return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Corners may come in either order: (30, 5, 10, 20) becomes x 10, y 5, width 20, height 15.
cairo_rectangle_int_t Normalised(int l, int t, int r, int b) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  return {l, t, r - l, b - t};
}

// Runs `trace` on a scratch context and returns the pixels its path covers.
template <typename Trace>
HRGN ShapeRegion(const cairo_rectangle_int_t& bounds, cairo_fill_rule_t rule, Trace trace) {
  // One pixel is enough, because this context just collects the path and is not drawn on.
  // RegionFromPath takes the fill rule from it, so the rule is set before the call.
  gfx::CairoSurfacePtr scratch(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
  gfx::CairoPtr cr(cairo_create(scratch.get()));
  cairo_set_fill_rule(cr.get(), rule);
  trace(cr.get());
  return Wrap(gfx::RegionFromPath(cr.get(), bounds));
}

void EllipsePath(cairo_t* cr, double x, double y, double w, double h) {
  // A zero scale would put the cairo context into an error state, so an empty box adds no path.
  if (w <= 0 || h <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, x + w / 2, y + h / 2);
  cairo_scale(cr, w / 2, h / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  // Undoes the scaling but keeps the path, which is not part of the saved state.
  cairo_restore(cr);
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  cairo_rectangle_int_t r = Normalised(left, top, right, bottom);
  return Wrap(gfx::CairoRegionPtr(cairo_region_create_rectangle(&r)));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) return nullptr;
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  cairo_rectangle_int_t r = Normalised(left, top, right, bottom);
  return ShapeRegion(r, CAIRO_FILL_RULE_WINDING,
                     [&](cairo_t* cr) { EllipsePath(cr, r.x, r.y, r.width, r.height); });
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h) {
  cairo_rectangle_int_t r = Normalised(left, top, right, bottom);
  // The region stops one pixel short of right and bottom, as GDI's does.
  r.width = std::max(0, r.width - 1);
  r.height = std::max(0, r.height - 1);
  // The corner ellipse is capped at the shape's size, and a negative size counts as positive. With
  // a reduced width of 10 and w 20, the radius is 10 / 2 = 5.
  double rx = std::min(std::abs(w), r.width) / 2.0;
  double ry = std::min(std::abs(h), r.height) / 2.0;
  return ShapeRegion(r, CAIRO_FILL_RULE_WINDING, [&](cairo_t* cr) {
    gfx::AppendRoundedRectPath(cr, r.x, r.y, r.width, r.height, rx, ry);
  });
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fill_mode) {
  if (!points || count < 3) return Wrap(gfx::CairoRegionPtr(cairo_region_create()));
  int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
  for (int i = 0; i < count; ++i) {
    l = std::min<int>(l, points[i].x);
    t = std::min<int>(t, points[i].y);
    r = std::max<int>(r, points[i].x);
    b = std::max<int>(b, points[i].y);
  }
  // The largest coordinates serve as exclusive edges. For x from 0 to 4 the width is 4, and column
  // 4 is left out because its centre, 4.5, lies outside the polygon.
  cairo_rectangle_int_t bounds{l, t, r - l, b - t};
  return ShapeRegion(bounds,
                     fill_mode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD,
                     [&](cairo_t* cr) {
                       cairo_move_to(cr, points[0].x, points[0].y);
                       for (int i = 1; i < count; ++i) cairo_line_to(cr, points[i].x, points[i].y);
                       cairo_close_path(cr);
                     });
}

HRGN CreateRgnFromCairo(const cairo_region_t* region) {
  return Wrap(gfx::CairoRegionPtr(region ? cairo_region_copy(region) : cairo_region_create()));
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  if (!dst || !a || (mode != RGN_COPY && !b)) return RGN_ERROR;
  // Working on a copy lets `dst` be the same region as `a` or `b`, and leaves it unchanged when
  // the mode is unknown.
  gfx::CairoRegionPtr result(cairo_region_copy(a->region.get()));
  switch (mode) {
    case RGN_AND:
      cairo_region_intersect(result.get(), b->region.get());
      break;
    case RGN_OR:
      cairo_region_union(result.get(), b->region.get());
      break;
    case RGN_XOR:
      cairo_region_xor(result.get(), b->region.get());
      break;
    case RGN_DIFF:
      cairo_region_subtract(result.get(), b->region.get());
      break;
    case RGN_COPY:
      break;
    default:
      return RGN_ERROR;
  }
  dst->region = std::move(result);
  return Complexity(dst->region.get());
}

int GetRgnBox(HRGN rgn, RECT* box) {
  if (!rgn || !box) return RGN_ERROR;
  cairo_rectangle_int_t e;
  // The box's right and bottom are exclusive: x 2 with width 3 gives right 5.
  cairo_region_get_extents(rgn->region.get(), &e);
  *box = RECT{e.x, e.y, e.x + e.width, e.y + e.height};
  return Complexity(rgn->region.get());
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  if (!rgn) return RGN_ERROR;
  cairo_region_translate(rgn->region.get(), dx, dy);
  return Complexity(rgn->region.get());
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  return rgn && cairo_region_contains_point(rgn->region.get(), x, y) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
  // A null handle equals nothing, not even another null.
  return a && b && cairo_region_equal(a->region.get(), b->region.get()) ? TRUE : FALSE;
}

// The pointer is borrowed: it ends with the region, and also when CombineRgn writes a new result
// into that region.
const cairo_region_t* GetRgnCairo(HRGN rgn) { return rgn ? rgn->region.get() : nullptr; }
