/*
 * Runs the general image encoder and decoder against each other, then feeds the decoder damaged
 * input. The parameterised test encodes a small picture, checks that the sniffer recognises the
 * bytes, decodes them and compares pixels within a tolerance per format. For the failure tests,
 * Encoded makes a good file and the Put and WithSize helpers overwrite header fields in it,
 * leaving the rest as it was. MalformedCorpus gathers such files under names, and each of them
 * must give an empty result.
 */
#include "platform/gfx/image_codec.h"

#include "tests/platform/gfx/image_test_pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace gfx {
namespace {

using testing::FewColours;
using testing::MaxChannelDifference;

// One row of the round-trip table. The keeps_alpha flag is not read for JPEG, which gets its own
// opaque two-colour source.
struct RoundTripCase {
  const char* name;
  ImageFormat format;
  ImageKind kind;
  bool keeps_alpha;
  int tolerance;  // per channel
};

class ImageRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ImageRoundTripTest, DecodesWhatWasEncoded) {
  const RoundTripCase& c = GetParam();
  // JPEG is lossy: give it flat colour blocks so that the comparison stays meaningful.
  const ImagePixels source =
      c.format == ImageFormat::kJpeg
          ? testing::MakePixels(
                32, 16,
                [](int x, int) -> StraightColor {
                  return x < 16 ? StraightColor{255, 200, 30, 30} : StraightColor{255, 20, 40, 220};
                })
          : FewColours(13, 7, c.keeps_alpha);
  const auto encoded = EncodeImage(source, c.format, 90);
  ASSERT_TRUE(encoded.has_value());
  EXPECT_EQ(SniffImageKind(*encoded), c.kind);
  const auto decoded = DecodeImage(*encoded);
  ASSERT_TRUE(decoded.has_value());
  ASSERT_EQ(decoded->frames.size(), 1u);
  const ImagePixels& result = decoded->frames[0];
  ASSERT_EQ(result.width, source.width);
  ASSERT_EQ(result.height, source.height);
  for (int y = 0; y < source.height; ++y) {
    for (int x = 0; x < source.width; ++x) {
      // Inside a JPEG block edge the colours blur; compare away from the boundary.
      if (c.format == ImageFormat::kJpeg && x >= 12 && x < 20) continue;
      uint32_t expected = source.At(x, y);
      // GIF keeps full or no alpha.
      if (c.format == ImageFormat::kGif) {
        // Alpha is judged on the straight colour: below 128 the pixel vanishes, otherwise it
        // becomes opaque with its unmultiplied colour. Alpha 127 thus expects 0, and 128 expects
        // 255.
        const StraightColor s = Unpremultiply(expected);
        expected = s.a < 128 ? 0u : Premultiply({255, s.r, s.g, s.b});
      }
      ASSERT_LE(MaxChannelDifference(result.At(x, y), expected), c.tolerance)
          << "pixel " << x << "," << y;
    }
  }
}

