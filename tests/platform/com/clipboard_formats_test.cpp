#include "platform/com/clipboard_formats.h"
#include "platform/gfx/dib_codec.h"
#include "platform/gfx/image_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::vector<uint8_t> SolidPng(int width, int height) {
  gfx::ImagePixels pixels;
  if (!pixels.Allocate(width, height)) return {};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.Row(y)[x] = 0xFF2080C0u;
  return gfx::EncodeImage(pixels, gfx::ImageFormat::kPng, 100).value_or(std::vector<uint8_t>{});
}

TEST(ImportFormatBytes, OutsidePicturesAreJudgedByTheirSizeBeforeDecoding) {
  struct Case {
    const char* name;
    int width;
    int height;
    bool accepted;
  } cases[] = {
      {"small", 3, 2, true},
      {"at the cap", 4096, 4096, true},
      // Within the decoder's own caps, but a bitmap of 67 MB: refused by its header.
      {"past the cap", 4200, 4000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto png = SolidPng(c.width, c.height);
    ASSERT_FALSE(png.empty());
    const auto dib = ImportFormatBytes(CF_DIB, "image/png", png);
    ASSERT_EQ(dib.has_value(), c.accepted);
    if (dib) {
      const auto pixels = gfx::DecodePackedDib(*dib);
      ASSERT_TRUE(pixels);
      EXPECT_EQ(pixels->width, c.width);
      EXPECT_EQ(pixels->height, c.height);
    }
  }
  // A header that lies about nothing but is cut short is no picture.
  auto cut = SolidPng(3, 2);
  cut.resize(20);
  EXPECT_FALSE(ImportFormatBytes(CF_DIB, "image/png", cut));
}

}  // namespace
