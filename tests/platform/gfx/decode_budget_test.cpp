#include "platform/gfx/decode_budget.h"

#include "platform/gfx/dib_codec.h"
#include "platform/gfx/image_codec.h"
#include "tests/platform/gfx/image_test_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gfx {
namespace {

using testing::FewColours;

constexpr int kWidth = 40;
constexpr int kHeight = 30;
constexpr int64_t kPixels = kWidth * kHeight;

void PutLe16(std::vector<uint8_t>& bytes, uint16_t v) {
  bytes.push_back(v & 0xFF);
  bytes.push_back(v >> 8);
}
void PutLe32(std::vector<uint8_t>& bytes, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> Encoded(ImageFormat format) {
  return EncodeImage(FewColours(kWidth, kHeight, false), format, 80)
      .value_or(std::vector<uint8_t>{});
}

// A packed DIB of the picture: a 40-byte header, then 32-bit rows.
std::vector<uint8_t> PackedDib() {
  std::vector<uint8_t> dib;
  PutLe32(dib, 40);
  PutLe32(dib, kWidth);
  PutLe32(dib, kHeight);
  PutLe16(dib, 1);
  PutLe16(dib, 32);
  for (int i = 0; i < 6; ++i) PutLe32(dib, 0);
  const std::vector<uint8_t> rows = EncodeDibRows(FewColours(kWidth, kHeight, false), 32);
  dib.insert(dib.end(), rows.begin(), rows.end());
  return dib;
}

// An icon file of one entry: the image's bytes (a PNG, or a DIB with its mask).
std::vector<uint8_t> IconFile(const std::vector<uint8_t>& image) {
  std::vector<uint8_t> ico;
  for (uint16_t v : {0, 1, 1}) PutLe16(ico, v);
  ico.push_back(kWidth);
  ico.push_back(kHeight);
  ico.push_back(0);
  ico.push_back(0);
  PutLe16(ico, 1);
  PutLe16(ico, 32);
  PutLe32(ico, static_cast<uint32_t>(image.size()));
  PutLe32(ico, 22);
  ico.insert(ico.end(), image.begin(), image.end());
  return ico;
}

std::vector<uint8_t> IconDib() {
  std::vector<uint8_t> dib;
  PutLe32(dib, 40);
  PutLe32(dib, kWidth);
  PutLe32(dib, 2 * kHeight);  // colour rows and mask rows
  PutLe16(dib, 1);
  PutLe16(dib, 32);
  for (int i = 0; i < 6; ++i) PutLe32(dib, 0);
  dib.resize(dib.size() + kPixels * 4, 0xFF);
  dib.resize(dib.size() + ((kWidth + 31) / 32) * 4 * kHeight, 0);
  return dib;
}

bool Decodes(const std::vector<uint8_t>& bytes) { return DecodeImage(bytes).has_value(); }

struct BudgetCase {
  const char* name;
  std::function<bool()> decode;
  int64_t pixels;  // what the decode charges
};

// Every decoder charges the thread's open budget with what its picture announces before it
// allocates the pixels, and is refused when they do not fit: one budget covers every format.
TEST(DecodeBudget, EveryDecoderChargesWhatItsPictureAnnounces) {
  const std::vector<uint8_t> png = Encoded(ImageFormat::kPng);
  const std::vector<uint8_t> jpeg = Encoded(ImageFormat::kJpeg);
  const std::vector<uint8_t> bmp = Encoded(ImageFormat::kBmp);
  const std::vector<uint8_t> tiff = Encoded(ImageFormat::kTiff);
  const std::vector<uint8_t> gif = Encoded(ImageFormat::kGif);
  const std::vector<uint8_t> png_icon = IconFile(png);
  const std::vector<uint8_t> dib_icon = IconFile(IconDib());
  const std::vector<uint8_t> dib = PackedDib();
  const BudgetCase cases[] = {
      {"png", [&] { return Decodes(png); }, kPixels},
      {"jpeg", [&] { return Decodes(jpeg); }, kPixels},
      {"bmp", [&] { return Decodes(bmp); }, kPixels},
      {"tiff", [&] { return Decodes(tiff); }, kPixels},
      // The logical screen, then the one frame composed on it.
      {"gif", [&] { return Decodes(gif); }, 2 * kPixels},
      {"icon with a png", [&] { return Decodes(png_icon); }, kPixels},
      {"icon with a bitmap", [&] { return Decodes(dib_icon); }, kPixels},
      {"packed dib", [&] { return DecodePackedDib(dib).has_value(); }, kPixels},
  };
  for (const BudgetCase& c : cases) {
    int64_t short_by_one = c.pixels - 1;
    {
      ScopedDecodeBudget budget(short_by_one);
      EXPECT_FALSE(c.decode()) << c.name;
    }
    int64_t enough = c.pixels;
    const DecodeTally before = GetDecodeTally();
    {
      ScopedDecodeBudget budget(enough);
      EXPECT_TRUE(c.decode()) << c.name;
    }
    EXPECT_EQ(enough, 0) << c.name;
    EXPECT_EQ(GetDecodeTally().pixels - before.pixels, c.pixels) << c.name;
    // Outside any budget only the caps apply.
    EXPECT_TRUE(c.decode()) << c.name;
  }
}

// Nested budgets: a decode must fit every open one, and is charged to each.
TEST(DecodeBudget, ADecodeMustFitEveryOpenBudget) {
  const std::vector<uint8_t> png = Encoded(ImageFormat::kPng);
  int64_t outer = kPixels - 1;
  int64_t inner = 10 * kPixels;
  {
    ScopedDecodeBudget outer_budget(outer);
    ScopedDecodeBudget inner_budget(inner);
    EXPECT_FALSE(Decodes(png));
  }
  EXPECT_EQ(outer, kPixels - 1);
  EXPECT_EQ(inner, 10 * kPixels);
  outer = 3 * kPixels;
  {
    ScopedDecodeBudget outer_budget(outer);
    ScopedDecodeBudget inner_budget(inner);
    EXPECT_TRUE(Decodes(png));
  }
  EXPECT_EQ(outer, 2 * kPixels);
  EXPECT_EQ(inner, 9 * kPixels);
}

}  // namespace
}  // namespace gfx
