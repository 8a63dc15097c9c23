/*
 * Checks the icon decoder against icon files built byte by byte in memory. IconDib makes the
 * bitmap form of an entry and PngOf the PNG form; IconFile puts a directory in front of them, and
 * the result goes to DecodeIco with a preferred side. The tests cover which entry is chosen, where
 * a pixel's alpha comes from and which damaged files are refused. Expected pixels are
 * premultiplied ARGB, and row 0 is the top of the decoded image.
 */
#include "platform/gfx/ico_codec.h"

#include "platform/gfx/image_codec.h"
#include "tests/platform/gfx/image_test_pixels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gfx {
namespace {

void Le16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8);
}
void Le32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A packed icon DIB: `bits` 32 (BGRA from `color`), 8 (two-entry palette: index 0 red,
// 1 blue, by column parity) with an AND mask that hides the top row.
std::vector<uint8_t> IconDib(int side, int bits, uint8_t alpha) {
  std::vector<uint8_t> dib;
  Le32(dib, 40);
  Le32(dib, side);
  // The stored height covers the colour rows and the mask rows together, so a 16-pixel icon says
  // 32.
  Le32(dib, side * 2);
  Le16(dib, 1);
  Le16(dib, bits);
  // Six zero fields finish the 40-byte header: 16 bytes are written above and 24 here. The first
  // is the compression, where zero means plain rows.
  for (int i = 0; i < 6; ++i) Le32(dib, 0);
  if (bits == 8) {
    Le32(dib, 0x00FF0000);  // red (BGRX little-endian: 00 00 FF 00)
    Le32(dib, 0x000000FF);  // blue
    // With a zero colour count in the header, an 8-bit bitmap has a full 256-entry table, so the
    // unused entries must be present or the pixel rows would start too early.
    for (int i = 2; i < 256; ++i) Le32(dib, 0);
  }
  const int xor_stride = ((side * bits + 31) / 32) * 4;
  for (int y = 0; y < side; ++y) {  // bottom-up rows
    std::vector<uint8_t> row(xor_stride, 0);
    for (int x = 0; x < side; ++x) {
      if (bits == 32) {
        row[x * 4 + 0] = 0;
        row[x * 4 + 1] = 200;
        row[x * 4 + 2] = 0;
        row[x * 4 + 3] = alpha;
      } else {
        row[x] = x % 2;
      }
    }
    dib.insert(dib.end(), row.begin(), row.end());
  }
  const int and_stride = ((side + 31) / 32) * 4;
  for (int y = 0; y < side; ++y) {
    // The last stored row is the top of the image: masked out.
    dib.insert(dib.end(), and_stride, static_cast<uint8_t>(y == side - 1 ? 0xFF : 0x00));
  }
  return dib;
}

std::vector<uint8_t> IconFile(const std::vector<std::pair<int, std::vector<uint8_t>>>& entries) {
  std::vector<uint8_t> file;
  Le16(file, 0);
  Le16(file, 1);
  Le16(file, static_cast<uint16_t>(entries.size()));
  // Data begins after the 6-byte header and 16 bytes per entry, so at 22 for one entry and at 54
  // for three.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(entries.size());
  for (const auto& [side, data] : entries) {
    // A side is stored in one byte, so 256 is written as 0.
    file.push_back(static_cast<uint8_t>(side == 256 ? 0 : side));
    file.push_back(static_cast<uint8_t>(side == 256 ? 0 : side));
    file.push_back(0);
    file.push_back(0);
    Le16(file, 1);
    Le16(file, 32);
    Le32(file, static_cast<uint32_t>(data.size()));
    Le32(file, offset);
    offset += static_cast<uint32_t>(data.size());
  }
  for (const auto& entry : entries)
    file.insert(file.end(), entry.second.begin(), entry.second.end());
  return file;
}

std::vector<uint8_t> PngOf(int side) {
  return *EncodeImage(testing::MakePixels(side, side,
                                          [](int, int) -> StraightColor {
                                            return {255, 0, 0, 255};
                                          }),
                      ImageFormat::kPng, 100);
}

// An exact match wins, 24 takes the next larger side, and 0 or a size above every entry takes the
// largest, 48.
TEST(IcoDecodeTest, PicksTheEntryForTheAskedSize) {
  const std::vector<uint8_t> file =
      IconFile({{16, IconDib(16, 32, 255)}, {32, PngOf(32)}, {48, IconDib(48, 8, 0)}});
  struct Case {
    int preferred;
    int side;
  } cases[] = {{16, 16}, {32, 32}, {24, 32}, {0, 48}, {64, 48}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preferred);
    const auto image = DecodeIco(file, c.preferred);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, c.side);
    EXPECT_EQ(image->height, c.side);
  }
  EXPECT_EQ(DecodeIco(file, 32)->At(5, 5), 0xFF0000FFu);  // the PNG entry
}

