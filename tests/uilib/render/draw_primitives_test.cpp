/*
 * Draws each primitive on a small off-screen canvas and reads single pixels, alpha values or the
 * box of painted pixels back through the probe helpers. The same drawing names take a GDI+,
 * Direct3D 9 or Direct2D graphics object, so the tests are grouped by the canvas that supplies it.
 * Expected values follow from the coordinates in each call, such as a right edge that lies one pen
 * width inside the given width. Tests that draw several shapes on one canvas depend on the order
 * of drawing and reading, and the Direct2D tests call End before they read any pixel.
 */
#include "tests/platform/gfx/surface_probe.h"
#include "tests/uilib/render/render_fixtures.h"
#include "uilib/render/draw_d3d9.h"
#include "uilib/render/draw_primitives.h"
#include "uilib/render/gdi_fills.h"
#include "uilib/render/shape_path.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace render_testing;
using Gdiplus::Color;

const Color kRed(255, 255, 0, 0);
// The channels equal those of kRed and only the alpha differs, so a test that draws nothing with
// this colour shows the effect of alpha 0 alone.
const Color kClear(0, 255, 0, 0);

// The stop count sizes the gradient first, then the same index fills both arrays, so colour i
// belongs to position i. Stops stay in the order given and nothing here sorts or range-checks the
// positions.
StGradient MakeGradient(std::vector<std::pair<Color, float>> stops) {
  StGradient g(static_cast<int>(stops.size()));
  for (size_t i = 0; i < stops.size(); ++i) {
    g.GetColors()[i] = stops[i].first;
    g.GetPositions()[i] = stops[i].second;
  }
  return g;
}

// ---- GDI+ ----

TEST(PrimitivesGdiplus, FillRectColorCoversTheRectAndSkipsTransparent) {
  GdiplusCanvas c(20, 20);
  CxRect r(3, 4, 9, 12);
  FillRectColor(c.g, &r, &kClear);
  // This has to be read before the red fill, because both fills go to the same canvas.
  EXPECT_TRUE(probe::Ink(c.surface()).empty());
  FillRectColor(c.g, &r, &kRed);
  probe::Box ink = probe::Ink(c.surface());
  EXPECT_EQ(ink.left, 3);
  EXPECT_EQ(ink.top, 4);
  // Right and bottom of the ink box are exclusive: the last painted column is 8 and the last
  // painted row is 11.
  EXPECT_EQ(ink.right, 9);
  EXPECT_EQ(ink.bottom, 12);
}

TEST(PrimitivesGdiplus, GradientNeedsTwoStopsAndTwoStopsIgnorePositions) {
  GdiplusCanvas c(10, 100);
  CxRect r(0, 0, 10, 100);
  StGradient one = MakeGradient({{kRed, 0}});
  FillGradientRect(c.g, &r, &one);
  EXPECT_TRUE(probe::Ink(c.surface()).empty());
  // The positions 0.5 and 0.6 would leave row 50 of 100 still red if they were honoured. The
  // checks below expect the blend to run over the whole height instead, with red near 127 halfway
  // down.
  StGradient two = MakeGradient({{Color(255, 255, 0, 0), 0.5f}, {Color(255, 0, 0, 255), 0.6f}});
  FillGradientRect(c.g, &r, &two);
  // Pixels are 0xAARRGGBB, so a shift of 16 picks out red and the unshifted low byte is blue.
  EXPECT_GT((probe::Pixel(c.surface(), 5, 1) >> 16) & 0xFF, 240u);
  EXPECT_GT(probe::Pixel(c.surface(), 5, 98) & 0xFF, 240u);
  const uint32_t mid = probe::Pixel(c.surface(), 5, 50);
  EXPECT_NEAR(static_cast<int>((mid >> 16) & 0xFF), 127, 8);
}

TEST(PrimitivesGdiplus, TransparentCapsuleDrawsNothingEvenAsOutline) {
  GdiplusCanvas c(60, 30);
  DrawCapsule(c.g, 2, 2, 50, 20, 0, kClear, 1, false, true);
  EXPECT_TRUE(probe::Ink(c.surface()).empty());
  // All four fractions are cut off, giving x 2, y 2, width 50 and height 20. Rounding would have
  // put the left edge at 3. The right edge is then 2 + 50 - 1 = 51.
  DrawCapsule(c.g, 2.9f, 2.9f, 50.9f, 20.9f, 0, kRed, 1, true, true);
  probe::Box ink = probe::Ink(c.surface(), 128);
  EXPECT_EQ(ink.left, 2);  // truncated
  EXPECT_EQ(ink.top, 2);
  EXPECT_EQ(ink.right, 51);                       // the pen comes off the right edge
  EXPECT_EQ(probe::Alpha(c.surface(), 3, 3), 0);  // rounded end
  EXPECT_EQ(probe::Pixel(c.surface(), 26, 12), 0xFFFF0000u);
}

