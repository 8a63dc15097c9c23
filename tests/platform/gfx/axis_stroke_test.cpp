// Horizontal and vertical strokes drawn straight into the pixels: every pixel as cairo's own
// stroke leaves it, and nothing drawn where that cannot be promised.
#include "platform/gfx/axis_stroke.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/cairo_handles.h"

namespace {

using gfx::AxisSegment;

// Cases that run partly off the surface count on this size, and PixelsOf reads exactly this many
// pixels whatever surface it gets.
constexpr int kWidth = 20;
constexpr int kHeight = 16;

// The colour goes into memory as it is, so it must already be premultiplied.
gfx::CairoSurfacePtr Filled(uint32_t premultiplied) {
  gfx::CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight));
  cairo_surface_flush(surface.get());
  auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface.get()));
  // Cairo gives the stride in bytes, while the index counts pixels of four bytes.
  const int stride = cairo_image_surface_get_stride(surface.get()) / 4;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) data[y * stride + x] = premultiplied;
  // Cairo has to be told of pixels written behind its back before it draws on the surface again.
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

// Copies row by row and leaves out padding, so pixel (x, y) ends up at y * kWidth + x. It works
// for RGB24 as well, which also takes four bytes a pixel.
std::vector<uint32_t> PixelsOf(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
  const int stride = cairo_image_surface_get_stride(surface) / 4;
  std::vector<uint32_t> pixels;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) pixels.push_back(data[y * stride + x]);
  return pixels;
}

// What cairo's stroke makes of the same lines: the reference.
void StrokeWithCairo(cairo_surface_t* surface, const std::vector<AxisSegment>& segments,
                     double width, uint32_t argb) {
  gfx::CairoPtr cr(cairo_create(surface));
  // The colour is passed as straight alpha, and cairo premultiplies it itself.
  cairo_set_source_rgba(cr.get(), ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                        (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
  cairo_set_line_width(cr.get(), width);
  cairo_set_line_cap(cr.get(), CAIRO_LINE_CAP_BUTT);
  // The segments form one path with a single stroke at the end, so pixels that two of them share
  // are painted once. Each move_to starts a separate line, so no joins are added.
  for (const AxisSegment& s : segments) {
    cairo_move_to(cr.get(), s.x1, s.y1);
    cairo_line_to(cr.get(), s.x2, s.y2);
  }
  cairo_stroke(cr.get());
}

// The first pixel where the two differ, as text; empty when none does.
std::string FirstDifference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want) {
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i] == want[i]) continue;
    char text[96];
    // Turns the index back into a position: 65 is (5, 3) at a width of 20.
    std::snprintf(text, sizeof(text), "(%zu, %zu): %08X, cairo %08X", i % kWidth, i / kWidth,
                  got[i], want[i]);
    return text;
  }
  return "";
}

struct StrokeCase {
  const char* name;
  std::vector<AxisSegment> segments;
  double width;
  uint32_t argb;
  uint32_t background;  // premultiplied
};

class AxisStrokeTest : public ::testing::TestWithParam<StrokeCase> {};

TEST_P(AxisStrokeTest, LeavesEveryPixelAsCairosStrokeDoes) {
  const StrokeCase& c = GetParam();
  gfx::CairoSurfacePtr ours = Filled(c.background), cairos = Filled(c.background);
  ASSERT_TRUE(gfx::StrokeAxisSegments(ours.get(), c.segments, c.width, c.argb));
  StrokeWithCairo(cairos.get(), c.segments, c.width, c.argb);
  const std::vector<uint32_t> got = PixelsOf(ours.get()), want = PixelsOf(cairos.get());
  // If cairo's own stroke changed nothing, the comparison below would pass without testing
  // anything.
  EXPECT_NE(want, PixelsOf(Filled(c.background).get())) << "the case draws something";
  EXPECT_EQ(FirstDifference(got, want), "");
}

// At width 1 a line on y = 3 covers 2.5 to 3.5, which is half of row 2 and half of row 3. The four
// lines outline a box; opposite sides share no pixels, but the top and left ones do near their
// corner.
const AxisSegment kTop{2, 3, 15, 3};
const AxisSegment kBottom{2, 12, 15, 12};
const AxisSegment kLeft{2, 2, 2, 12};
const AxisSegment kRight{15, 3, 15, 12};