// The lambda supplies the suffix of each test name, which googletest requires to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryEncoder, ImageRoundTripTest,
    ::testing::Values(RoundTripCase{"Png", ImageFormat::kPng, ImageKind::kPng, true, 1},
                      RoundTripCase{"Tiff", ImageFormat::kTiff, ImageKind::kTiff, true, 1},
                      RoundTripCase{"Gif", ImageFormat::kGif, ImageKind::kGif, true, 0},
                      RoundTripCase{"Bmp", ImageFormat::kBmp, ImageKind::kBmp, false, 0},
                      RoundTripCase{"Jpeg", ImageFormat::kJpeg, ImageKind::kJpeg, false, 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageEncodeTest, RefusesUnknownFormatAndEmptyImage) {
  const ImagePixels image = FewColours(4, 4, false);
  EXPECT_FALSE(EncodeImage(image, static_cast<ImageFormat>(5), 100).has_value());
  EXPECT_FALSE(EncodeImage(ImagePixels{}, ImageFormat::kPng, 100).has_value());
}

// Equal bytes for 100 and 150 show the clamp. The different bytes for 10 show that quality has an
// effect at all, without which the first check would prove little.
TEST(ImageEncodeTest, JpegQualityAboveHundredIsHundred) {
  const ImagePixels image = FewColours(16, 16, false);
  const auto at_hundred = EncodeImage(image, ImageFormat::kJpeg, 100);
  const auto above = EncodeImage(image, ImageFormat::kJpeg, 150);
  const auto low = EncodeImage(image, ImageFormat::kJpeg, 10);
  ASSERT_TRUE(at_hundred && above && low);
  EXPECT_EQ(*at_hundred, *above);
  EXPECT_NE(*at_hundred, *low);
}

std::vector<uint8_t> Encoded(ImageFormat format) {
  return *EncodeImage(FewColours(40, 30, format != ImageFormat::kJpeg), format, 80);
}

// Overwrites four existing bytes, most significant first: 40 becomes 00 00 00 28. The caller must
// keep at + 4 within the buffer.
void PutBe32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
void PutLe16(std::vector<uint8_t>& bytes, size_t at, uint16_t v) {
  bytes[at] = v & 0xFF;
  bytes[at + 1] = v >> 8;
}
void PutLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// PNG with new IHDR dimensions and a matching CRC, so only the size is wrong.
std::vector<uint8_t> PngWithSize(uint32_t width, uint32_t height) {
  std::vector<uint8_t> png = Encoded(ImageFormat::kPng);
  PutBe32(png, 16, width);
  PutBe32(png, 20, height);
  // The checksum covers the chunk type and its 13 data bytes, offsets 12 to 28, and is stored
  // right after them at 29. With a stale value a decoder could reject the file for its checksum
  // and never look at the size.
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 12; i < 29; ++i) {
    crc ^= png[i];
    // The subtraction turns the lowest bit into a mask of all ones or all zeros, so the polynomial
    // is applied only when that bit is set.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  PutBe32(png, 29, ~crc);
  return png;
}

// JPEG with new frame-header dimensions (the first baseline SOF segment).
std::vector<uint8_t> JpegWithSize(uint16_t width, uint16_t height) {
  std::vector<uint8_t> jpeg = Encoded(ImageFormat::kJpeg);
  // The search starts behind the two-byte start marker. After the marker found at i come two bytes
  // of length and one of precision, then the height and the width, both big-endian.
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] != 0xFF || jpeg[i + 1] != 0xC0) continue;
    jpeg[i + 5] = height >> 8;
    jpeg[i + 6] = height & 0xFF;
    jpeg[i + 7] = width >> 8;
    jpeg[i + 8] = width & 0xFF;
    return jpeg;
  }
  ADD_FAILURE() << "no baseline frame header";
  return {};
}

// Little-endian TIFF with the first directory's ImageWidth and ImageLength replaced.
std::vector<uint8_t> TiffWithSize(uint32_t width, uint32_t height) {
  std::vector<uint8_t> tiff = Encoded(ImageFormat::kTiff);
  auto le16 = [&tiff](size_t at) { return static_cast<uint16_t>(tiff[at] | (tiff[at + 1] << 8)); };
  EXPECT_EQ(tiff[0], 'I');
  // Bytes 4 to 7 hold the directory's offset. The top byte is widened first, because shifting it
  // by 24 as an int could reach the sign bit.
  const size_t ifd = tiff[4] | (tiff[5] << 8) | (tiff[6] << 16) | (size_t{tiff[7]} << 24);
  const uint16_t entries = le16(ifd);
  // A directory is a two-byte count followed by 12-byte entries, each with a tag, a type, a count
  // and, at offset 8, the value.
  for (size_t e = ifd + 2; e < ifd + 2 + entries * size_t{12}; e += 12) {
    const uint16_t tag = le16(e);
    if (tag != 256 && tag != 257) continue;
    const uint32_t value = tag == 256 ? width : height;
    // Type 3 is a 16-bit value, so only two bytes of the field are written.
    if (le16(e + 2) == 3) {
      PutLe16(tiff, e + 8, static_cast<uint16_t>(value));
    } else {
      PutLe32(tiff, e + 8, value);
    }
  }
  return tiff;
}

struct MalformedCase {
  std::string name;
  std::vector<uint8_t> bytes;
};

