#pragma once

#include "platform/gfx/cairo_handles.h"
#include "platform/gfx/gdi_types.h"
#include "platform/gfx/gdiplus_types.h"

#include <vector>

namespace Gdiplus {

struct BitmapData {
  unsigned Width = 0;
  unsigned Height = 0;
  int Stride = 0;
  Gdiplus::PixelFormat PixelFormat = PixelFormat32bppARGB;
  void* Scan0 = nullptr;
  uintptr_t Reserved = 0;
};

// An image is a 32-bit premultiplied ARGB cairo surface.
class Image {
 public:
  virtual ~Image() = default;
  unsigned GetWidth() const;
  unsigned GetHeight() const;
  Status GetLastStatus() const { return status_; }
  // Rotates or flips the pixels (GDI+ RotateFlipType 0 to 7).
  Status RotateFlip(RotateFlipType type);
  // The pixels (owned by the image); null when the image could not be made.
  cairo_surface_t* surface() const { return surface_.get(); }

 protected:
  Image() = default;
  gfx::CairoSurfacePtr surface_;
  Status status_ = Ok;
};

class Bitmap : public Image {
 public:
  // A transparent bitmap; OutOfMemory/InvalidParameter status when it cannot be made.
  Bitmap(int width, int height, PixelFormat format = PixelFormat32bppARGB);
  // Adopts a reference to an ARGB32 surface (the bitmap shares its pixels).
  explicit Bitmap(gfx::CairoSurfacePtr surface);
  // A copy of a GDI bitmap's pixels.
  static Bitmap* FromHBITMAP(HBITMAP bitmap, void* palette);

  // Straight (non-premultiplied) ARGB of a pixel.
  Status GetPixel(int x, int y, Color* colour) const;
  Status SetPixel(int x, int y, const Color& colour);
  // 32bppPARGB gives the pixels in place; 32bppARGB gives a straight-alpha copy that
  // UnlockBits writes back when ImageLockModeWrite was asked.
  Status LockBits(const Rect* rect, unsigned flags, PixelFormat format, BitmapData* data);
  Status UnlockBits(BitmapData* data);
  // A GDI bitmap of the pixels composed over `background`; the caller deletes it.
  Status GetHBITMAP(const Color& background, HBITMAP* out) const;

 private:
  struct Lock {
    Rect rect;
    unsigned flags = 0;
    PixelFormat format = 0;
    std::vector<uint32_t> copy;
  };
  Lock lock_;
  bool locked_ = false;
};

}  // namespace Gdiplus
