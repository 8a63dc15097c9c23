/*
 * Moves pixels between premultiplied ARGB arrays and bitmaps backed by cairo image surfaces,
 * either by copying rows or by handing the array itself to the surface. Drawing goes the other
 * way: the bitmap's surface is viewed as pixels and passed to DrawImagePixels with the Graphics'
 * cairo context.
 */
#include "platform/gfx/image_bitmap.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace gfx {

std::unique_ptr<Gdiplus::Bitmap> BitmapFromPixels(const PixelView& pixels) {
  if (pixels.empty()) return nullptr;
  CairoSurfacePtr surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels.width, pixels.height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < pixels.height; ++y) {
    // Rows are copied one by one because cairo picks its own stride, which need not equal the
    // stride of the view.
    std::copy_n(pixels.Row(y), pixels.width, reinterpret_cast<uint32_t*>(data + y * stride));
  }
  cairo_surface_mark_dirty(surface.get());
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(std::move(surface));
  if (bitmap->GetLastStatus() != Gdiplus::Ok || !bitmap->surface()) return nullptr;
  return bitmap;
}

std::unique_ptr<Gdiplus::Bitmap> BitmapTakingPixels(ImagePixels& pixels) {
  static const cairo_user_data_key_t kPixelsKey{};
  // Cairo will use the array in place, so its rows must already have the stride cairo expects for
  // this width.
  if (pixels.empty() ||
      cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, pixels.width) != pixels.stride) {
    return nullptr;
  }
  // The vector moves to the heap so that its address can be the surface's user data; the callback
  // deletes it when the surface is destroyed.
  auto owned = std::make_unique<std::vector<uint32_t>>(std::move(pixels.data));
  CairoSurfacePtr surface(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(owned->data()), CAIRO_FORMAT_ARGB32, pixels.width,
      pixels.height, pixels.stride));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface.get(), &kPixelsKey, owned.get(), [](void* data) {
        delete static_cast<std::vector<uint32_t>*>(data);
      }) != CAIRO_STATUS_SUCCESS) {
    // The surface goes first, since it still points into the array that is handed back to the
    // caller.
    surface.reset();
    pixels.data = std::move(*owned);
    return nullptr;
  }
  owned.release();
  pixels = ImagePixels();
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(std::move(surface));
  if (bitmap->GetLastStatus() != Gdiplus::Ok || !bitmap->surface()) return nullptr;
  return bitmap;
}

PixelView ViewOfBitmap(const Gdiplus::Bitmap* bitmap) {
  return bitmap ? ViewOfSurface(bitmap->surface()) : PixelView{};
}

Gdiplus::Status DrawBitmapWithAttributes(Gdiplus::Graphics& graphics, const Gdiplus::Bitmap* bitmap,
                                         const DestRect& dest, const SourceRect* source,
                                         int rotate_flip, const ColorMatrix* matrix) {
  cairo_t* cr = graphics.PrepareCairo();
  if (!cr) return Gdiplus::WrongState;
  // A null bitmap gives an empty view, which DrawImagePixels refuses, so it ends as
  // InvalidParameter.
  const bool drawn = DrawImagePixels(cr, ViewOfBitmap(bitmap), dest, source, rotate_flip, matrix,
                                     bitmap ? bitmap->surface() : nullptr);
  return drawn ? Gdiplus::Ok : Gdiplus::InvalidParameter;
}

}  // namespace gfx