TEST(PrimitivesGdiplus, RoundRectPiecesUseTheAutomaticCornerBox) {
  // 100 x 40 with corner 0: boxes of 8, arcs 8 x 8, top side from x + 4 to x + w - 4 at y + 1.
  GdiplusCanvas c(120, 60);
  CxRect rect(10, 10, 110, 50);
  std::vector<Gdiplus::RectF> arcs, lines;
  // The callback receives one path at a time with its kind, so the bounds can be sorted into
  // corner arcs and straight sides and checked without reading pixels.
  DrawRoundRectPieces(c.g, &rect, kShapeRoundRect, 0, 1,
                      [&](Gdiplus::GraphicsPath& path, EM_PATH kind) {
                        Gdiplus::RectF b;
                        path.GetBounds(&b);
                        (kind == EM_PATH_ARC ? arcs : lines).push_back(b);
                      });
  ASSERT_EQ(arcs.size(), 4u);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NEAR(arcs[0].Width, 4, 0.6);  // a quarter of an 8 x 8 circle
  EXPECT_NEAR(lines[0].X, 14, 0.01);
  // The usable width is 100 less the pen width of 1, and the side stops half a corner box before
  // its end: 10 + 99 - 4 = 105.
  EXPECT_NEAR(lines[0].GetRight(), 10 + 99 - 4, 0.01);
  EXPECT_NEAR(lines[0].Y, 11, 0.01);
  int calls = 0;
  // The same rectangle with the capsule shape must never reach the callback, since this function
  // yields pieces for the round rectangle and not for the capsule.
  DrawRoundRectPieces(c.g, &rect, kShapeCapsule, 0, 1,
                      [&](Gdiplus::GraphicsPath&, EM_PATH) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST(PrimitivesGdiplus, RoundRectFillStaysInsideAndRoundsCorners) {
  GdiplusCanvas c(60, 40);
  DrawRoundRect(c.g, 5, 5, 50, 30, 12, kRed, 1, true, true);
  probe::Box ink = probe::Ink(c.surface(), 128);
  EXPECT_EQ(ink.left, 5);
  EXPECT_EQ(ink.right, 54);  // the pen width comes off the right edge
  // The corner pixel lies inside the 12 pixel corner box but outside its arc, so it stays empty
  // although the rectangle starts at 5, 5.
  EXPECT_EQ(probe::Alpha(c.surface(), 5, 5), 0);
  EXPECT_EQ(probe::Pixel(c.surface(), 30, 20), 0xFFFF0000u);
}

TEST(PrimitivesGdiplus, RoundRectPiecesOutlineHasCrispSidesAndNoFill) {
  GdiplusCanvas c(60, 40);
  DrawRoundRect(c.g, 5, 5, 50, 30, 12, kRed, 1, false, false);
  EXPECT_EQ(probe::Alpha(c.surface(), 30, 20), 0);
  EXPECT_EQ(probe::Alpha(c.surface(), 5, 5), 0);
  int solid = 0;
  // The scan covers the rows around y = 5 in a column far from the corners. A one-pixel line
  // smeared over two rows would give no fully opaque pixel, and a thicker one would give more than
  // one, so the count must be exactly 1.
  for (int y = 3; y < 9; ++y)
    if (probe::Alpha(c.surface(), 30, y) == 255) ++solid;
  EXPECT_EQ(solid, 1);  // the top side is one crisp row
}

TEST(PrimitivesGdiplus, EllipseSweepZeroIsWholeAndOtherSweepsAnArc) {
  GdiplusCanvas whole(41, 41), arc(41, 41);
  CxRect r(0, 0, 41, 41);
  // A sweep of 0 stands for the full turn here, which is why the leftmost column must carry ink.
  DrawEllipse(whole.g, &r, kRed, 2, 0, 0, false);
  // GDI+ measures angles clockwise from 3 o'clock, so 0 to 90 runs along the lower right quarter
  // only.
  DrawEllipse(arc.g, &r, kRed, 2, 0, 90, false);
  EXPECT_GT(probe::Alpha(whole.surface(), 0, 20), 100);
  EXPECT_EQ(probe::Alpha(arc.surface(), 1, 20), 0);     // left side not in the quarter
  EXPECT_GT(probe::Alpha(arc.surface(), 38, 20), 100);  // 3 o'clock start
  EXPECT_EQ(probe::Alpha(arc.surface(), 20, 20), 0);    // open: nothing inside
}

TEST(PrimitivesGdiplus, PieOf360IsTheClosedEllipse) {
  GdiplusCanvas pie(41, 41), full(41, 41);
  CxRect r(0, 0, 41, 41);
  // With centre 20, 20 the pixel 10, 10 lies up and to the left, where only a whole turn can paint
  // it.
  DrawPie(pie.g, &r, kRed, 1, 0, 360, true);
  DrawPie(full.g, &r, kRed, 1, 0, 90, true);
  EXPECT_EQ(probe::Pixel(pie.surface(), 10, 10), 0xFFFF0000u);
  EXPECT_EQ(probe::Alpha(full.surface(), 10, 10), 0);  // a quarter pie
  // This point is 8 right of and 8 below the centre, about 11 pixels away, so it falls within both
  // the radius of 20 and the 0 to 90 degree quarter.
  EXPECT_EQ(probe::Pixel(full.surface(), 28, 28), 0xFFFF0000u);
}

TEST(PrimitivesGdiplus, RectBorderCornersAreFaintAndOutermostPixelUndrawn) {
  // Crisp one-pixel lines on pixel edges fill the pixel above and left of the edge, as the
  // half-pixel offset puts them: the outline runs on rows and columns 4 and 24.
  GdiplusCanvas c(30, 30);
  // The arguments after the colour are the corner size 2, the pen width 1 and the smoothing flag.
  DrawRectBorder(c.g, RECT{5, 5, 25, 25}, kRed, 2, 1, false);
  EXPECT_EQ(probe::Alpha(c.surface(), 10, 4), 255);
  EXPECT_EQ(probe::Alpha(c.surface(), 4, 10), 255);
  EXPECT_EQ(probe::Alpha(c.surface(), 4, 4), 0);
  EXPECT_EQ(probe::Alpha(c.surface(), 24, 24), 0);
  // The corner is stepped inwards by one pixel: 4, 4 stays empty and its diagonal neighbour gets
  // 153, which is 0.6 of 255. The opposite corner mirrors this at 24 and 23.
  EXPECT_EQ(probe::Alpha(c.surface(), 5, 5), 153);
  EXPECT_EQ(probe::Alpha(c.surface(), 23, 23), 153);
  EXPECT_EQ(probe::Alpha(c.surface(), 15, 15), 0);
  // A fresh canvas is needed because the first one already holds ink. This call also uses corner
  // size 0, so it covers the square border with a transparent colour.
  GdiplusCanvas none(30, 30);
  DrawRectBorder(none.g, RECT{5, 5, 25, 25}, kClear, 0, 1, false);
  EXPECT_TRUE(probe::Ink(none.surface()).empty());
}

// A square-cornered border draws the pixels its four sides drawn one by one draw (top, bottom,
// left from a pixel above, right), over a background and whatever the smoothing, pixel offset,
// colour, pen, translation and clip.
TEST(PrimitivesGdiplus, SquareBorderDrawsWhatItsSidesDrawOneByOne) {
  // One way of drawing the border: shift moves the drawing by the same amount on both axes, and
  // clip turns on a fixed clip rectangle.
  struct Case {
    RECT rect;
    Color colour;
    int pen;
    bool smooth;
    Gdiplus::PixelOffsetMode offset;
    float shift;
    bool clip;
  };
  // The half-transparent colour matters most here: a pixel covered by two sides is blended twice
  // and ends up darker or lighter than its neighbours, which an opaque colour would hide.
  const Color slate(255, 0x6D, 0x7B, 0x8F), glass(128, 20, 200, 90);
  const Case cases[] = {
      {{5, 5, 30, 24}, slate, 1, true, Gdiplus::PixelOffsetModeHighQuality, 0, false},
      {{5, 5, 30, 24}, slate, 1, false, Gdiplus::PixelOffsetModeHighQuality, 0, false},
      {{5, 5, 30, 24}, glass, 1, true, Gdiplus::PixelOffsetModeHighQuality, 0, false},
      {{5, 5, 30, 24}, glass, 1, true, Gdiplus::PixelOffsetModeDefault, 0, false},
      {{5, 5, 30, 24}, glass, 3, true, Gdiplus::PixelOffsetModeHighQuality, 0, false},
      {{5, 5, 30, 24}, glass, 2, false, Gdiplus::PixelOffsetModeDefault, 0, false},
      {{5, 5, 30, 24}, glass, 1, true, Gdiplus::PixelOffsetModeHighQuality, 2.5f, true},
      {{0, 0, 39, 29}, glass, 1, true, Gdiplus::PixelOffsetModeHighQuality, 0, false},
      // Sides close enough to share pixels.
      {{5, 5, 9, 24}, glass, 1, true, Gdiplus::PixelOffsetModeHighQuality, 0, false},
      {{5, 5, 30, 7}, glass, 2, true, Gdiplus::PixelOffsetModeHighQuality, 0, false},
      {{5, 5, 6, 6}, glass, 1, true, Gdiplus::PixelOffsetModeHighQuality, 0, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& k = cases[i];
    GdiplusCanvas border(40, 30), sides(40, 30);
    // Both canvases get the same opaque ground and the same graphics state, so that any differing
    // pixel can come only from how the border itself is drawn.
    for (GdiplusCanvas* c : {&border, &sides}) {
      const Color ground(255, 232, 236, 242);
      const CxRect all(0, 0, 40, 30);
      FillRectColor(c->g, &all, &ground);
      c->g.SetPixelOffsetMode(k.offset);
      c->g.TranslateTransform(k.shift, k.shift);
      // GDI+ takes the clip in world coordinates, so it has to follow the translation. With a
      // shift of 2.5 the rectangle 8, 3, 20 x 15 covers 10.5 to 30.5 across and 5.5 to 20.5 down
      // on the canvas.
      if (k.clip) c->g.SetClip(Gdiplus::Rect(8, 3, 20, 15));
    }
    DrawRectBorder(border.g, k.rect, k.colour, 0, k.pen, k.smooth);
    {
      // The reference lines need the smoothing mode that matches the flag passed to
      // DrawRectBorder, and the inner block limits the guard to these lines.
      CxSmoothingGuard guard(
          sides.g, k.smooth ? Gdiplus::SmoothingModeHighQuality : Gdiplus::SmoothingModeDefault);
      Gdiplus::Pen pen(k.colour, static_cast<Gdiplus::REAL>(k.pen));
      const RECT& r = k.rect;
      const auto side = [&](LONG x1, LONG y1, LONG x2, LONG y2) {
        sides.g.DrawLine(&pen, Gdiplus::PointF(x1, y1), Gdiplus::PointF(x2, y2));
      };
      side(r.left, r.top, r.right, r.top);
      side(r.left, r.bottom, r.right, r.bottom);
      // For the rectangle 5, 5, 30, 24 this side runs from 5, 4 to 5, 24. Starting at the top edge
      // instead would change how the upper left corner is covered.
      side(r.left, r.top - 1, r.left, r.bottom);
      side(r.right, r.top, r.right, r.bottom);
    }
    // Differences are counted over all 1200 pixels so that a mismatch reports one failure per case
    // instead of one per pixel.
    int differing = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        if (probe::Raw(border.surface(), x, y) != probe::Raw(sides.surface(), x, y)) ++differing;
    EXPECT_EQ(differing, 0) << "case " << i;
  }
}

TEST(PrimitivesGdiplus, LineHasItsWidth) {
  GdiplusCanvas c(30, 30);
  DrawLine(c.g, kRed, 2, 10, 28, 10, 4);
  probe::Box ink = probe::Ink(c.surface(), 128);
  // The width of 4 must show up as exactly four rows, and the ends at 2 and 28 must not be
  // lengthened by line caps.
  EXPECT_EQ(ink.bottom - ink.top, 4);
  EXPECT_EQ(ink.left, 2);
  EXPECT_EQ(ink.right, 28);
}

TEST(PrimitivesGdi, FillRectAlphaBlendsOrFillsDirectly) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 30, 30);
  SelectObject(dc, bitmap);
  FillRectAlpha(dc, RECT{10, 10, 20, 20}, RECT{10, 10, 20, 20}, RGB(255, 255, 255), 254);
  probe::Box ink = probe::Ink(GetBitmapSurface(bitmap));
  EXPECT_EQ(ink.left, 10);
  EXPECT_EQ(ink.right, 20);
  EXPECT_EQ(ink.bottom, 20);
  // The pixel keeps the alpha of 254 that was passed in rather than becoming opaque, and 19, 19 is
  // the last pixel inside the exclusive right and bottom edges.
  EXPECT_EQ(probe::Alpha(GetBitmapSurface(bitmap), 19, 19), 254);
  FillRectAlphaColor(dc, RECT{0, 0, 5, 5}, Color(255, 0, 0, 255));
  EXPECT_EQ(probe::Pixel(GetBitmapSurface(bitmap), 4, 4), 0xFF0000FFu);
  // The DC goes first because the bitmap is still selected into it, and GDI does not delete a
  // bitmap while a DC holds it.
  DeleteDC(dc);
  DeleteObject(bitmap);
}

TEST(MeasureStringPath, GrowsWithTheText) {
  Gdiplus::FontFamily family(L"NSimSun");
  Gdiplus::Font font(&family, 16, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  Gdiplus::SizeF one = MeasureStringPath(font, nullptr, L"投");
  Gdiplus::SizeF two = MeasureStringPath(font, nullptr, L"投屏投屏");
  // A full-width character in a 16 pixel font should be wider than half its em size.
  EXPECT_GT(one.Width, 8);
  // Four characters should measure about four times one. The factor 3 leaves room for the blank
  // space around the outermost glyphs.
  EXPECT_GT(two.Width, one.Width * 3);
  EXPECT_NEAR(two.Height, one.Height, 3);
}

// ---- Direct3D 9 ----

TEST(PrimitivesD3D9, FillRectAndGradientDrawOnTheFrame) {
  D3D9Canvas c(40, 40);
  // The assertion ends the test before c.g is dereferenced when no device could be created.
  ASSERT_TRUE(c.created);
  CxRect r(5, 5, 15, 15);
  FillRectColor(*c.g, &r, &kRed);
  EXPECT_EQ(probe::Pixel(c.surface(), 10, 10), 0xFFFF0000u);
  // Read this before the gradient is drawn, since the gradient rectangle covers 20, 20 as well.
  EXPECT_EQ(probe::Alpha(c.surface(), 20, 20), 0);
  CxRect g(20, 0, 30, 40);
  // With three stops the middle position counts: 0.5 of the 40 pixel height puts pure green at row
  // 20.
  StGradient three = MakeGradient(
      {{Color(255, 255, 0, 0), 0}, {Color(255, 0, 255, 0), 0.5f}, {Color(255, 0, 0, 255), 1}});
  FillGradientRect(*c.g, &g, &three);
  EXPECT_GT((probe::Pixel(c.surface(), 25, 20) >> 8) & 0xFF, 200u);  // green at the middle stop
  EXPECT_GT(probe::Pixel(c.surface(), 25, 39) & 0xFF, 200u);
}

TEST(PrimitivesD3D9, FilledCircleIsAFanAndOutlineFollowsTheSegments) {
  D3D9Canvas c(60, 60);
  ASSERT_TRUE(c.created);
  // The arguments are centre, radius, number of segments, colour, fill flag, start angle and
  // sweep. Radius 10 around x = 20 gives the ink box from 10 to 30 checked below.
  DrawArcD3D9(*c.g, 20, 20, 10, 50, kRed, true, 0, 360);
  EXPECT_EQ(probe::Pixel(c.surface(), 20, 20), 0xFFFF0000u);
  // The box is taken before the second circle is drawn, which would push its right edge to about
  // 53.
  probe::Box ink = probe::Ink(c.surface(), 128);
  EXPECT_NEAR(ink.left, 10, 1);
  EXPECT_NEAR(ink.right, 30, 1);
  // More than 64 segments and more than a turn: the point store grows instead of overrunning.
  DrawArcD3D9(*c.g, 45, 45, 8, 500, Color(255, 0, 0, 255), false, 0, 720);
  // The point at 45 + 8 is where the circle crosses 3 o'clock, and the lower limit of 100 allows
  // for partly covered pixels.
  EXPECT_GT(probe::Pixel(c.surface(), 53, 45) & 0xFF, 100u);
  EXPECT_EQ(probe::Alpha(c.surface(), 45, 45), 0);
  DrawArcD3D9(*c.g, 45, 45, 8, 0, kRed, false, 0, 360);  // no segments: nothing, no division
}

TEST(PrimitivesD3D9, CapsuleRoundRectBorderAndLine) {
  D3D9Canvas c(80, 60);
  ASSERT_TRUE(c.created);
  // The corner size equals the height of 20, so the ends are half circles and the box corner at 5,
  // 5 stays empty.
  DrawCapsule(*c.g, 5, 5, 50, 20, 20, kRed, 1, true, true);
  EXPECT_EQ(probe::Pixel(c.surface(), 30, 15), 0xFFFF0000u);
  EXPECT_EQ(probe::Alpha(c.surface(), 5, 5), 0);
  DrawRoundRect(*c.g, 5, 30, 50, 25, 10, kRed, 1, true, true);
  EXPECT_EQ(probe::Pixel(c.surface(), 30, 42), 0xFFFF0000u);
  DrawRectBorder(*c.g, RECT{60, 5, 78, 25}, Color(255, 0, 0, 255), 0, 2, false);
  EXPECT_GT(probe::Pixel(c.surface(), 69, 6) & 0xFF, 100u);
  EXPECT_EQ(probe::Alpha(c.surface(), 69, 15), 0);
  DrawLine(*c.g, Color(255, 0, 255, 0), 60, 40, 78, 40, 1);
  EXPECT_GT(probe::Alpha(c.surface(), 70, 40), 100);
  // Pies have no Direct3D 9 drawing.
  CxRect pie(60, 45, 78, 59);
  DrawPie(*c.g, &pie, kRed, 1, 0, 90, true);
  // The pie box has its centre at 69, 52, so this point would lie well inside the 0 to 90 degree
  // quarter if the call drew anything.
  EXPECT_EQ(probe::Alpha(c.surface(), 72, 55), 0);
}

// ---- Direct2D ----

TEST(PrimitivesD2D, FillsBordersAndCapsules) {
  D2DCanvas c(80, 40);
  CxRect r(2, 2, 12, 12);
  FillRectColor(*c.g, &r, &kRed);
  DrawRectBorder(*c.g, RECT{20, 2, 40, 20}, Color(255, 0, 0, 255), 3, 1, true);
  DrawCapsule(*c.g, 45, 5, 30, 14, 14, Color(255, 0, 255, 0), 1, true, true);
  // This capsule repeats the green one 20 pixels lower with alpha 0. Its centre at 45 + 15, 25 + 7
  // is the pixel 60, 32 that must stay empty.
  DrawCapsule(*c.g, 45, 25, 30, 14, 14, kClear, 1, true, true);
  c.End();
  EXPECT_EQ(probe::Pixel(c.surface(), 7, 7), 0xFFFF0000u);
  EXPECT_EQ(probe::Alpha(c.surface(), 30, 10), 0);  // an outline only
  EXPECT_GT(probe::Alpha(c.surface(), 30, 2), 100);
  EXPECT_EQ(probe::Pixel(c.surface(), 60, 12), 0xFF00FF00u);
  EXPECT_EQ(probe::Pixel(c.surface(), 47, 12), 0xFF00FF00u);  // the round end
  EXPECT_EQ(probe::Alpha(c.surface(), 45, 5), 0);
  EXPECT_EQ(probe::Alpha(c.surface(), 60, 32), 0);
}

TEST(PrimitivesD2D, VerticalLinesAreCrispAndDiagonalsSmooth) {
  D2DCanvas c(40, 40);
  DrawLine(*c.g, kRed, 10, 0, 10, 40, 1);
  DrawLine(*c.g, kRed, 20, 0, 39, 39, 1);
  c.End();
  int soft_vertical = 0;
  // The five columns around x = 10 are searched for partial alpha. A line placed between two
  // columns would leave two half-covered ones.
  for (int x = 8; x < 13; ++x) {
    uint8_t a = probe::Alpha(c.surface(), x, 5);
    if (a > 0 && a < 255) ++soft_vertical;
  }
  EXPECT_EQ(soft_vertical, 0);
  int soft_diagonal = 0;
  // At row 10 the diagonal passes near x = 25, and starting the scan at 20 keeps the vertical line
  // out of it.
  for (int x = 20; x < 40; ++x) {
    uint8_t a = probe::Alpha(c.surface(), x, 10);
    if (a > 0 && a < 255) ++soft_diagonal;
  }
  EXPECT_GT(soft_diagonal, 0);
}

TEST(PrimitivesD2D, EllipsesAndGradientsGoThroughGdiplus) {
  D2DCanvas c(40, 40);
  CxRect r(0, 0, 40, 40);
  DrawEllipse(*c.g, &r, kRed, 1, 0, 0, true);
  c.End();
  EXPECT_EQ(probe::Pixel(c.surface(), 20, 20), 0xFFFF0000u);
  // The corner of the box lies outside the ellipse, so ink here would mean that the whole
  // rectangle had been filled.
  EXPECT_EQ(probe::Alpha(c.surface(), 0, 0), 0);
}

TEST(PrimitivesD2D, RoundRectFillsInsideItsRoundedCornersAndOutlinesAlone) {
  // One after the other: both canvases borrow the one shared target.
  D2DCanvas filled(60, 40);
  DrawRoundRect(*filled.g, 5, 5, 50, 30, 8, kRed, 1, true, true);
  filled.End();
  D2DCanvas outline(60, 40);
  DrawRoundRect(*outline.g, 5, 5, 50, 30, 8, kRed, 1, false, true);
  outline.End();
  // The first canvas is read only after the second has finished, so these checks also need its
  // pixels to outlast the next use of the shared target.
  EXPECT_EQ(probe::Pixel(filled.surface(), 30, 20), 0xFFFF0000u);
  EXPECT_EQ(probe::Pixel(filled.surface(), 6, 20), 0xFFFF0000u);
  EXPECT_EQ(probe::Alpha(filled.surface(), 5, 5), 0);  // the corner is rounded off
  // The shape ends at 5 + 50 = 55, so column 56 must be untouched.
  EXPECT_EQ(probe::Alpha(filled.surface(), 56, 20), 0);
  EXPECT_EQ(probe::Alpha(outline.surface(), 30, 20), 0);  // an outline only
  EXPECT_GT(probe::Alpha(outline.surface(), 30, 5), 100);
  EXPECT_GT(probe::Alpha(outline.surface(), 5, 20), 100);
  EXPECT_EQ(probe::Alpha(outline.surface(), 5, 5), 0);
}

// Pies and gradients draw through GDI+ on the same pixels, in order with the Direct2D shapes.
TEST(PrimitivesD2D, PiesAndGradientsDrawInOrderWithTheDirect2DShapes) {
  D2DCanvas c(100, 60);
  CxRect under(0, 0, 50, 50);
  const Color blue(255, 0, 0, 255), green(255, 0, 255, 0);
  FillRectColor(*c.g, &under, &blue);
  CxRect pieBox(0, 0, 41, 41);
  DrawPie(*c.g, &pieBox, kRed, 1, 0, 90, true);
  CxRect over(25, 25, 30, 30);
  // This square overlaps the pie and is drawn after it. If the GDI+ drawing were held back until
  // End, the pie would cover it and the pixel at 27, 27 would be red.
  FillRectColor(*c.g, &over, &green);
  CxRect gradientBox(60, 0, 70, 60);
  StGradient two = MakeGradient({{kRed, 0}, {blue, 1}});
  FillGradientRect(*c.g, &gradientBox, &two);
  StGradient one = MakeGradient({{green, 0}});
  CxRect untouched(80, 0, 90, 60);
  FillGradientRect(*c.g, &untouched, &one);
  c.End();
  EXPECT_EQ(probe::Pixel(c.surface(), 10, 10), 0xFF0000FFu);  // outside the quarter pie
  // The pie's centre is near 20, so this point is about 18 pixels away and just inside the radius.
  // The one at 45, 45 is about 35 pixels away and shows the blue below.
  EXPECT_EQ(probe::Pixel(c.surface(), 33, 33), 0xFFFF0000u);  // the pie over the blue
  EXPECT_EQ(probe::Pixel(c.surface(), 27, 27), 0xFF00FF00u);  // the later fill over the pie
  EXPECT_EQ(probe::Pixel(c.surface(), 45, 45), 0xFF0000FFu);  // beyond the pie's radius
  EXPECT_GT((probe::Pixel(c.surface(), 65, 1) >> 16) & 0xFF, 240u);
  EXPECT_GT(probe::Pixel(c.surface(), 65, 58) & 0xFF, 240u);
  EXPECT_NEAR(static_cast<int>((probe::Pixel(c.surface(), 65, 30) >> 16) & 0xFF), 127, 10);
  EXPECT_TRUE(probe::Ink(c.surface()).right <= 70);  // one stop draws nothing
}

}  // namespace