std::vector<MalformedCase> MalformedCorpus() {
  std::vector<MalformedCase> corpus;
  corpus.push_back({"empty", {}});
  corpus.push_back({"garbage", std::vector<uint8_t>(64, 0x5A)});
  const std::pair<const char*, ImageFormat> formats[] = {{"png", ImageFormat::kPng},
                                                         {"jpeg", ImageFormat::kJpeg},
                                                         {"bmp", ImageFormat::kBmp},
                                                         {"tiff", ImageFormat::kTiff},
                                                         {"gif", ImageFormat::kGif}};
  for (const auto& [name, format] : formats) {
    const std::vector<uint8_t> good = Encoded(format);
    corpus.push_back({std::string(name) + "_magic_only", {good.begin(), good.begin() + 4}});
    corpus.push_back({std::string(name) + "_header_only", {good.begin(), good.begin() + 20}});
    // Keeps the length and the first 8 bytes, so the signature can still match while everything
    // after it is zero.
    std::vector<uint8_t> zeroed_body(good);
    std::fill(zeroed_body.begin() + 8, zeroed_body.end(), 0);
    corpus.push_back({std::string(name) + "_zeroed_body", zeroed_body});
  }
  corpus.push_back({"png_zero_size", PngWithSize(0, 0)});
  corpus.push_back({"png_huge", PngWithSize(100000, 100000)});
  // Each side is modest, but the area is 256 million pixels, about 1 GB at four bytes each.
  corpus.push_back({"png_huge_area", PngWithSize(16000, 16000)});
  corpus.push_back({"png_cut_in_data", [] {
                      auto png = Encoded(ImageFormat::kPng);
                      png.resize(png.size() / 2);
                      return png;
                    }()});
  {
    std::vector<uint8_t> bmp = Encoded(ImageFormat::kBmp);
    // At four bytes a pixel, a row of 2^30 pixels takes 2^32 bytes, which wraps to 0 in 32-bit
    // arithmetic.
    PutLe32(bmp, 18, 1u << 30);  // width
    corpus.push_back({"bmp_huge_width", bmp});
    PutLe32(bmp, 18, 0);
    corpus.push_back({"bmp_zero_width", bmp});
  }
  {
    std::vector<uint8_t> bmp = Encoded(ImageFormat::kBmp);
    bmp.resize(bmp.size() / 2);
    corpus.push_back({"bmp_cut_in_rows", bmp});
  }
  {
    std::vector<uint8_t> gif = Encoded(ImageFormat::kGif);
    PutLe16(gif, 6, 0);
    PutLe16(gif, 8, 0);
    corpus.push_back({"gif_zero_screen", gif});
    PutLe16(gif, 6, 65535);
    PutLe16(gif, 8, 65535);
    corpus.push_back({"gif_huge_screen", gif});
  }
  corpus.push_back({"jpeg_zero_size", JpegWithSize(0, 0)});
  // 65500 is the largest side libjpeg itself accepts, so the library's own dimension limit does
  // not refuse this header.
  corpus.push_back({"jpeg_huge", JpegWithSize(65500, 65500)});
  corpus.push_back({"tiff_zero_size", TiffWithSize(0, 0)});
  corpus.push_back({"tiff_huge", TiffWithSize(65535, 65535)});
  corpus.push_back({"tiff_huge_area", TiffWithSize(16000, 16000)});
  {
    std::vector<uint8_t> tiff = Encoded(ImageFormat::kTiff);
    tiff.resize(tiff.size() / 3);
    corpus.push_back({"tiff_cut", tiff});
  }
  return corpus;
}

TEST(ImageDecodeTest, MalformedInputFailsCleanly) {
  for (const MalformedCase& c : MalformedCorpus()) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(DecodeImage(c.bytes).has_value());
  }
}

TEST(ImageDecodeTest, TruncatedJpegNeverCrashes) {
  // libjpeg may fill a cut-off scan with grey; what matters is a bounded, clean outcome.
  const std::vector<uint8_t> jpeg = Encoded(ImageFormat::kJpeg);
  // The lengths run from the bare start marker to everything but the end marker. An empty result
  // is accepted too, but a picture must have the original width of 40.
  for (size_t length : {size_t{2}, size_t{30}, jpeg.size() / 2, jpeg.size() - 2}) {
    const auto decoded = DecodeImage(std::span(jpeg.data(), length));
    if (decoded) {
      EXPECT_EQ(decoded->frames.at(0).width, 40);
    }
  }
}

// Markup text carries no raster signature, so both the sniffer and the full decoder must turn it
// down.
TEST(ImageDecodeTest, SniffsOnlyKnownContainers) {
  const uint8_t svg[] = "<svg xmlns='http://www.w3.org/2000/svg'/>";
  EXPECT_EQ(SniffImageKind(svg), ImageKind::kUnknown);
  EXPECT_FALSE(DecodeImage(svg).has_value());
}

}  // namespace
}  // namespace gfx
