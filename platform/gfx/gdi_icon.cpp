/*
 * Keeps an icon as a pair of bitmaps, colour and mask, that belong to it alone. Bitmaps are copied
 * when an icon is made from a caller's handles and copied again when they are handed out, so
 * neither side can delete or change the other's. Icons read from a file get a mask computed from
 * the image's alpha. Turning an icon into a GDI+ bitmap merges the pair pixel by pixel.
 */
#include "platform/gfx/gdi_icon.h"

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/gdi_dib.h"
#include "platform/gfx/ico_codec.h"
#include "platform/gfx/image_draw.h"

#include <algorithm>
#include <memory>
#include <optional>

// Owns both bitmaps. The creating functions hold it in a unique_ptr until both exist, so a failure
// halfway frees the one already made.
struct GdiIcon {
  HBITMAP colour = nullptr;
  HBITMAP mask = nullptr;
  ~GdiIcon() {
    DeleteObject(colour);
    DeleteObject(mask);
  }
};

namespace {

HBITMAP CopyBitmap(HBITMAP bitmap) {
  return bitmap ? CreateBitmapFromPixels(gfx::ViewOfSurface(GetBitmapSurface(bitmap))) : nullptr;
}

// White (transparent) where the image has no alpha, black elsewhere.
HBITMAP MaskOf(const gfx::PixelView& image) {
  gfx::ImagePixels mask;
  if (!mask.Allocate(image.width, image.height)) return nullptr;
  // Just alpha 0 counts as transparent; a pixel of alpha 1 is already marked as shown.
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      mask.Row(y)[x] = (image.At(x, y) >> 24) == 0 ? 0xFFFFFFFFu : 0xFF000000u;
  return CreateBitmapFromPixels(mask);
}

}  // namespace

HICON CreateIconIndirect(const ICONINFO* info) {
  if (!info || !GetBitmapSurface(info->hbmColor)) return nullptr;
  const gfx::PixelView colour = gfx::ViewOfSurface(GetBitmapSurface(info->hbmColor));
  // Both bitmaps must have the same size, because CreateBitmapFromHICON reads the mask at the
  // colour bitmap's coordinates.
  if (info->hbmMask) {
    const gfx::PixelView mask = gfx::ViewOfSurface(GetBitmapSurface(info->hbmMask));
    if (mask.width != colour.width || mask.height != colour.height) return nullptr;
  }
  auto icon = std::make_unique<GdiIcon>();
  icon->colour = CopyBitmap(info->hbmColor);
  // A fresh bitmap is all zero, so it has no lit channel and hides nothing.
  icon->mask = info->hbmMask ? CopyBitmap(info->hbmMask)
                             : CreateCompatibleBitmap(nullptr, colour.width, colour.height);
  if (!icon->colour || !icon->mask) return nullptr;
  return icon.release();
}

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
  if (!icon || !info) return FALSE;
  info->fIcon = TRUE;
  info->xHotspot = 0;
  info->yHotspot = 0;
  info->hbmColor = CopyBitmap(icon->colour);
  info->hbmMask = CopyBitmap(icon->mask);
  // The caller gets both copies or neither; after a failure the two handles are null.
  if (info->hbmColor && info->hbmMask) return TRUE;
  DeleteObject(info->hbmColor);
  DeleteObject(info->hbmMask);
  info->hbmColor = info->hbmMask = nullptr;
  return FALSE;
}

BOOL DestroyIcon(HICON icon) {
  if (!icon) return FALSE;
  delete icon;
  return TRUE;
}

HICON CreateIconFromIcoFile(std::span<const uint8_t> bytes, int side) {
  const std::optional<gfx::ImagePixels> image = gfx::DecodeIco(bytes, side);
  if (!image) return nullptr;
  auto icon = std::make_unique<GdiIcon>();
  icon->colour = CreateBitmapFromPixels(*image);
  icon->mask = MaskOf(*image);
  if (!icon->colour || !icon->mask) return nullptr;
  return icon.release();
}

Gdiplus::Bitmap* CreateBitmapFromHICON(HICON icon) {
  if (!icon) return nullptr;
  const gfx::PixelView colour = gfx::ViewOfSurface(GetBitmapSurface(icon->colour));
  const gfx::PixelView mask = gfx::ViewOfSurface(GetBitmapSurface(icon->mask));
  gfx::ImagePixels out;
  if (colour.empty() || !out.Allocate(colour.width, colour.height)) return nullptr;
  for (int y = 0; y < colour.height; ++y) {
    for (int x = 0; x < colour.width; ++x) {
      // Any lit channel of the mask means transparent.
      const bool hidden = !mask.empty() && (mask.At(x, y) & 0x00FFFFFFu) != 0;
      // The mask alone decides visibility, so the colour's own alpha is divided out and replaced
      // by 255. A premultiplied red of 64 at alpha 128 becomes an opaque red of about 127.
      const gfx::StraightColor c = gfx::Unpremultiply(colour.At(x, y));
      out.Row(y)[x] = hidden ? 0 : gfx::Premultiply({255, c.r, c.g, c.b});
    }
  }
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(out.width, out.height);
  if (bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
  Gdiplus::BitmapData data;
  const Gdiplus::Rect whole(0, 0, out.width, out.height);
  if (bitmap->LockBits(&whole, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppPARGB,
                       &data) != Gdiplus::Ok)
    return nullptr;
  // The locked buffer has its own stride, so rows are copied one by one. Its format is
  // premultiplied like `out`, and the pixels need no conversion.
  for (int y = 0; y < out.height; ++y)
    std::copy_n(out.Row(y), out.width,
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data.Scan0) +
                                            static_cast<size_t>(y) * data.Stride));
  bitmap->UnlockBits(&data);
  return bitmap.release();
}
