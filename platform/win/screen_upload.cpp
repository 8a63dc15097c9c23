/*
 * Puts the pixels of an ARGB32 image on an X11 window, faded by a constant alpha. UploadToWindow
 * copies the changed box into a staging image, scaling on the way, and paints that onto the window
 * clipped to the region. ScreenStaging keeps the image between calls, so it must be flushed before
 * it is written again.
 */
#include "platform/win/screen_upload.h"

#include <cairo-xlib.h>
#include <gdk/gdkx.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Each byte times alpha / 255, rounded as pixman rounds it, so the screen shows what a composite
// with a constant alpha mask would. Byte by byte in 16 bits, which the compiler turns into
// vector multiplies.
void ScaleBytes(const unsigned char* in, unsigned char* out, size_t count, uint16_t alpha) {
  for (size_t i = 0; i < count; ++i) {
    // At most 255 * 255 + 128 = 65153, which fits in 16 bits.
    const auto t = static_cast<uint16_t>(in[i] * alpha + 0x80);
    // Divides by 255 without a division: 200 at alpha 128 gives t = 25728, plus 100 is 25828,
    // shifted down to 100.
    out[i] = static_cast<unsigned char>((t + (t >> 8)) >> 8);
  }
}

// The pixels of `box` from `from` into `to` (same size), scaled by alpha.
void CopyScaled(cairo_surface_t* from, cairo_surface_t* to, const cairo_rectangle_int_t& box,
                unsigned char alpha) {
  // The two strides may differ, so each row is addressed separately. The box must lie within both
  // images; an empty one copies nothing.
  const int inStride = cairo_image_surface_get_stride(from);
  const int outStride = cairo_image_surface_get_stride(to);
  const unsigned char* src = cairo_image_surface_get_data(from);
  unsigned char* dst = cairo_image_surface_get_data(to);
  for (int y = box.y; y < box.y + box.height; ++y) {
    const unsigned char* in = src + y * inStride + box.x * 4;
    unsigned char* out = dst + y * outStride + box.x * 4;
    const size_t bytes = static_cast<size_t>(box.width) * 4;
    // Scaling by 255 would give the same bytes, only slower.
    if (alpha == 255) {
      std::memcpy(out, in, bytes);
    } else {
      ScaleBytes(in, out, bytes, alpha);
    }
  }
}

}  // namespace

// The result is borrowed: it stays owned here and is replaced when a call asks for another size.
cairo_surface_t* ScreenStaging::For(cairo_surface_t* target, int width, int height) {
  cairo_surface_t* image = image_.get();
  if (image == nullptr || cairo_image_surface_get_width(image) != width ||
      cairo_image_surface_get_height(image) != height) {
    image_.reset(cairo_surface_create_similar_image(target, CAIRO_FORMAT_ARGB32, width, height));
    image = image_.get();
  }
  // Cairo reports failure through an error surface, not null. Dropping it lets the next call try
  // again.
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    image_.reset();
    return nullptr;
  }
  return image;
}

namespace {

struct SurfaceRelease {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using OwnedSurface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
struct RegionRelease {
  void operator()(cairo_region_t* r) const { cairo_region_destroy(r); }
};
using OwnedRegion = std::unique_ptr<cairo_region_t, RegionRelease>;

}  // namespace

bool UploadToWindow(GdkWindow* window, cairo_surface_t* pixels, const cairo_region_t* area,
                    unsigned char alpha, ScreenStaging& staging) {
  // False means nothing was drawn, here and at the later checks.
  if (!GDK_IS_X11_WINDOW(window) || pixels == nullptr ||
      cairo_surface_get_type(pixels) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(pixels) != CAIRO_FORMAT_ARGB32) {
    return false;
  }
  const int width = cairo_image_surface_get_width(pixels);
  const int height = cairo_image_surface_get_height(pixels);
  OwnedSurface target(cairo_xlib_surface_create(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window),
                                                GDK_VISUAL_XVISUAL(gdk_window_get_visual(window)),
                                                width, height));
  if (cairo_surface_status(target.get()) != CAIRO_STATUS_SUCCESS) return false;
  cairo_surface_t* image = staging.For(target.get(), width, height);
  if (image == nullptr) return false;
  const cairo_rectangle_int_t whole{0, 0, width, height};
  OwnedRegion shown(cairo_region_copy(area));
  // Keeps the box inside the image, since the copy does no bounds checks.
  cairo_region_intersect_rectangle(shown.get(), &whole);
  cairo_rectangle_int_t box{};
  cairo_region_get_extents(shown.get(), &box);
  // Finishes drawing still pending on the source before its bytes are read directly.
  cairo_surface_flush(pixels);
  // Waits until the server has read what the image held last time.
  cairo_surface_flush(image);
  CopyScaled(pixels, image, box, alpha);
  // Tells cairo the bytes changed behind its back; otherwise it could paint an older copy.
  cairo_surface_mark_dirty(image);
  cairo_t* cr = cairo_create(target.get());
  // The copied box also covers gaps between the region's rectangles; the clip keeps those off the
  // window.
  gdk_cairo_region(cr, shown.get());
  cairo_clip(cr);
  // Replaces the window's pixels, alpha included, instead of blending over them.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(target.get());
  return true;
}
