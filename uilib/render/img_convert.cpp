/*
 * Copies pixels between icons, GDI bitmaps, GDI+ bitmaps and packed DIBs. An icon goes through
 * HBitmapToBitmap first and is drawn through its mask only when that copy fails or shows no alpha.
 * The way to a DIB asks GDI for the size first and for the rows second, with the global block
 * grown in between.
 */
#include "uilib/render/img_convert.h"

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/gdi_dib.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Gives back the bitmaps GetIconInfo handed out.
struct IconInfoHolder {
  ICONINFO info;
  ~IconInfoHolder() {
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
  }
};

// Tests the top byte of the pixels, row by row, and stops at the first row with a hit. A failed
// lock counts as no alpha, which sends IconToBitmap to the mask.
bool AnyAlpha(Gdiplus::Bitmap& bitmap) {
  Gdiplus::BitmapData data;
  const Gdiplus::Rect whole(0, 0, bitmap.GetWidth(), bitmap.GetHeight());
  if (bitmap.LockBits(&whole, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppPARGB, &data) !=
      Gdiplus::Ok)
    return false;
  bool any = false;
  for (unsigned y = 0; y < data.Height && !any; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(data.Scan0) +
                                                        static_cast<size_t>(y) * data.Stride);
    any = std::any_of(row, row + data.Width, [](uint32_t p) { return (p >> 24) != 0; });
  }
  bitmap.UnlockBits(&data);
  return any;
}

}  // namespace

Gdiplus::Bitmap* IconToBitmap(HICON icon) {
  IconInfoHolder holder;
  if (!GetIconInfo(icon, &holder.info)) return nullptr;
  // Every colour bitmap here has 32 bits a pixel: copy it with its alpha.
  Gdiplus::Bitmap* copy = nullptr;
  if (HBitmapToBitmap(holder.info.hbmColor, Gdiplus::PixelFormat32bppARGB, &copy) == Gdiplus::Ok) {
    std::unique_ptr<Gdiplus::Bitmap> owned(copy);
    // An icon whose alpha is 0 throughout would show nothing as a plain copy; owned deletes that
    // copy and the mask decides instead.
    if (AnyAlpha(*owned)) return owned.release();
  }
  return CreateBitmapFromHICON(icon);
}

Gdiplus::Status HBitmapToBitmap(HBITMAP bitmap, Gdiplus::PixelFormat format,
                                Gdiplus::Bitmap** out) {
  if (!out) return Gdiplus::InvalidParameter;
  *out = nullptr;
  BITMAP info;
  if (!GetObjectW(bitmap, sizeof(info), &info)) return Gdiplus::GenericError;
  auto copy = std::make_unique<Gdiplus::Bitmap>(info.bmWidth, info.bmHeight, format);
  if (copy->GetLastStatus() != Gdiplus::Ok) return copy->GetLastStatus();
  const size_t row = static_cast<size_t>(info.bmWidth) * 4;
  // Needs pixels in memory and rows without padding: 10 pixels must take 40 bytes, so a 24-bit
  // bitmap with 32-byte rows is refused.
  if (!info.bmBits || static_cast<size_t>(info.bmWidthBytes) != row)
    return Gdiplus::InvalidParameter;
  Gdiplus::BitmapData data;
  const Gdiplus::Rect whole(0, 0, info.bmWidth, info.bmHeight);
  // The GDI bitmap's rows are premultiplied and stored top-down, as the GDI+ bitmap's are.
  const Gdiplus::Status locked =
      copy->LockBits(&whole, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppPARGB, &data);
  if (locked != Gdiplus::Ok) return locked;
  // Copied row by row because the GDI+ stride can differ from the source's row size.
  for (int y = 0; y < info.bmHeight; ++y)
    std::memcpy(static_cast<uint8_t*>(data.Scan0) + static_cast<size_t>(y) * data.Stride,
                static_cast<const uint8_t*>(info.bmBits) + static_cast<size_t>(y) * row, row);
  // Unlocking writes the premultiplied pixels back in the format asked for, so it comes before the
  // hand-over.
  copy->UnlockBits(&data);
  *out = copy.release();
  return Gdiplus::Ok;
}

HBITMAP DibToBitmap(const void* dib, size_t size) {
  if (!dib) return nullptr;
  return CreateDIBitmapFromPacked(dib, size);
}

HGLOBAL BitmapToDib(HBITMAP bitmap, uint32_t compression) {
  if (compression != BI_RGB) return nullptr;
  BITMAP info;
  if (!GetObjectW(bitmap, sizeof(info), &info)) return nullptr;
  BITMAPINFOHEADER header;
  header.biWidth = info.bmWidth;
  header.biHeight = info.bmHeight;
  header.biPlanes = 1;
  header.biBitCount = static_cast<uint16_t>(info.bmPlanes * info.bmBitsPixel);
  header.biCompression = compression;
  // 32 bits a pixel: no colour table.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(BITMAPINFOHEADER));
  if (!block) return nullptr;
  auto fail = [block] {
    GlobalFree(block);
    return static_cast<HGLOBAL>(nullptr);
  };
  auto* locked = static_cast<BITMAPINFO*>(GlobalLock(block));
  locked->bmiHeader = header;
  const bool sized = GetDIBits(nullptr, bitmap, 0, info.bmHeight, nullptr, locked, DIB_RGB_COLORS);
  // Copied out before the unlock: growing the block may move it, and locked would then point at
  // old memory.
  header = locked->bmiHeader;
  GlobalUnlock(block);
  if (!sized) return fail();
  // Rows are rounded up to 4 bytes: 10 pixels of 32 bits are 320 bits or 40 bytes, and 5 rows make
  // 200.
  if (header.biSizeImage == 0)
    header.biSizeImage = ((header.biBitCount * header.biWidth + 31) & ~31) / 8 * header.biHeight;
  // A failed GlobalReAlloc leaves the old block in place, so fail still has to free it.
  if (!GlobalReAlloc(block, sizeof(BITMAPINFOHEADER) + header.biSizeImage, GMEM_MOVEABLE))
    return fail();
  auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
  auto* full = reinterpret_cast<BITMAPINFO*>(bytes);
  full->bmiHeader = header;
  const int lines = GetDIBits(nullptr, bitmap, 0, info.bmHeight, bytes + sizeof(BITMAPINFOHEADER),
                              full, DIB_RGB_COLORS);
  GlobalUnlock(block);
  if (lines != info.bmHeight) return fail();
  return block;
}
