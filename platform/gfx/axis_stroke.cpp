#include "platform/gfx/axis_stroke.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace gfx {
namespace {

// A stroke's rectangle in half pixels.
struct HalfBox {
  long x0, y0, x1, y1;
};

// The pixels a stroke touches (x1 and y1 excluded).
struct PixelBox {
  long x0, y0, x1, y1;
};

bool ToHalves(double value, long* out) {
  const double doubled = value * 2;
  if (!std::isfinite(doubled) || std::fabs(doubled) > 1e9) return false;
  const double whole = std::nearbyint(doubled);
  if (whole != doubled) return false;
  *out = static_cast<long>(whole);
  return true;
}

bool IsOdd(long halves) { return halves % 2 != 0; }

// The stroke of one segment as cairo's stroker makes it with flat ends: the segment's length,
// half the width on either side. False when the segment is slanted or an edge is off the
// half-pixel grid, or when both axes have half-pixel edges (quarter-covered corners).
bool StrokeBox(const AxisSegment& s, double width, HalfBox* box) {
  const double half = width / 2;
  double x0, y0, x1, y1;
  if (s.y1 == s.y2) {
    x0 = std::min(s.x1, s.x2);
    x1 = std::max(s.x1, s.x2);
    y0 = s.y1 - half;
    y1 = s.y1 + half;
  } else if (s.x1 == s.x2) {
    x0 = s.x1 - half;
    x1 = s.x1 + half;
    y0 = std::min(s.y1, s.y2);
    y1 = std::max(s.y1, s.y2);
  } else {
    return false;
  }
  if (!ToHalves(x0, &box->x0) || !ToHalves(y0, &box->y0) || !ToHalves(x1, &box->x1) ||
      !ToHalves(y1, &box->y1)) {
    return false;
  }
  const bool halfX = IsOdd(box->x0) || IsOdd(box->x1);
  const bool halfY = IsOdd(box->y0) || IsOdd(box->y1);
  return !(halfX && halfY);
}

long FloorHalf(long halves) { return halves >= 0 ? halves / 2 : -((-halves + 1) / 2); }
long CeilHalf(long halves) { return -FloorHalf(-halves); }

PixelBox PixelsOf(const HalfBox& b) {
  return {FloorHalf(b.x0), FloorHalf(b.y0), CeilHalf(b.x1), CeilHalf(b.y1)};
}

bool Empty(const PixelBox& p) { return p.x1 <= p.x0 || p.y1 <= p.y0; }

bool Overlap(const PixelBox& a, const PixelBox& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Two channels of a pixel (bits 0-7 and 16-23) times 127 / 255, each rounded as below.
uint32_t PairTimes127(uint32_t pair) {
  const uint32_t t = (pair & 0x00ff00ff) * 127 + 0x007f007f;
  return ((t + ((t >> 8) & 0x00ff00ff)) >> 8) & 0x00ff00ff;
}

// An opaque colour over pixels it covers by half: cairo draws src * 128 / 255 + dst * 127 / 255,
// each product rounded as its span renderers round them, a channel at a time. The colour's part
// is the same for every pixel (`fixed`, four times in the pixels' byte order). Four pixels at a
// time byte by byte in 16 bits, which the compiler turns into vector multiplies; the rest a pixel
// at a time, two channels per multiply. The two parts never sum past 255.
void HalfCoverRow(uint32_t* pixels, int count, const uint8_t (&fixed)[16]) {
  uint8_t colour[16];
  std::memcpy(colour, fixed, sizeof(colour));
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    auto* __restrict chunk = reinterpret_cast<uint8_t*>(pixels + i);
    for (int j = 0; j < 16; ++j) {
      const auto t = static_cast<uint16_t>(chunk[j] * 127 + 0x7f);
      chunk[j] = static_cast<uint8_t>(((t + (t >> 8)) >> 8) + colour[j]);
    }
  }
  uint32_t colourPixel;
  std::memcpy(&colourPixel, colour, sizeof(colourPixel));
  for (; i < count; ++i) {
    const uint32_t p = pixels[i];
    pixels[i] = PairTimes127(p) + (PairTimes127(p >> 8) << 8) + colourPixel;
  }
}

// A channel times 128 / 255, rounded as above.
uint8_t HalfOf(uint8_t channel) {
  const auto t = static_cast<uint16_t>(channel * 128 + 0x7f);
  return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

struct PixmanRelease {
  void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanRelease>;

// A colour component as cairo keeps it: premultiplied, in 16 bits.
uint16_t Short(double value) { return static_cast<uint16_t>(value * 65535.0 + 0.5); }

class Blender {
 public:
  Blender(cairo_surface_t* surface, uint32_t argb)
      : data_(reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface))),
        width_(cairo_image_surface_get_width(surface)),
        height_(cairo_image_surface_get_height(surface)),
        stride_(cairo_image_surface_get_stride(surface) / 4),
        alpha_(argb >> 24) {
    const double a = alpha_ / 255.0;
    const pixman_color_t colour{Short(((argb >> 16) & 0xFF) / 255.0 * a),
                                Short(((argb >> 8) & 0xFF) / 255.0 * a),
                                Short((argb & 0xFF) / 255.0 * a), Short(a)};
    pixel_ = (uint32_t{colour.alpha} >> 8 << 24) | (uint32_t{colour.red} >> 8 << 16) |
             (uint32_t{colour.green} >> 8 << 8) | (uint32_t{colour.blue} >> 8);
    const auto* channels = reinterpret_cast<const uint8_t*>(&pixel_);
    for (int i = 0; i < 16; ++i) half_pixel_[i] = HalfOf(channels[i % 4]);
    if (alpha_ != 255) {
      target_.reset(pixman_image_create_bits(PIXMAN_a8r8g8b8, width_, height_, data_, stride_ * 4));
      source_.reset(pixman_image_create_solid_fill(&colour));
      const pixman_color_t half{0, 0, 0, 128 * 257};
      half_.reset(pixman_image_create_solid_fill(&half));
    }
  }
  bool ok() const { return data_ != nullptr && (alpha_ == 255 || (target_ && source_ && half_)); }

  // Pixels [x0, x1) x [y0, y1), covered wholly or by half, inside the surface.
  void Blend(long x0, long y0, long x1, long y1, bool whole) {
    x0 = std::max(x0, 0L);
    y0 = std::max(y0, 0L);
    x1 = std::min(x1, static_cast<long>(width_));
    y1 = std::min(y1, static_cast<long>(height_));
    if (x1 <= x0 || y1 <= y0) return;
    BlendInside(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                static_cast<int>(y1 - y0), whole);
  }

 private:
  void BlendInside(int x, int y, int width, int height, bool whole) {
    if (alpha_ != 255) {
      pixman_image_composite32(PIXMAN_OP_OVER, source_.get(), whole ? nullptr : half_.get(),
                               target_.get(), 0, 0, 0, 0, x, y, width, height);
      return;
    }
    for (int row = y; row < y + height; ++row) {
      uint32_t* pixels = data_ + static_cast<long>(row) * stride_ + x;
      if (whole) {
        std::fill(pixels, pixels + width, pixel_);
      } else {
        HalfCoverRow(pixels, width, half_pixel_);
      }
    }
  }

  uint32_t* data_;
  int width_, height_, stride_;
  uint32_t alpha_;
  uint32_t pixel_ = 0;
  uint8_t half_pixel_[16] = {};  // the opaque colour's half, four times
  PixmanImage target_, source_, half_;
};

// Rows (or columns) of a box along its half-pixel axis, in runs of whole and of half coverage.
template <class Emit>
void ForEachRun(long lo, long hi, Emit&& emit) {
  long pixel = FloorHalf(lo);
  const long end = CeilHalf(hi);
  const auto covered = [lo, hi](long at) {
    return std::min(2 * at + 2, hi) - std::max(2 * at, lo);
  };
  while (pixel < end) {
    const bool whole = covered(pixel) == 2;
    long next = pixel + 1;
    while (next < end && (covered(next) == 2) == whole) ++next;
    emit(pixel, next, whole);
    pixel = next;
  }
}

}  // namespace

