#pragma once

#include "platform/gfx/image_pixels.h"

#include <cairo.h>

#include <array>

namespace gfx {

// A 5 x 5 colour matrix in row-vector form: [r g b a 1] x m gives the new [r g b a 1], on
// straight colour values scaled to 0..1.
struct ColorMatrix {
  std::array<std::array<float, 5>, 5> m{};

  static ColorMatrix Identity();
  bool IsIdentity() const;
  // True when only the alpha scale (element 3, 3) differs from the identity.
  bool IsAlphaOnly() const;
};

// A read-only view of premultiplied ARGB32 pixels (an ImagePixels or an image surface).
struct PixelView {
  PixelView() = default;
  PixelView(const uint32_t* pixels, int w, int h, int row_bytes)
      : data(pixels), width(w), height(h), stride(row_bytes) {}
  PixelView(const ImagePixels& image)  // NOLINT: a view of it
      : data(image.data.data()), width(image.width), height(image.height), stride(image.stride) {}

  bool empty() const { return !data || width <= 0 || height <= 0; }
  const uint32_t* Row(int y) const {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(data) +
                                             static_cast<size_t>(y) * stride);
  }
  uint32_t At(int x, int y) const { return Row(y)[x]; }

  const uint32_t* data = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

// A view of an ARGB32 image surface (flushed first); empty for any other surface.
PixelView ViewOfSurface(cairo_surface_t* surface);

struct DestRect {
  double x, y, width, height;
};

struct SourceRect {
  int x, y, width, height;
};

// Returns a copy of `image` rotated and flipped by a RotateFlipType: 0 as is, 1 90 degrees
// clockwise, 2 180, 3 270, 4 mirrored left to right, 5 90 then mirrored, 6 mirrored top to bottom,
// 7 270 then mirrored. Values outside 0..7 return the image unchanged.
ImagePixels RotateFlipPixels(const PixelView& image, int rotate_flip);

// Applies `matrix` to every pixel (unpremultiplied, transformed, clamped, premultiplied again).
void ApplyColorMatrix(ImagePixels& image, const ColorMatrix& matrix);

// Draws `image` (rotated/flipped first) or its `source` part (in rotated coordinates; null =
// whole image) stretched into `dest` on `cr`, through `matrix` when given. The part of
// `source` outside the image is dropped with the matching part of `dest`. UI thread of `cr`.
// Returns false when nothing could be drawn (empty image, empty rectangles, cairo error).
// image_surface, when given, is the ARGB32 surface that `image` views: a part drawn at its own
// size then comes straight from it.
bool DrawImagePixels(cairo_t* cr, const PixelView& image, const DestRect& dest,
                     const SourceRect* source, int rotate_flip, const ColorMatrix* matrix,
                     cairo_surface_t* image_surface = nullptr);

}  // namespace gfx
