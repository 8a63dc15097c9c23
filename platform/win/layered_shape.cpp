#include "platform/win/layered_shape.h"

#include <gdk/gdkx.h>

#include <X11/extensions/shape.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

using Run = std::pair<int, int>;  // [first, last) columns

// A shape of more rectangles than this (text on a clear ground, say) costs the server more on
// every frame than drawing the frame does: such a frame is shaped by the box around its drawn
// pixels instead.
constexpr size_t kMostShapeRectangles = 256;

// The runs of pixels with alpha above 0 in one row.
void OpaqueRuns(const uint32_t* row, int width, std::vector<Run>* runs) {
  runs->clear();
  for (int x = 0; x < width;) {
    while (x < width && (row[x] >> 24) == 0) ++x;
    const int first = x;
    while (x < width && (row[x] >> 24) != 0) ++x;
    if (x > first) runs->emplace_back(first, x);
  }
}

bool SameRegion(const cairo_region_t* a, const cairo_region_t* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return cairo_region_equal(a, b) != 0;
}

// Straight to the server: the toolkit's own window shapes lose a shape set after one that
// covered the whole window.
void SetServerBoundingShape(GdkWindow* window, const cairo_region_t* region) {
  Display* display = GDK_WINDOW_XDISPLAY(window);
  const ::Window xid = GDK_WINDOW_XID(window);
  if (region == nullptr) {
    XShapeCombineMask(display, xid, ShapeBounding, 0, 0, None, ShapeSet);
    return;
  }
  const int count = cairo_region_num_rectangles(region);
  std::vector<XRectangle> rects(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    rects[static_cast<size_t>(i)] =
        XRectangle{static_cast<short>(r.x), static_cast<short>(r.y),
                   static_cast<unsigned short>(r.width), static_cast<unsigned short>(r.height)};
  }
  // A cairo region lists its rectangles in bands from top to bottom, each from left to right.
  XShapeCombineRectangles(display, xid, ShapeBounding, 0, 0, rects.data(), count, ShapeSet,
                          YXBanded);
}

}  // namespace

RegionHolder AlphaRegionOf(cairo_surface_t* image, BYTE constant_alpha) {
  if (image == nullptr || constant_alpha == 0 ||
      cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(image) != CAIRO_FORMAT_ARGB32) {
    return RegionHolder(cairo_region_create());
  }
  cairo_surface_flush(image);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  // Rows with the same runs as the row above grow its rectangles instead of adding their own.
  std::vector<cairo_rectangle_int_t> rects;
  std::vector<Run> runs, above;
  size_t above_first = 0;
  int left = width, top = height, right = 0, bottom = 0;  // around the drawn pixels
  for (int y = 0; y < height; ++y) {
    OpaqueRuns(reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride), width,
               &runs);
    if (!runs.empty()) {
      left = std::min(left, runs.front().first);
      top = std::min(top, y);
      right = std::max(right, runs.back().second);
      bottom = y + 1;
    }
    if (rects.size() > kMostShapeRectangles) continue;
    if (!runs.empty() && runs == above) {
      for (size_t i = 0; i < runs.size(); ++i) ++rects[above_first + i].height;
      continue;
    }
    above_first = rects.size();
    for (const Run& run : runs) rects.push_back({run.first, y, run.second - run.first, 1});
    above.swap(runs);
  }
  if (rects.size() > kMostShapeRectangles) {
    const cairo_rectangle_int_t bounds{left, top, right - left, bottom - top};
    return RegionHolder(cairo_region_create_rectangle(&bounds));
  }
  return RegionHolder(cairo_region_create_rectangles(rects.data(), static_cast<int>(rects.size())));
}

void ApplyBoundingShape(HostWindow& host) {
  GdkWindow* window = host.gdk_window();
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return;
  RegionHolder wanted;
  if (host.layered() && !host.is_child() &&
      !gdk_screen_is_composited(gdk_window_get_screen(window))) {
    wanted = AlphaRegionOf(host.layered_frame_.get(), host.layered_alpha_);
    if (host.shape_) cairo_region_intersect(wanted.get(), host.shape_.get());
  } else if (host.shape_) {
    wanted.reset(cairo_region_copy(host.shape_.get()));
  }
  if (host.bounding_window_ == window && SameRegion(wanted.get(), host.bounding_shape_.get())) {
    return;
  }
  SetServerBoundingShape(window, wanted.get());
  host.bounding_shape_ = std::move(wanted);
  host.bounding_window_ = window;
}
