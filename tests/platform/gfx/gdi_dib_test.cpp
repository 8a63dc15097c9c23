#include "platform/gfx/gdi_dib.h"

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/gdi_icon.h"
#include "platform/gfx/global_memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 2 x 3 bitmap whose rows are red, green and blue from the top.
HBITMAP Rows() {
  gfx::ImagePixels pixels;
  pixels.Allocate(2, 3);
  const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  for (int y = 0; y < 3; ++y) std::fill_n(pixels.Row(y), 2, colours[y]);
  return CreateBitmapFromPixels(pixels);
}

TEST(GetDIBits, HeaderThenLinesInEitherOrder) {
  HBITMAP bitmap = Rows();
  BITMAPINFO info{};
  info.bmiHeader.biBitCount = 0;
  ASSERT_EQ(GetDIBits(nullptr, bitmap, 0, 3, nullptr, &info, DIB_RGB_COLORS), 3);
  EXPECT_EQ(info.bmiHeader.biBitCount, 32);
  EXPECT_EQ(info.bmiHeader.biSizeImage, 2u * 3 * 4);

  // Bottom-up, from scan line 1: green then red.
  std::vector<uint8_t> bits(2 * 2 * 4);
  EXPECT_EQ(GetDIBits(nullptr, bitmap, 1, 5, bits.data(), &info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(bits[1], 255);      // green of the first line
  EXPECT_EQ(bits[8 + 2], 255);  // red of the second

  // 24-bit top-down rows are padded to 8 bytes.
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biHeight = -3;
  std::vector<uint8_t> rgb(8 * 3);
  EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 3, rgb.data(), &info, DIB_RGB_COLORS), 3);
  EXPECT_EQ(rgb[2], 255);   // red first
  EXPECT_EQ(rgb[16], 255);  // blue last

  info.bmiHeader.biBitCount = 8;
  EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 3, rgb.data(), &info, DIB_RGB_COLORS), 0);
  EXPECT_EQ(GetDIBits(nullptr, nullptr, 0, 3, nullptr, &info, DIB_RGB_COLORS), 0);
  DeleteObject(bitmap);
}

TEST(GlobalMemory, LockSizeGrowAndFree) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 4u);
  auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
  EXPECT_EQ(bytes[3], 0);
  bytes[0] = 7;
  // A locked block does not move.
  EXPECT_EQ(GlobalReAlloc(block, 64, GMEM_MOVEABLE), nullptr);
  EXPECT_FALSE(GlobalUnlock(block));
  ASSERT_EQ(GlobalReAlloc(block, 64, GMEM_MOVEABLE), block);
  bytes = static_cast<uint8_t*>(GlobalLock(block));
  EXPECT_EQ(bytes[0], 7);
  EXPECT_EQ(bytes[63], 0);
  GlobalUnlock(block);
  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalLock(nullptr), nullptr);
  EXPECT_EQ(GlobalSize(nullptr), 0u);
}

TEST(IconFile, MalformedBytesMakeNoIcon) {
  const std::vector<std::vector<uint8_t>> cases = {
      {},
      {0, 0, 1, 0},
      {0, 0,  1, 0,    1,    0, 16, 16, 0, 0, 1,
       0, 32, 0, 0xFF, 0xFF, 0, 0,  22, 0, 0, 0},  // size past end
      {0, 0, 2, 0, 1, 0},                          // a cursor file
  };
  for (const auto& bytes : cases) EXPECT_EQ(CreateIconFromIcoFile(bytes, 32), nullptr);
  ICONINFO info;
  EXPECT_FALSE(GetIconInfo(nullptr, &info));
  EXPECT_EQ(CreateBitmapFromHICON(nullptr), nullptr);
}

}  // namespace
