/*
 * Images are held as premultiplied ARGB32 cairo surfaces, and this code creates, rotates, copies
 * and converts them to and from GDI bitmaps. Callers of the pixel methods mostly see straight
 * alpha, so values are converted on the way in and out, except in the premultiplied lock format,
 * which exposes the surface memory. Direct access follows cairo's protocol: flush before touching
 * the memory, mark dirty after writing. A lock lasts from LockBits to UnlockBits, and a bitmap
 * holds one at a time.
 */
#include "platform/gfx/gdiplus_bitmap.h"

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/image_pixels.h"

#include <cmath>
#include <cstring>

namespace Gdiplus {

namespace {

// The stride is in bytes, so the row offset is added to the byte pointer before the cast, and x
// then steps in whole pixels. There is no bounds check here: callers validate the coordinates
// first.
uint32_t* PixelAt(cairo_surface_t* s, int x, int y) {
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) +
                                     static_cast<size_t>(y) * cairo_image_surface_get_stride(s)) +
         x;
}

uint32_t ToStraight(uint32_t p) {
  gfx::StraightColor c = gfx::Unpremultiply(p);
  return Color::MakeARGB(c.a, c.r, c.g, c.b);
}

uint32_t ToPremultiplied(uint32_t argb) {
  Color c(argb);
  return gfx::Premultiply({c.GetA(), c.GetR(), c.GetG(), c.GetB()});
}

}  // namespace

unsigned Image::GetWidth() const {
  return surface_ ? cairo_image_surface_get_width(surface_.get()) : 0;
}

unsigned Image::GetHeight() const {
  return surface_ ? cairo_image_surface_get_height(surface_.get()) : 0;
}

Status Image::RotateFlip(RotateFlipType type) {
  if (!surface_) return WrongState;
  if (type < RotateNoneFlipNone || type > Rotate270FlipX) return InvalidParameter;
  if (type == RotateNoneFlipNone) return Ok;
  const int w = GetWidth(), h = GetHeight();
  // The type packs two things: the low two bits count clockwise quarter turns, and values from 4
  // up add a mirror. Type 5 is one quarter turn (5 & 3 = 1) plus a mirror. An odd number of turns
  // swaps the sides, so a 40x30 image becomes 30x40.
  const bool swap = (type & 1) != 0;
  auto out = gfx::CreateArgbSurface(swap ? h : w, swap ? w : h);
  if (!out) return OutOfMemory;
  gfx::CairoPtr cr(cairo_create(out.get()));
  const int quarter = type & 3;  // 90-degree clockwise turns
  const bool flip_x = type >= RotateNoneFlipX;
  // Turn first, then mirror the result horizontally, as GDI+ does.
  if (flip_x) {
    // Cairo applies the transform set last to the points first, so setting the mirror before the
    // rotation makes it act on the turned image. It spans the output width, which is h when the
    // sides are swapped.
    cairo_translate(cr.get(), swap ? h : w, 0);
    cairo_scale(cr.get(), -1, 1);
  }
  // A rotation about the origin moves the image off the surface, and the translation brings it
  // back. For one turn, (x, y) goes to (h - y, x), so the top-left corner lands at the top right.
  switch (quarter) {
    case 1:
      cairo_translate(cr.get(), h, 0);
      cairo_rotate(cr.get(), M_PI / 2);
      break;
    case 2:
      cairo_translate(cr.get(), w, h);
      cairo_rotate(cr.get(), M_PI);
      break;
    case 3:
      cairo_translate(cr.get(), 0, w);
      cairo_rotate(cr.get(), -M_PI / 2);
      break;
  }
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr.get(), surface_.get(), 0, 0);
  cairo_paint(cr.get());
  // The old surface is released here, so a pointer taken earlier from surface() isn't kept alive
  // by the image.
  surface_ = std::move(out);
  return Ok;
}

Bitmap::Bitmap(int width, int height, PixelFormat) {
  surface_ = gfx::CreateArgbSurface(width, height);
  // The same null surface has two causes: a zero or negative size is the caller's error, while a
  // valid size that still fails is reported as lack of memory.
  if (!surface_) status_ = (width > 0 && height > 0) ? OutOfMemory : InvalidParameter;
}

Bitmap::Bitmap(gfx::CairoSurfacePtr surface) {
  // The pixel methods read the memory as 32-bit words, so other surface types and formats are
  // refused. A refused surface is released with the parameter.
  if (surface && cairo_surface_get_type(surface.get()) == CAIRO_SURFACE_TYPE_IMAGE &&
      cairo_image_surface_get_format(surface.get()) == CAIRO_FORMAT_ARGB32)
    surface_ = std::move(surface);
  else
    status_ = InvalidParameter;
}

// The result is null when the handle has no surface, but a bitmap with a failed status when its
// own surface can't be made. Callers check both and own the returned object.
Bitmap* Bitmap::FromHBITMAP(HBITMAP bitmap, void*) {
  cairo_surface_t* src = GetBitmapSurface(bitmap);
  if (!src) return nullptr;
  auto* out = new Bitmap(cairo_image_surface_get_width(src), cairo_image_surface_get_height(src));
  if (out->GetLastStatus() != Ok) return out;
  cairo_surface_flush(src);
  gfx::CairoPtr cr(cairo_create(out->surface()));
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr.get(), src, 0, 0);
  cairo_paint(cr.get());
  return out;
}

