/*
 * Checks the conversions between packed DIB blocks, GDI bitmap handles, icons and GDI+ bitmaps,
 * and the limits of the image encoders. Dib() lays out input blocks byte by byte and MakeBitmap()
 * makes handles from premultiplied pixels. The two At() overloads read a handle or a GDI+ bitmap
 * back as straight ARGB, so both kinds are compared in one form. Refused input is expected to give
 * a null result or an error status.
 */
#include "uilib/render/img_convert.h"

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/gdi_dib.h"
#include "tests/platform/gfx/surface_probe.h"
#include "uilib/render/img_encode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Ties DeleteObject to the handle's lifetime, so a bitmap is also freed when an ASSERT leaves the
// test early.
struct BitmapDeleter {
  void operator()(GdiBitmap* b) const { DeleteObject(b); }
};
using BitmapPtr = std::unique_ptr<GdiBitmap, BitmapDeleter>;

// The vector replaces the allocated pixels as a whole, so it has to hold exactly w * h values, top
// row first.
BitmapPtr MakeBitmap(int w, int h, const std::vector<uint32_t>& premultiplied) {
  gfx::ImagePixels pixels;
  pixels.Allocate(w, h);
  pixels.data = premultiplied;
  return BitmapPtr(CreateBitmapFromPixels(pixels));
}

uint32_t At(HBITMAP bitmap, int x, int y) { return probe::Pixel(GetBitmapSurface(bitmap), x, y); }

uint32_t At(Gdiplus::Bitmap& bitmap, int x, int y) {
  Gdiplus::Color c;
  bitmap.GetPixel(x, y, &c);
  return c.GetValue();
}

// A packed DIB: a 40-byte header with the given fields, then `rest` (masks, table, rows).
std::vector<uint8_t> Dib(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                         uint32_t colors_used, const std::vector<uint8_t>& rest) {
  BITMAPINFOHEADER h;
  h.biWidth = width;
  h.biHeight = height;
  h.biBitCount = bits;
  h.biCompression = compression;
  h.biClrUsed = colors_used;
  // Whatever follows the header starts at offset 40 with no gap, so each case has to supply masks,
  // colour table and padded rows itself, in that order.
  std::vector<uint8_t> out(sizeof(h) + rest.size());
  std::memcpy(out.data(), &h, sizeof(h));
  std::copy(rest.begin(), rest.end(), out.begin() + sizeof(h));
  return out;
}

TEST(DibToBitmap, ReadsEveryDepthAndLayout) {
  // Multi-byte values are little-endian and colours are stored blue first. In the 16-bit case
  // 0x00, 0x7C reads as 0x7C00, the five red bits, and 0x1F, 0x00 as the five blue ones. In the
  // 1-bit case 0x40 is binary 01000000, so the left pixel takes palette entry 0 and the right one
  // entry 1. Rows are padded to four bytes: two 24-bit pixels take 6 bytes and fill 8.
  const struct {
    const char* name;
    std::vector<uint8_t> dib;
    uint32_t left, right;  // straight ARGB of the top row's two pixels
  } cases[] = {
      // 24-bit, biClrUsed 0: rows start right after the header; bottom row first.
      {"24-bit",
       Dib(2, 2, 24, BI_RGB, 0,
           {0, 0, 0, 0, 0, 0, 0, 0,  // bottom row, padded to 8
            0, 0, 255, 255, 0, 0, 0, 0}),
       0xFFFF0000u, 0xFF0000FFu},
      {"24-bit top-down", Dib(2, -1, 24, BI_RGB, 0, {0, 255, 0, 255, 255, 255, 0, 0}), 0xFF00FF00u,
       0xFFFFFFFFu},
      {"8-bit palette",
       Dib(2, 1, 8, BI_RGB, 2,
           {0, 0, 255, 0, 255, 0, 0, 0,  // red, blue
            1, 0, 0, 0}),
       0xFF0000FFu, 0xFFFF0000u},
      {"1-bit", Dib(2, 1, 1, BI_RGB, 0, {0, 0, 0, 0, 255, 255, 255, 0, 0x40, 0, 0, 0}), 0xFF000000u,
       0xFFFFFFFFu},
      {"16-bit 555", Dib(2, 1, 16, BI_RGB, 0, {0x00, 0x7C, 0x1F, 0x00}), 0xFFFF0000u, 0xFF0000FFu},
      {"32-bit bitfields", Dib(2, 1, 32, BI_BITFIELDS, 0, {0,    0,    0xFF, 0, 0,    0xFF, 0, 0,
                                                           0xFF, 0,    0,    0,  // masks: R, G, B
                                                           0,    0xFF, 0,    0, 0xFF, 0,    0, 0}),
       0xFF00FF00u, 0xFF0000FFu},
      {"32-bit with alpha", Dib(2, 1, 32, BI_RGB, 0, {0, 0, 255, 255, 255, 0, 0, 128}), 0xFFFF0000u,
       0x800000FFu},
      // No alpha at all: the writer meant an opaque picture.
      {"32-bit without alpha", Dib(2, 1, 32, BI_RGB, 0, {0, 0, 255, 0, 255, 0, 0, 0}), 0xFFFF0000u,
       0xFF0000FFu},
  };
  for (const auto& c : cases) {
    BitmapPtr bitmap(DibToBitmap(c.dib.data(), c.dib.size()));
    ASSERT_TRUE(bitmap) << c.name;
    EXPECT_EQ(At(bitmap.get(), 0, 0), c.left) << c.name;
    // For the right pixel just the blue byte and, below, the alpha are compared. Blue may be off
    // by one, since a half-transparent pixel is multiplied by its alpha and divided back.
    EXPECT_NEAR(static_cast<double>(At(bitmap.get(), 1, 0) & 0xFF),
                static_cast<double>(c.right & 0xFF), 1)
        << c.name;
    EXPECT_EQ(At(bitmap.get(), 1, 0) >> 24, c.right >> 24) << c.name;
  }
}

