#include "platform/gfx/gif_codec.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace gfx {
namespace {

// One frame of a test animation: a filled rectangle of one palette index.
struct FrameSpec {
  int left, top, width, height;
  int color_index;
  std::optional<int> delay;  // no graphic control block when empty
  int disposal = DISPOSAL_UNSPECIFIED;
  bool interlaced = false;
};

int WriteBytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// Writes a 4-colour GIF (0 red, 1 green, 2 blue, 3 transparent) with the given frames.
std::vector<uint8_t> MakeGif(int width, int height, const std::vector<FrameSpec>& frames) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, &WriteBytes, &error);
  GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, width, height, 2, 0, map);
  for (const FrameSpec& f : frames) {
    if (f.delay) {
      GraphicsControlBlock control{f.disposal, false, *f.delay, 3};
      GifByteType block[4];
      EGifGCBToExtension(&control, block);
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block);
    }
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, nullptr);
    std::vector<GifPixelType> row(f.width, static_cast<GifPixelType>(f.color_index));
    for (int y = 0; y < f.height; ++y) EGifPutLine(gif, row.data(), f.width);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

TEST(GifDecodeTest, ComposesFramesWithDelaysAndDisposal) {
  const std::vector<uint8_t> bytes = MakeGif(8, 8,
                                             {{0, 0, 8, 8, 0, 0},
                                              {0, 0, 4, 4, 1, 4, DISPOSE_BACKGROUND},
                                              {4, 4, 4, 4, 2, 10},
                                              {2, 2, 2, 2, 1, 5, DISPOSE_PREVIOUS},
                                              {6, 0, 2, 2, 2, 1}});
  const auto image = DecodeGif(bytes);
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->frames.size(), 5u);
  EXPECT_EQ(image->delays, (std::vector<uint32_t>{0, 4, 10, 5, 1}));
  const auto& f = image->frames;
  EXPECT_EQ(f[0].At(7, 7), kRed);
  EXPECT_EQ(f[1].At(0, 0), kGreen);
  EXPECT_EQ(f[1].At(5, 5), kRed);
  // Frame 1 asked for its area to be cleared before frame 2.
  EXPECT_EQ(f[2].At(0, 0), 0u);
  EXPECT_EQ(f[2].At(5, 5), kBlue);
  EXPECT_EQ(f[2].At(7, 0), kRed);
  EXPECT_EQ(f[3].At(2, 2), kGreen);
  // Frame 3 restores what was under it.
  EXPECT_EQ(f[4].At(2, 2), 0u);
  EXPECT_EQ(f[4].At(3, 3), 0u);
  EXPECT_EQ(f[4].At(6, 0), kBlue);
}

TEST(GifDecodeTest, FileWithoutControlBlocksHasNoDelays) {
  const auto image = DecodeGif(MakeGif(4, 4, {{0, 0, 4, 4, 0, {}}, {0, 0, 2, 2, 1, {}}}));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->frames.size(), 2u);
  EXPECT_TRUE(image->delays.empty());
}

TEST(GifDecodeTest, ReadsInterlacedRowsInDisplayOrder) {
  // Interlacing reorders rows on the wire; a uniform frame hides mistakes, so paint rows
  // with two frames: the whole screen blue, then an interlaced top half green.
  const auto image = DecodeGif(MakeGif(3, 10, {{0, 0, 3, 10, 2, 0}, {0, 0, 3, 5, 1, 0, 0, true}}));
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->frames.size(), 2u);
  for (int y = 0; y < 10; ++y) EXPECT_EQ(image->frames[1].At(1, y), y < 5 ? kGreen : kBlue);
}

TEST(GifDecodeTest, FrameOutsideTheScreenIsClipped) {
  const auto image = DecodeGif(MakeGif(4, 4, {{2, 2, 10, 10, 1, 0}}));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->frames[0].At(3, 3), kGreen);
  EXPECT_EQ(image->frames[0].At(0, 0), 0u);
}

TEST(GifDecodeTest, KeepsCompleteFramesOfACutAnimation) {
  const std::vector<uint8_t> full =
      MakeGif(16, 16, {{0, 0, 16, 16, 0, 0}, {0, 0, 16, 16, 1, 0}, {0, 0, 16, 16, 2, 0}});
  // Cutting inside the first frame's data fails; cutting inside the last frame keeps two.
  EXPECT_FALSE(DecodeGif(std::span(full.data(), 40)).has_value());
  const auto cut = DecodeGif(std::span(full.data(), full.size() - 8));
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ(cut->frames.size(), 2u);
}

TEST(GifDecodeTest, PaletteIndexBeyondTheMapIsSkipped) {
  // A 2-entry map still has 2-bit codes, so index 3 reaches the decoder.
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, &WriteBytes, &error);
  GifColorType colors[2] = {{255, 0, 0}, {0, 255, 0}};
  ColorMapObject* map = GifMakeMapObject(2, colors);
  EGifPutScreenDesc(gif, 2, 1, 1, 0, map);
  EGifPutImageDesc(gif, 0, 0, 2, 1, false, nullptr);
  GifPixelType row[2] = {3, 1};
  EGifPutLine(gif, row, 2);
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  const auto image = DecodeGif(out);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->frames[0].At(0, 0), 0u);
  EXPECT_EQ(image->frames[0].At(1, 0), kGreen);
}

TEST(GifDecodeTest, HugeFramesOnATinyScreenCountAgainstTheCap) {
  // Each 4096 x 4096 frame compresses to a few kilobytes: without counting the frames' own
  // pixels, a small file could make the decoder work for minutes.
  const FrameSpec huge{0, 0, 4096, 4096, 0, 0};
  const auto image = DecodeGif(MakeGif(1, 1, std::vector<FrameSpec>(5, huge)));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->frames.size(), static_cast<size_t>(kMaxGifTotalPixels / (4096 * 4096)));
}

}  // namespace
}  // namespace gfx