Status Bitmap::GetPixel(int x, int y, Color* colour) const {
  if (!surface_ || !colour) return WrongState;
  if (x < 0 || y < 0 || x >= static_cast<int>(GetWidth()) || y >= static_cast<int>(GetHeight()))
    return InvalidParameter;
  cairo_surface_flush(surface_.get());
  colour->SetValue(ToStraight(*PixelAt(surface_.get(), x, y)));
  return Ok;
}

Status Bitmap::SetPixel(int x, int y, const Color& colour) {
  if (!surface_) return WrongState;
  if (x < 0 || y < 0 || x >= static_cast<int>(GetWidth()) || y >= static_cast<int>(GetHeight()))
    return InvalidParameter;
  cairo_surface_flush(surface_.get());
  *PixelAt(surface_.get(), x, y) = ToPremultiplied(colour.GetValue());
  // Cairo must be told that the memory changed behind its back, or it may go on using cached
  // contents.
  cairo_surface_mark_dirty(surface_.get());
  return Ok;
}

// Scan0 and Stride describe the locked rectangle until UnlockBits. A null rect locks the whole
// image, and a rectangle that is empty or reaches outside is refused before any state changes.
Status Bitmap::LockBits(const Rect* rect, unsigned flags, PixelFormat format, BitmapData* data) {
  if (!surface_ || !data) return WrongState;
  if (locked_) return WrongState;
  if (format != PixelFormat32bppARGB && format != PixelFormat32bppPARGB &&
      format != PixelFormat32bppRGB)
    return InvalidParameter;
  Rect r = rect ? *rect : Rect(0, 0, GetWidth(), GetHeight());
  if (r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 ||
      r.X + r.Width > static_cast<int>(GetWidth()) ||
      r.Y + r.Height > static_cast<int>(GetHeight()))
    return InvalidParameter;
  cairo_surface_flush(surface_.get());
  // The flags are consulted at unlock. The copy below is filled even for a write-only lock, so
  // pixels the caller leaves alone are written back with their old colours.
  lock_ = Lock{r, flags, format, {}};
  data->Width = r.Width;
  data->Height = r.Height;
  data->PixelFormat = format;
  if (format == PixelFormat32bppPARGB) {
    // The stride stays that of the whole surface, even for a narrow rectangle, because the rows
    // are still in place.
    data->Stride = cairo_image_surface_get_stride(surface_.get());
    data->Scan0 = PixelAt(surface_.get(), r.X, r.Y);
  } else {
    lock_.copy.resize(static_cast<size_t>(r.Width) * r.Height);
    for (int y = 0; y < r.Height; ++y) {
      const uint32_t* row = PixelAt(surface_.get(), r.X, r.Y + y);
      // The RGB format forces alpha to 255 without undoing the premultiplication, so the pixel
      // looks as if composed over black: 0x80808080 reads as 0xFF808080.
      for (int x = 0; x < r.Width; ++x)
        lock_.copy[static_cast<size_t>(y) * r.Width + x] =
            format == PixelFormat32bppRGB ? (row[x] | 0xFF000000u) : ToStraight(row[x]);
    }
    data->Stride = r.Width * 4;
    data->Scan0 = lock_.copy.data();
  }
  locked_ = true;
  return Ok;
}

Status Bitmap::UnlockBits(BitmapData* data) {
  if (!locked_ || !data) return WrongState;
  const Rect& r = lock_.rect;
  // The premultiplied format was edited in place and has nothing to copy back. Without the write
  // flag, changes to the copy are dropped.
  if ((lock_.flags & ImageLockModeWrite) && lock_.format != PixelFormat32bppPARGB) {
    for (int y = 0; y < r.Height; ++y) {
      uint32_t* row = PixelAt(surface_.get(), r.X, r.Y + y);
      for (int x = 0; x < r.Width; ++x) {
        uint32_t v = lock_.copy[static_cast<size_t>(y) * r.Width + x];
        row[x] = lock_.format == PixelFormat32bppRGB ? (v | 0xFF000000u) : ToPremultiplied(v);
      }
    }
  }
  cairo_surface_mark_dirty(surface_.get());
  // This frees the copy that Scan0 may point into, which is why Scan0 is cleared below.
  lock_ = Lock{};
  locked_ = false;
  data->Scan0 = nullptr;
  return Ok;
}

Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* out) const {
  if (!out) return InvalidParameter;
  *out = nullptr;
  if (!surface_) return WrongState;
  HBITMAP bitmap = CreateCompatibleBitmap(nullptr, GetWidth(), GetHeight());
  if (!bitmap) return OutOfMemory;
  gfx::CairoPtr cr(cairo_create(GetBitmapSurface(bitmap)));
  cairo_set_source_rgba(cr.get(), background.GetR() / 255.0, background.GetG() / 255.0,
                        background.GetB() / 255.0, background.GetA() / 255.0);
  // SOURCE stores the background with its own alpha instead of blending it with what the new
  // bitmap holds; the image then goes OVER it.
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr.get());
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
  cairo_set_source_surface(cr.get(), surface_.get(), 0, 0);
  cairo_paint(cr.get());
  *out = bitmap;
  return Ok;
}

}  // namespace Gdiplus