TEST(DibToBitmap, RefusesMalformedInput) {
  // A valid block of 56 bytes, 40 of header and two rows of 8, from which the broken ones are made
  // by a single change.
  const std::vector<uint8_t> good = Dib(2, 2, 24, BI_RGB, 0, std::vector<uint8_t>(16, 0));
  // Overwrites one 32-bit header field in a copy: offset 0 is the header size, 4 the width and 8
  // the height.
  auto with = [&good](size_t offset, uint32_t value) {
    std::vector<uint8_t> d = good;
    std::memcpy(d.data() + offset, &value, 4);
    return d;
  };
  // Several cases aim at the size arithmetic. Width 0xFFFFFFFE is -2 when read as signed, and
  // 0x40000000 colours of four bytes make 2^32 bytes, which would wrap to 0 in 32 bits. The
  // run-length block has 1040 bytes, enough for a full 1024-byte colour table and its rows, so it
  // can't be refused for being short.
  const struct {
    const char* name;
    std::vector<uint8_t> dib;
  } cases[] = {
      {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 39)},
      {"truncated rows", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"header size 0", with(0, 0)},
      {"header past the end", with(0, 4096)},
      {"zero width", with(4, 0)},
      {"negative width", with(4, 0xFFFFFFFEu)},
      {"zero height", with(8, 0)},
      {"huge size", with(4, 0x7FFFFFFF)},
      {"odd bit count", Dib(2, 2, 7, BI_RGB, 0, std::vector<uint8_t>(16, 0))},
      {"run-length", Dib(2, 2, 8, 1, 0, std::vector<uint8_t>(1040, 0))},
      {"bitfields without masks", Dib(1, 1, 32, BI_BITFIELDS, 0, {})},
      {"huge colour table", Dib(1, 1, 8, BI_RGB, 0x40000000u, std::vector<uint8_t>(64, 0))},
  };
  for (const auto& c : cases) EXPECT_EQ(DibToBitmap(c.dib.data(), c.dib.size()), nullptr) << c.name;
  EXPECT_EQ(DibToBitmap(nullptr, 100), nullptr);
}

TEST(BitmapToDib, RoundTripsThroughDibToBitmap) {
  // Premultiplied values: 0x80000080 is full blue at half alpha. It and the fully transparent
  // pixel show that alpha survives the trip.
  const std::vector<uint32_t> pixels = {0xFFFF0000u, 0xFF00FF00u, 0x80000080u,  // top row
                                        0xFF0000FFu, 0xFFFFFFFFu, 0x00000000u};
  BitmapPtr bitmap = MakeBitmap(3, 2, pixels);
  HGLOBAL block = BitmapToDib(bitmap.get(), BI_RGB);
  ASSERT_NE(block, nullptr);
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
  BITMAPINFOHEADER header;
  std::memcpy(&header, bytes, sizeof(header));
  EXPECT_EQ(header.biSize, 40u);
  EXPECT_EQ(header.biWidth, 3);
  EXPECT_EQ(header.biHeight, 2);
  EXPECT_EQ(header.biBitCount, 32);
  EXPECT_EQ(header.biCompression, BI_RGB);
  EXPECT_EQ(GlobalSize(block), 40u + 3 * 2 * 4);
  // Bottom-up: the first stored row is the bitmap's bottom row (blue first).
  EXPECT_EQ(bytes[40], 255);
  EXPECT_EQ(bytes[41], 0);
  BitmapPtr back(DibToBitmap(bytes, GlobalSize(block)));
  // The block is freed before the pixels are compared, so the new bitmap must own a copy of them.
  GlobalUnlock(block);
  GlobalFree(block);
  ASSERT_TRUE(back);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(At(back.get(), x, y), At(bitmap.get(), x, y)) << x << "," << y;
}

TEST(BitmapToDib, RefusesOtherCompressionsAndBadHandles) {
  BitmapPtr bitmap = MakeBitmap(1, 1, {0xFF000000u});
  EXPECT_EQ(BitmapToDib(bitmap.get(), BI_BITFIELDS), nullptr);
  EXPECT_EQ(BitmapToDib(bitmap.get(), 1), nullptr);
  EXPECT_EQ(BitmapToDib(nullptr, BI_RGB), nullptr);
}

