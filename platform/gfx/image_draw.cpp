/*
 * Draws premultiplied ARGB pixels on a cairo context with optional turning, cropping, stretching
 * and recolouring. DrawImagePixels turns the image first, cuts the requested part to the image's
 * bounds, then takes one of three routes: painting straight from the existing surface, wrapping
 * the pixels in a temporary surface, or copying the part and running the colour matrix over the
 * copy. The matrix works on straight colours, so pixels are unpremultiplied before it and
 * premultiplied after.
 */
#include "platform/gfx/image_draw.h"

#include "platform/gfx/image_handles.h"

#include <algorithm>
#include <cmath>

namespace gfx {
namespace {

// Maps a destination pixel of the rotated image back to its source pixel.
struct Mapping {
  int out_width, out_height;
  int (*x)(int ox, int oy, int w, int h);
  int (*y)(int ox, int oy, int w, int h);
};

// w and h are the source's size, so the quarter turns return them swapped. In case 1 a 3 x 2
// source gives a 2 x 3 output, whose pixel (0, 0) reads source (0, 1), the bottom-left one.
Mapping MappingFor(int rotate_flip, int w, int h) {
  switch (rotate_flip) {
    case 1:  // 90 clockwise
      return {h, w, [](int, int oy, int, int) { return oy; },
              [](int ox, int, int, int h) { return h - 1 - ox; }};
    case 2:
      return {w, h, [](int ox, int, int w, int) { return w - 1 - ox; },
              [](int, int oy, int, int h) { return h - 1 - oy; }};
    case 3:  // 270 clockwise
      return {h, w, [](int, int oy, int w, int) { return w - 1 - oy; },
              [](int ox, int, int, int) { return ox; }};
    case 4:  // mirror left to right
      return {w, h, [](int ox, int, int w, int) { return w - 1 - ox; },
              [](int, int oy, int, int) { return oy; }};
    case 5:  // 90 clockwise, then mirrored: a transpose
      return {h, w, [](int, int oy, int, int) { return oy; },
              [](int ox, int, int, int) { return ox; }};
    case 6:  // mirror top to bottom
      return {w, h, [](int ox, int, int, int) { return ox; },
              [](int, int oy, int, int h) { return h - 1 - oy; }};
    case 7:  // 270 clockwise, then mirrored
      return {h, w, [](int, int oy, int w, int) { return w - 1 - oy; },
              [](int ox, int, int, int h) { return h - 1 - ox; }};
    default:
      return {w, h, [](int ox, int, int, int) { return ox; },
              [](int, int oy, int, int) { return oy; }};
  }
}

uint8_t Channel(float v) {
  // Clamping before the conversion keeps matrix results that overshoot within a byte: 1.3 gives
  // 255, and 0.5 gives 128.
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

}  // namespace

ColorMatrix ColorMatrix::Identity() {
  ColorMatrix matrix;
  for (int i = 0; i < 5; ++i) matrix.m[i][i] = 1.f;
  return matrix;
}

bool ColorMatrix::IsIdentity() const { return m == Identity().m; }

// Sets the alpha scale to 1 in a copy and compares the rest, so the identity itself also counts as
// alpha-only.
bool ColorMatrix::IsAlphaOnly() const {
  ColorMatrix other = *this;
  other.m[3][3] = 1.f;
  return other.IsIdentity();
}

PixelView ViewOfSurface(cairo_surface_t* surface) {
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
    return {};
  }
  // Flushing completes pending drawing before the memory is read directly. The view borrows that
  // memory, so it must not outlive the surface.
  cairo_surface_flush(surface);
  return {reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface)),
          cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface),
          cairo_image_surface_get_stride(surface)};
}

ImagePixels RotateFlipPixels(const PixelView& image, int rotate_flip) {
  ImagePixels out;
  if (image.empty()) return out;
  if (rotate_flip < 0 || rotate_flip > 7) rotate_flip = 0;
  const Mapping map = MappingFor(rotate_flip, image.width, image.height);
  if (!out.Allocate(map.out_width, map.out_height)) return out;
  for (int oy = 0; oy < out.height; ++oy) {
    uint32_t* row = out.Row(oy);
    for (int ox = 0; ox < out.width; ++ox) {
      row[ox] = image.At(map.x(ox, oy, image.width, image.height),
                         map.y(ox, oy, image.width, image.height));
    }
  }
  return out;
}

void ApplyColorMatrix(ImagePixels& image, const ColorMatrix& matrix) {
  const auto& m = matrix.m;
  for (uint32_t& pixel : image.data) {
    const StraightColor c = Unpremultiply(pixel);
    const float in[4] = {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f};
    float out[4];
    for (int j = 0; j < 4; ++j) {
      // Row 4 is the constant term, as the fifth input is 1: red 1.0 with m[0][0] at 0.5 and
      // m[4][0] at 0.25 gives 0.75 when the other terms are 0.
      out[j] = in[0] * m[0][j] + in[1] * m[1][j] + in[2] * m[2][j] + in[3] * m[3][j] + m[4][j];
    }
    pixel = Premultiply({Channel(out[3]), Channel(out[0]), Channel(out[1]), Channel(out[2])});
  }
}