// Width and position decide the coverage. On y = 3 a width of 3 fills rows 2 and 3 and half of
// rows 1 and 4, and a width of 2 fills two whole rows. On y = 3.5 a width of 1 fills row 3 alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, AxisStrokeTest,
    ::testing::Values(
        StrokeCase{"OnePixelOpaqueOnWholeCoordinates", {kTop}, 1, 0xFF6D7B8F, 0xFFE8ECF2},
        StrokeCase{"OnePixelTranslucent", {kLeft}, 1, 0x806D7B8F, 0xFFE8ECF2},
        StrokeCase{"OverATransparentSurface", {kTop}, 1, 0xC0203040, 0x00000000},
        StrokeCase{"OverATranslucentSurface", {kRight}, 1, 0xFF102030, 0x80402010},
        StrokeCase{"TheTopAndBottomOfABorder", {kTop, kBottom}, 1, 0xFF6D7B8F, 0xFFFAFAFA},
        StrokeCase{"TheLeftAndRightOfABorder", {kLeft, kRight}, 1, 0xFF6D7B8F, 0xFFFAFAFA},
        StrokeCase{"ThreePixelsWide", {kTop}, 3, 0xFF6D7B8F, 0xFFFAFAFA},
        StrokeCase{"ThreePixelsWideTranslucent", {kTop, kBottom}, 3, 0x406D7B8F, 0xFFFAFAFA},
        StrokeCase{"TwoPixelsWide", {kTop}, 2, 0xFF6D7B8F, 0xFFFAFAFA},
        StrokeCase{"OnHalfPixels", {{2, 3.5, 15, 3.5}}, 1, 0x906D7B8F, 0xFFFAFAFA},
        StrokeCase{"EndsGivenBackwards", {{15, 3, 2, 3}, {2, 12, 2, 5}}, 1, 0xFF6D7B8F, 0xFFFAFAFA},
        StrokeCase{"PartlyOffTheSurface",
                   {{-5, 0, 30, 0}, {19.5, 2, 19.5, 30}},
                   1,
                   0xFF6D7B8F,
                   0xFFFAFAFA}),
    [](const auto& info) { return std::string(info.param.name); });

// Half-covered pixels round as cairo's do, colour by colour, over backgrounds of every kind.
TEST(AxisStrokeBlendTest, HalfCoveredPixelsMatchCairoForManyColours) {
  // A fixed seed gives the same colours on each run, so a failure can be repeated.
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // Takes higher bits because the lowest ones of such a generator repeat after a few steps.
    return (seed >> 8) & 0xFF;
  };
  for (int i = 0; i < 300; ++i) {
    const uint32_t alpha = i % 3 == 0 ? 255 : next();
    const uint32_t argb = (alpha << 24) | (next() << 16) | (next() << 8) | next();
    // One background in four gets an alpha of its own; the others are opaque.
    const uint32_t back = i % 4 == 0 ? next() : 255;
    // Scaling by the alpha keeps the background validly premultiplied: 200 at alpha 128 becomes
    // 200 * 128 / 255 = 100, which cannot exceed the alpha.
    const uint32_t background = (back << 24) | (next() * back / 255 << 16) |
                                (next() * back / 255 << 8) | next() * back / 255;
    gfx::CairoSurfacePtr ours = Filled(background), cairos = Filled(background);
    // The line on y = 3 at width 1 half covers both of its rows, so the rounding is tested on each
    // pixel it touches.
    ASSERT_TRUE(gfx::StrokeAxisSegments(ours.get(), {kTop}, 1, argb));
    StrokeWithCairo(cairos.get(), {kTop}, 1, argb);
    ASSERT_EQ(FirstDifference(PixelsOf(ours.get()), PixelsOf(cairos.get())), "")
        << std::hex << "colour " << argb << " over " << background;
  }
}

struct RefusedCase {
  const char* name;
  std::vector<AxisSegment> segments;
  double width;
  cairo_format_t format;
  double offset;  // the surface's device offset
};

class AxisStrokeRefusalTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(AxisStrokeRefusalTest, DrawsNothingWhereItCannotMatchCairo) {
  const RefusedCase& c = GetParam();
  gfx::CairoSurfacePtr surface(cairo_image_surface_create(c.format, kWidth, kHeight));
  // The offset moves drawing coordinates away from pixel positions, so with 3 a line on y = 3
  // belongs on other rows than its numbers say.
  cairo_surface_set_device_offset(surface.get(), c.offset, c.offset);
  const std::vector<uint32_t> before = PixelsOf(surface.get());
  EXPECT_FALSE(gfx::StrokeAxisSegments(surface.get(), c.segments, c.width, 0xFF000000));
  // Returning false is not enough: a refusal must come before the first pixel is written, so that
  // the caller can still draw the stroke another way.
  EXPECT_EQ(PixelsOf(surface.get()), before);
}

// A line on y = 3.25 has its edges at 2.75 and 3.75, off the half-pixel grid. One that starts at x
// = 2.5 on y = 3 would cover a quarter of its corner pixels. The top and left lines meet in column
// 2 on rows 2 and 3, where drawing them one after the other would blend twice.
INSTANTIATE_TEST_SUITE_P(
    Cases, AxisStrokeRefusalTest,
    ::testing::Values(
        RefusedCase{"Slanted", {{2, 2, 10, 9}}, 1, CAIRO_FORMAT_ARGB32, 0},
        RefusedCase{"QuarterPixelEdges", {{2, 3.25, 15, 3.25}}, 1, CAIRO_FORMAT_ARGB32, 0},
        RefusedCase{"HalfPixelsOnBothAxes", {{2.5, 3, 15, 3}}, 1, CAIRO_FORMAT_ARGB32, 0},
        RefusedCase{"TwoStrokesSharingPixels", {kTop, kLeft}, 1, CAIRO_FORMAT_ARGB32, 0},
        RefusedCase{"NoAlphaChannel", {kTop}, 1, CAIRO_FORMAT_RGB24, 0},
        RefusedCase{"ShiftedSurface", {kTop}, 1, CAIRO_FORMAT_ARGB32, 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
