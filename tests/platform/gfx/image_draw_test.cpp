/*
 * Draws small synthetic pictures onto an in-memory cairo surface and checks the resulting pixels.
 * Canvas owns the surface and its context; a test fills it with a known colour, hands the context
 * to DrawImagePixels and reads back with At, so a pixel that still has the fill colour shows that
 * nothing was drawn there. The arguments after the destination are an optional source part, a
 * rotate-flip type, an optional colour matrix and, in the last test, a ready surface over the same
 * pixels.
 */
#include "platform/gfx/image_draw.h"

#include "platform/gfx/image_handles.h"
#include "tests/platform/gfx/image_test_pixels.h"

#include <gtest/gtest.h>

namespace gfx {
namespace {

using testing::MakePixels;
using testing::MaxChannelDifference;

// An in-memory ARGB canvas to draw on and read back.
class Canvas {
 public:
  // The fill is straight ARGB. It is painted with SOURCE so that it replaces the contents even
  // when translucent, and OVER is put back so that later draws blend.
  Canvas(int width, int height, uint32_t fill)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
        cr_(cairo_create(surface_.get())) {
    cairo_set_operator(cr_.get(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr_.get(), ((fill >> 16) & 0xFF) / 255.0, ((fill >> 8) & 0xFF) / 255.0,
                          (fill & 0xFF) / 255.0, (fill >> 24) / 255.0);
    cairo_paint(cr_.get());
    cairo_set_operator(cr_.get(), CAIRO_OPERATOR_OVER);
  }
  cairo_t* cr() { return cr_.get(); }
  uint32_t At(int x, int y) {
    // Pending drawing must be flushed before the memory is read. The stride counts bytes, so it is
    // applied before the cast to 32-bit pixels.
    cairo_surface_flush(surface_.get());
    const auto* data = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    return reinterpret_cast<const uint32_t*>(data + y * stride)[x];
  }

 private:
  // Must stay declared ahead of cr_: members are initialised in declaration order, and the context
  // is created from this surface.
  CairoSurfacePtr surface_;
  CairoPtr cr_;
};

// 200 x 100: left half red, right half blue.
ImagePixels RedBlue() {
  return MakePixels(200, 100, [](int x, int) -> StraightColor {
    return x < 100 ? StraightColor{255, 255, 0, 0} : StraightColor{255, 0, 0, 255};
  });
}

// At half scale the destination covers columns 10 to 109 and rows 10 to 59, with the colour change
// at column 60. The last three points lie outside it.
TEST(ImageDrawTest, StretchesTheWholeImageIntoTheDestination) {
  Canvas canvas(120, 70, 0xFFFFFFFF);
  ASSERT_TRUE(DrawImagePixels(canvas.cr(), RedBlue(), {10, 10, 100, 50}, nullptr, 0, nullptr));
  EXPECT_EQ(canvas.At(12, 12), 0xFFFF0000u);
  EXPECT_EQ(canvas.At(107, 57), 0xFF0000FFu);
  EXPECT_EQ(canvas.At(5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(canvas.At(111, 30), 0xFFFFFFFFu);
  EXPECT_EQ(canvas.At(60, 61), 0xFFFFFFFFu);
}

TEST(ImageDrawTest, GreyMatrixMakesGreyPixels) {
  ColorMatrix grey = ColorMatrix::Identity();
  // A row is an input channel and a column an output channel, so one weight across three columns
  // sends that input equally to red, green and blue. Red becomes 76.5, rounded to 77 or 0x4D, and
  // blue 28.05, or 0x1C.
  for (int row = 0; row < 3; ++row) {
    const float weight[] = {0.3f, 0.59f, 0.11f};
    for (int col = 0; col < 3; ++col) grey.m[row][col] = weight[row];
  }
  Canvas canvas(100, 50, 0xFFFFFFFF);
  ASSERT_TRUE(DrawImagePixels(canvas.cr(), RedBlue(), {0, 0, 100, 50}, nullptr, 0, &grey));
  EXPECT_EQ(canvas.At(10, 10), 0xFF4D4D4Du);  // 0.3 * 255
  EXPECT_EQ(canvas.At(90, 10), 0xFF1C1C1Cu);  // 0.11 * 255
}

TEST(ImageDrawTest, AlphaScaleHalvesAlpha) {
  ColorMatrix half = ColorMatrix::Identity();
  half.m[3][3] = 0.5f;
  Canvas canvas(100, 50, 0x00000000);
  ASSERT_TRUE(DrawImagePixels(canvas.cr(), RedBlue(), {0, 0, 100, 50}, nullptr, 0, &half));
  EXPECT_LE(MaxChannelDifference(canvas.At(10, 10), 0x80800000u), 1);
  // The general matrix path agrees with the alpha-only path.
  half.m[0][0] = 0.999999f;
  // The red factor is too close to 1 to change a byte, yet the matrix no longer differs from
  // identity in alpha alone.
  Canvas general(100, 50, 0x00000000);
  ASSERT_TRUE(DrawImagePixels(general.cr(), RedBlue(), {0, 0, 100, 50}, nullptr, 0, &half));
  EXPECT_LE(MaxChannelDifference(general.At(10, 10), canvas.At(10, 10)), 1);
}

// A quarter turn makes the 200 x 100 picture 100 x 200, the destination's size, so the colour
// change falls at row 100 without scaling.
TEST(ImageDrawTest, RotatedImageFillsTheTurnedDestination) {
  Canvas canvas(100, 200, 0xFFFFFFFF);
  ASSERT_TRUE(DrawImagePixels(canvas.cr(), RedBlue(), {0, 0, 100, 200}, nullptr, 1, nullptr));
  // Turned clockwise, the left (red) half is on top.
  EXPECT_EQ(canvas.At(50, 10), 0xFFFF0000u);
  EXPECT_EQ(canvas.At(50, 190), 0xFF0000FFu);
  EXPECT_EQ(canvas.At(99, 199), 0xFF0000FFu);
}

TEST(ImageDrawTest, RotateFlipTypesMapCornersAsGdiPlusDoes) {
  // 3 x 2 image whose pixels are numbered 1..6 row by row.
  const ImagePixels source = MakePixels(3, 2, [](int x, int y) -> StraightColor {
    return {255, 0, 0, static_cast<uint8_t>(1 + x + 3 * y)};
  });
  // Types 0 to 3 are clockwise quarter turns, and 4 to 7 are the same turns followed by a
  // left-right mirror. Type 1 gives rows 4 1, 5 2, 6 3, and type 5 turns them into 1 4, 2 5, 3 6.
  struct Case {
    int type;
    int width;
    std::vector<int> values;  // row by row
  } cases[] = {
      {0, 3, {1, 2, 3, 4, 5, 6}}, {1, 2, {4, 1, 5, 2, 6, 3}}, {2, 3, {6, 5, 4, 3, 2, 1}},
      {3, 2, {3, 6, 2, 5, 1, 4}}, {4, 3, {3, 2, 1, 6, 5, 4}}, {5, 2, {1, 4, 2, 5, 3, 6}},
      {6, 3, {4, 5, 6, 1, 2, 3}}, {7, 2, {6, 3, 5, 2, 4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const ImagePixels turned = RotateFlipPixels(source, c.type);
    ASSERT_EQ(turned.width, c.width);
    std::vector<int> values;
    // Walking data directly relies on rows without padding. The pixels are opaque, so
    // premultiplying leaves the number in the blue byte unchanged.
    for (uint32_t pixel : turned.data) values.push_back(static_cast<int>(pixel & 0xFF));
    EXPECT_EQ(values, c.values);
  }
}

TEST(ImageDrawTest, DrawsASourcePart) {
  Canvas canvas(40, 40, 0xFFFFFFFF);
  const SourceRect right_half{100, 0, 100, 100};
  ASSERT_TRUE(DrawImagePixels(canvas.cr(), RedBlue(), {0, 0, 40, 40}, &right_half, 0, nullptr));
  EXPECT_EQ(canvas.At(1, 1), 0xFF0000FFu);
  EXPECT_EQ(canvas.At(38, 38), 0xFF0000FFu);
  // A source reaching past the image draws only the part that exists.
  const SourceRect past{150, 0, 100, 100};
  // Columns 150 to 199 exist, half of the part asked for, so they fill canvas columns 0 to 19 and
  // the rest keeps the fill.
  Canvas clipped(40, 40, 0xFFFFFFFF);
  ASSERT_TRUE(DrawImagePixels(clipped.cr(), RedBlue(), {0, 0, 40, 40}, &past, 0, nullptr));
  EXPECT_EQ(clipped.At(5, 5), 0xFF0000FFu);
  EXPECT_EQ(clipped.At(30, 5), 0xFFFFFFFFu);
}

TEST(ImageDrawTest, NothingToDrawIsReported) {
  Canvas canvas(10, 10, 0xFFFFFFFF);
  const SourceRect outside{500, 0, 10, 10};
  EXPECT_FALSE(DrawImagePixels(canvas.cr(), ImagePixels{}, {0, 0, 10, 10}, nullptr, 0, nullptr));
  EXPECT_FALSE(DrawImagePixels(canvas.cr(), RedBlue(), {0, 0, 0, 10}, nullptr, 0, nullptr));
  EXPECT_FALSE(DrawImagePixels(canvas.cr(), RedBlue(), {0, 0, 10, 10}, &outside, 0, nullptr));
  EXPECT_EQ(canvas.At(5, 5), 0xFFFFFFFFu);
}

// A part drawn at its own size comes straight from the image's own surface: the pixels must be
// those of the general path, at every kind of placement, with and without an alpha matrix.
TEST(ImageDrawTest, UnscaledPartsFromTheImageSurfaceMatchTheGeneralPath) {
  // 20 x 20 of distinct pixels, some translucent.
  ImagePixels image = MakePixels(20, 20, [](int x, int y) -> StraightColor {
    return {static_cast<uint8_t>(x < 10 ? 255 : 128), static_cast<uint8_t>(x * 12),
            static_cast<uint8_t>(y * 12), static_cast<uint8_t>((x + y) * 6)};
  });
  // Wraps the pixel memory without copying it, so image must outlive this surface and its data
  // must not be reallocated meanwhile.
  CairoSurfacePtr own(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(image.data.data()), CAIRO_FORMAT_ARGB32, image.width,
      image.height, image.stride));
  ColorMatrix half = ColorMatrix::Identity();
  half.m[3][3] = 0.5f;
  struct Case {
    const char* name;
    SourceRect part;
    DestRect dest;
    bool halfAlpha;
    double shift;
  };
  // Only 5 x 5 pixels of the part past the image exist. The half-pixel shift and the doubling
  // cannot copy pixels one to one, so there the supplied surface must not alter the resampled
  // result.
  const Case cases[] = {
      {"corner", {0, 0, 5, 5}, {3, 4, 5, 5}, false, 0},
      {"middle", {7, 6, 6, 8}, {10, 1, 6, 8}, false, 0},
      {"past the image", {15, 15, 10, 10}, {2, 2, 10, 10}, false, 0},
      {"faded", {4, 4, 9, 9}, {1, 1, 9, 9}, true, 0},
      {"shifted context", {4, 4, 9, 9}, {1, 1, 9, 9}, false, 3},
      {"half-pixel context", {4, 4, 9, 9}, {1, 1, 9, 9}, false, 0.5},
      {"stretched", {4, 4, 5, 5}, {1, 1, 10, 10}, false, 0},
  };
  for (const Case& c : cases) {
    Canvas direct(30, 30, 0xFF808080), general(30, 30, 0xFF808080);
    for (Canvas* canvas : {&direct, &general}) cairo_translate(canvas->cr(), c.shift, c.shift);
    const ColorMatrix* matrix = c.halfAlpha ? &half : nullptr;
    ASSERT_TRUE(DrawImagePixels(direct.cr(), image, c.dest, &c.part, 0, matrix, own.get()));
    ASSERT_TRUE(DrawImagePixels(general.cr(), image, c.dest, &c.part, 0, matrix));
    int different = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x) different += direct.At(x, y) != general.At(x, y);
    EXPECT_EQ(different, 0) << c.name;
  }
}

}  // namespace
}  // namespace gfx