bool StrokeAxisSegments(cairo_surface_t* surface, const std::vector<AxisSegment>& segments,
                        double width, uint32_t argb) {
  if (surface == nullptr || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
    return false;
  }
  double dx = 0, dy = 0, sx = 1, sy = 1;
  cairo_surface_get_device_offset(surface, &dx, &dy);
  cairo_surface_get_device_scale(surface, &sx, &sy);
  if (dx != 0 || dy != 0 || sx != 1 || sy != 1) return false;
  std::vector<HalfBox> boxes;
  std::vector<PixelBox> pixels;
  for (const AxisSegment& segment : segments) {
    HalfBox box;
    if (!StrokeBox(segment, width, &box)) return false;
    const PixelBox touched = PixelsOf(box);
    if (box.x1 <= box.x0 || box.y1 <= box.y0 || Empty(touched)) continue;
    for (const PixelBox& other : pixels) {
      if (Overlap(touched, other)) return false;
    }
    boxes.push_back(box);
    pixels.push_back(touched);
  }
  cairo_surface_flush(surface);
  Blender blender(surface, argb);
  if (!blender.ok()) return false;
  for (const HalfBox& box : boxes) {
    if (IsOdd(box.y0) || IsOdd(box.y1)) {
      ForEachRun(box.y0, box.y1, [&](long from, long to, bool whole) {
        blender.Blend(box.x0 / 2, from, box.x1 / 2, to, whole);
      });
    } else {
      ForEachRun(box.x0, box.x1, [&](long from, long to, bool whole) {
        blender.Blend(from, box.y0 / 2, to, box.y1 / 2, whole);
      });
    }
  }
  cairo_surface_mark_dirty(surface);
  return true;
}

}  // namespace gfx