TEST(IcoDecodeTest, ThirtyTwoBitEntryKeepsItsAlpha) {
  const auto image = DecodeIco(IconFile({{16, IconDib(16, 32, 128)}}), 16);
  ASSERT_TRUE(image.has_value());
  // Alpha comes from the pixels, so the masked top row is not cleared.
  EXPECT_EQ(image->At(3, 0), Premultiply({128, 0, 200, 0}));
  EXPECT_EQ(image->At(3, 9), Premultiply({128, 0, 200, 0}));
}

// With every alpha byte zero the decoder falls back to the mask: row 0 vanishes and row 9 becomes
// opaque, its green of 200 showing as 0xC8.
TEST(IcoDecodeTest, ThirtyTwoBitEntryWithoutAlphaUsesTheMask) {
  const auto image = DecodeIco(IconFile({{16, IconDib(16, 32, 0)}}), 16);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->At(3, 0), 0u);
  EXPECT_EQ(image->At(3, 9), 0xFF00C800u);
}

TEST(IcoDecodeTest, PalettedEntryUsesColourTableAndMask) {
  const auto image = DecodeIco(IconFile({{8, IconDib(8, 8, 0)}}), 8);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->At(0, 4), 0xFFFF0000u);
  EXPECT_EQ(image->At(1, 4), 0xFF0000FFu);
  EXPECT_EQ(image->At(1, 0), 0u);
}

TEST(IcoDecodeTest, MalformedFilesFail) {
  const std::vector<uint8_t> good = IconFile({{16, IconDib(16, 32, 255)}});
  // Overwrites bytes in place in a copy, so the file keeps its length and every case starts from
  // the same valid icon.
  auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> copy = good;
    std::copy(bytes.begin(), bytes.end(), copy.begin() + at);
    return copy;
  };
  const size_t dib = 22;  // the one entry's data
  // Offsets 14 and 18 are the entry's size and offset fields. Within the bitmap, 4 is the width, 8
  // the doubled height, 14 the depth and 16 the compression. The cut keeps 160 of the 1024 pixel
  // bytes, as 40 of the 200 are header.
  const std::pair<std::string, std::vector<uint8_t>> corpus[] = {
      {"no entries", patched(4, {0, 0})},
      {"more entries than bytes", patched(4, {0xFF, 0xFF})},
      {"offset past the end", patched(18, {0xFF, 0xFF, 0, 0})},
      {"size past the end", patched(14, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"cut in the pixels", {good.begin(), good.begin() + dib + 200}},
      {"odd height", patched(dib + 8, {31, 0, 0, 0})},
      {"negative width", patched(dib + 4, {0xF0, 0xFF, 0xFF, 0xFF})},
      {"huge width", patched(dib + 4, {0, 0, 0, 0x10})},
      {"zero size", patched(dib + 4, {0, 0, 0, 0, 0, 0, 0, 0})},
      {"bad depth", patched(dib + 14, {7, 0})},
      {"compressed", patched(dib + 16, {1, 0, 0, 0})},
      {"header larger than data", patched(dib, {0xFF, 0xFF, 0, 0})},
      {"cursor type", patched(2, {2, 0})},
  };
  for (const auto& [name, bytes] : corpus) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(DecodeIco(bytes, 16).has_value());
  }
}

}  // namespace
}  // namespace gfx