TEST(HBitmapToBitmap, CopiesPixelsTopRowFirst) {
  BitmapPtr bitmap = MakeBitmap(2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80800000u});
  Gdiplus::Bitmap* out = nullptr;
  ASSERT_EQ(HBitmapToBitmap(bitmap.get(), Gdiplus::PixelFormat32bppARGB, &out), Gdiplus::Ok);
  std::unique_ptr<Gdiplus::Bitmap> copy(out);
  EXPECT_EQ(At(*copy, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(At(*copy, 1, 0), 0xFF00FF00u);
  EXPECT_EQ(At(*copy, 0, 1), 0xFF0000FFu);
  // The source value 0x80800000 is premultiplied; dividing red by the alpha, 0x80 / 0x80, gives
  // the full 0xFF expected of a straight format.
  EXPECT_EQ(At(*copy, 1, 1), 0x80FF0000u);

  // A pointer that isn't null beforehand shows that a failing call really resets the output. The
  // earlier bitmap isn't lost, as the unique_ptr owns it by now.
  out = reinterpret_cast<Gdiplus::Bitmap*>(1);
  EXPECT_EQ(HBitmapToBitmap(nullptr, Gdiplus::PixelFormat32bppARGB, &out), Gdiplus::GenericError);
  EXPECT_EQ(out, nullptr);
}

TEST(IconToBitmap, KeepsAlphaOrFallsBackToTheMask) {
  // Colour with alpha: kept as it is.
  BitmapPtr colour = MakeBitmap(2, 1, {0xFFFF0000u, 0x00000000u});
  ICONINFO info;
  info.hbmColor = colour.get();
  HICON icon = CreateIconIndirect(&info);
  ASSERT_NE(icon, nullptr);
  std::unique_ptr<Gdiplus::Bitmap> bitmap(IconToBitmap(icon));
  // The icon is gone before any pixel is read, so the result can't depend on it.
  DestroyIcon(icon);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(At(*bitmap, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(At(*bitmap, 1, 0) >> 24, 0u);

  // No alpha anywhere: the mask decides (black shown, white transparent).
  BitmapPtr clear = MakeBitmap(2, 1, {0, 0});
  // Opaque pixels that differ in colour alone: black marks the shown pixel and white the
  // transparent one.
  BitmapPtr mask = MakeBitmap(2, 1, {0xFF000000u, 0xFFFFFFFFu});
  info.hbmColor = clear.get();
  info.hbmMask = mask.get();
  icon = CreateIconIndirect(&info);
  ASSERT_NE(icon, nullptr);
  bitmap.reset(IconToBitmap(icon));
  DestroyIcon(icon);
  ASSERT_TRUE(bitmap);
  // The colour bitmap is zero throughout, so the shown pixel comes out black and takes its full
  // alpha from the mask.
  EXPECT_EQ(At(*bitmap, 0, 0), 0xFF000000u);
  EXPECT_EQ(At(*bitmap, 1, 0) >> 24, 0u);

  EXPECT_EQ(IconToBitmap(nullptr), nullptr);
  // One pixel against a colour bitmap of 2 x 1: the sizes disagree and no icon is made.
  BitmapPtr wrong_mask = MakeBitmap(1, 1, {0});
  info.hbmMask = wrong_mask.get();
  EXPECT_EQ(CreateIconIndirect(&info), nullptr);
}

TEST(ImageEncoders, ClsidByExactMimeType) {
  Gdiplus::EncoderClsid png, jpeg;
  EXPECT_GE(GetEncoderClsid(L"image/png", &png), 0);
  EXPECT_GE(GetEncoderClsid(L"image/jpeg", &jpeg), 0);
  EXPECT_FALSE(png == jpeg);
  // The match is exact, so a capital letter or a trailing space is enough to miss, and a miss
  // gives -1 where a hit gives an index from 0 up.
  for (const wchar_t* unknown : {L"image/PNG", L"image/png ", L"", L"image/webp"})
    EXPECT_EQ(GetEncoderClsid(unknown, &png), -1) << unknown;
}

TEST(ImageEncoders, FormatIndexAndQualityLimits) {
  Gdiplus::Bitmap bitmap(8, 8);
  uint8_t* out = nullptr;
  size_t length = 0;
  // Format numbers run from 0 to 4, which makes 5 the first one refused.
  EXPECT_EQ(EncodeImageToMemory(&bitmap, &out, &length, 5, 100), nullptr);
  EXPECT_EQ(EncodeImageToMemory(nullptr, &out, &length, 3, 100), nullptr);
  size_t at_100 = 0, at_150 = 0;
  // The output pointer may be null, since the buffer is also the return value. The caller owns it
  // and releases it with std::free, not delete.
  uint8_t* a = EncodeImageToMemory(&bitmap, nullptr, &at_100, 0, 100);
  uint8_t* b = EncodeImageToMemory(&bitmap, nullptr, &at_150, 0, 150);
  ASSERT_TRUE(a && b);
  // Quality above 100 is treated as 100, so both runs must agree in every byte.
  ASSERT_EQ(at_100, at_150);
  EXPECT_EQ(std::memcmp(a, b, at_100), 0);
  std::free(a);
  std::free(b);
}

}  // namespace