namespace {

bool IsWhole(double value) { return value == std::floor(value); }

// Whether the context maps user space to device pixels by a whole-pixel shift only.
bool IsWholePixelShift(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // A shift of 10.5 fails too, since it would blend neighbouring pixels.
  return m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && IsWhole(m.x0) && IsWhole(m.y0);
}

// A part at its own size on whole pixels samples no pixel beyond its edges, so it is drawn
// straight from the image's own surface, with no surface of its own.
bool PaintUnscaledPart(cairo_t* cr, cairo_surface_t* whole, int x0, int y0, const DestRect& to,
                       double alpha) {
  cairo_save(cr);
  cairo_rectangle(cr, to.x, to.y, to.width, to.height);
  cairo_clip(cr);
  // The surface is placed so that its pixel (x0, y0) lands on the target's corner: x0 5 and to.x
  // 20 put its left edge at 15. The clip hides the rest of it.
  cairo_set_source_surface(cr, whole, to.x - x0, to.y - y0);
  if (alpha < 1.0) {
    cairo_paint_with_alpha(cr, alpha);
  } else {
    cairo_paint(cr);
  }
  cairo_restore(cr);
  cairo_surface_flush(cairo_get_target(cr));
  return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool DrawImagePixels(cairo_t* cr, const PixelView& image, const DestRect& dest,
                     const SourceRect* source, int rotate_flip, const ColorMatrix* matrix,
                     cairo_surface_t* image_surface) {
  if (!cr || image.empty() || dest.width <= 0 || dest.height <= 0) return false;
  const ImagePixels rotated =
      rotate_flip > 0 && rotate_flip <= 7 ? RotateFlipPixels(image, rotate_flip) : ImagePixels{};
  const PixelView turned = rotated.empty() ? image : PixelView(rotated);

  const SourceRect full{0, 0, turned.width, turned.height};
  const SourceRect asked = source ? *source : full;
  if (asked.width <= 0 || asked.height <= 0) return false;
  const int x0 = std::max(asked.x, 0), y0 = std::max(asked.y, 0);
  const int x1 = std::min(asked.x + asked.width, turned.width);
  const int y1 = std::min(asked.y + asked.height, turned.height);
  if (x1 <= x0 || y1 <= y0) return false;
  // The scale comes from the part as asked, before cutting, so what remains keeps its size and
  // place. With a 30-wide image, asked x -10 and width 40, and dest x 100 and width 80, the scale
  // is 2 and the target starts at 120 with width 60.
  const double sx = dest.width / asked.width, sy = dest.height / asked.height;
  const DestRect target{dest.x + (x0 - asked.x) * sx, dest.y + (y0 - asked.y) * sy, (x1 - x0) * sx,
                        (y1 - y0) * sy};

  // A matrix that only scales alpha becomes the alpha of the paint call, which spares copying the
  // pixels.
  double alpha = 1.0;
  if (matrix && matrix->IsAlphaOnly())
    alpha = std::clamp(static_cast<double>(matrix->m[3][3]), 0.0, 1.0);
  const bool recolour = matrix && !matrix->IsAlphaOnly();
  // The given surface holds the pixels before turning and recolouring, so it can serve only when
  // neither was asked for.
  if (image_surface && rotated.empty() && !recolour && target.width == x1 - x0 &&
      target.height == y1 - y0 && IsWhole(target.x) && IsWhole(target.y) && IsWholePixelShift(cr))
    return PaintUnscaledPart(cr, image_surface, x0, y0, target, alpha);
  // The source is the needed part alone, so that padding repeats its own edges. Drawn in place
  // when its pixels stay as they are; copied when the colour matrix changes them, so that the
  // matrix touches no other pixel and never the image itself.
  ImagePixels copy;
  // The part keeps the stride of the full image, so stepping to the next row skips the pixels
  // beside the part.
  PixelView part(turned.Row(y0) + x0, x1 - x0, y1 - y0, turned.stride);
  if (recolour) {
    if (!copy.Allocate(part.width, part.height)) return false;
    for (int y = 0; y < part.height; ++y) std::copy_n(part.Row(y), part.width, copy.Row(y));
    ApplyColorMatrix(copy, *matrix);
    part = PixelView(copy);
  }

  // Cairo only reads a surface that is a source.
  CairoSurfacePtr surface(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(part.data)), CAIRO_FORMAT_ARGB32,
      part.width, part.height, part.stride));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
  cairo_save(cr);
  // A padded source extends without end, so the clip bounds the paint to the target. It is set
  // while the caller's coordinates still apply, before the translate and scale.
  cairo_rectangle(cr, target.x, target.y, target.width, target.height);
  cairo_clip(cr);
  cairo_translate(cr, target.x, target.y);
  cairo_scale(cr, target.width / part.width, target.height / part.height);
  cairo_set_source_surface(cr, surface.get(), 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cr);
  // Padding keeps stretched edges from fading into transparency.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  if (alpha < 1.0) {
    cairo_paint_with_alpha(cr, alpha);
  } else {
    cairo_paint(cr);
  }
  // Brings back the caller's source, clip and transform, so the context no longer uses the
  // temporary surface, whose pixels may belong to locals of this call.
  cairo_restore(cr);
  cairo_surface_flush(cairo_get_target(cr));
  // A cairo context keeps its first error, so this one check covers the drawing calls above.
  return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

}  // namespace gfx
