/*
 * Exercises GDI+ drawing, bitmap access, paths and fonts, mostly by drawing on a small Bitmap
 * through a Graphics and reading the bitmap's surface. Clip tests set a clip, fill more than it
 * allows and compare the ink box with the clip worked out by hand. Bitmap tests go through
 * SetPixel, GetPixel and LockBits, where pixels may be straight or premultiplied. Path and font
 * tests check bounds, sizes and status codes without drawing.
 */
#include "platform/gfx/gdi.h"
#include "platform/gfx/gdiplus.h"
#include "tests/platform/gfx/surface_probe.h"

#include <gtest/gtest.h>

namespace {

using namespace Gdiplus;

TEST(GdiplusGraphics, EmptyGraphicsDrawsNothingAndSaysWrongState) {
  Graphics g;
  SolidBrush brush(Color(255, 255, 0, 0));
  EXPECT_TRUE(g.IsEmpty());
  EXPECT_EQ(g.FillRectangle(&brush, RectF(0, 0, 4, 4)), WrongState);
  EXPECT_EQ(g.GetHDC(), nullptr);
  // The cast picks the Image constructor, because a bare nullptr could match other pointer
  // overloads.
  Graphics on_null(static_cast<Image*>(nullptr));
  EXPECT_TRUE(on_null.IsEmpty());
}

TEST(GdiplusGraphics, SmoothingOffFillsWholePixelsOnly) {
  Bitmap bitmap(20, 20);
  Graphics g(&bitmap);
  g.SetSmoothingMode(SmoothingModeDefault);
  g.SetPixelOffsetMode(PixelOffsetModeHighQuality);
  SolidBrush brush(Color(255, 0, 0, 255));
  GraphicsPath path;
  // The curved edge cuts through many pixels, so smoothing would leave partial alpha somewhere in
  // the scan below.
  path.AddEllipse(2, 2, 15, 15);
  g.FillPath(&brush, &path);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      uint8_t a = probe::Alpha(bitmap.surface(), x, y);
      // ASSERT stops at the first bad pixel and avoids up to 400 repeated failures.
      ASSERT_TRUE(a == 0 || a == 255) << x << "," << y;
    }
  EXPECT_EQ(probe::Pixel(bitmap.surface(), 9, 9), 0xFF0000FFu);
}

TEST(GdiplusGraphics, ClipIsReplacedIntersectedAndRestored) {
  Bitmap bitmap(20, 20);
  Graphics g(&bitmap);
  SolidBrush brush(Color(255, 255, 255, 255));
  g.SetClip(Rect(2, 2, 10, 10));
  // Rect takes x, y, width and height, so this spans 6 to 26 by 0 to 20. Intersected with 2 to 12
  // each way it leaves 6 to 12 by 2 to 12, the box checked below both as a region and as ink.
  g.SetClip(Rect(6, 0, 20, 20), CombineModeIntersect);
  Region saved;
  g.GetClip(&saved);
  Rect bounds;
  saved.GetBounds(&bounds);
  EXPECT_EQ(bounds.X, 6);
  EXPECT_EQ(bounds.GetRight(), 12);
  g.FillRectangle(&brush, RectF(0, 0, 20, 20));
  probe::Box ink = probe::Ink(bitmap.surface());
  EXPECT_EQ(ink.left, 6);
  EXPECT_EQ(ink.top, 2);
  EXPECT_EQ(ink.right, 12);
  EXPECT_EQ(ink.bottom, 12);
  g.ResetClip();
  Region after;
  g.GetClip(&after);
  // Resetting leaves an unbounded clip, not one the size of the bitmap.
  EXPECT_TRUE(after.IsInfinite());
}

// A clip holding the whole bitmap clips nothing, is still the clip read back and narrowed, and
// a world translation moves it off the bitmap's edge.
TEST(GdiplusGraphics, ClipHoldingTheWholeBitmapKeepsClipping) {
  Bitmap bitmap(20, 20);
  Graphics g(&bitmap);
  SolidBrush white(Color(255, 255, 255, 255));
  g.SetClip(Rect(-5, 0, 40, 20));
  g.FillRectangle(&white, RectF(0, 0, 20, 20));
  EXPECT_EQ(probe::Ink(bitmap.surface()).right, 20);
  EXPECT_EQ(probe::Ink(bitmap.surface()).bottom, 20);
  Rect bounds;
  g.GetClipBounds(&bounds);
  // The clip is read back as it was set, from -5 to 35, and is not trimmed to the bitmap's 0 to
  // 20.
  EXPECT_EQ(bounds.X, -5);
  EXPECT_EQ(bounds.GetRight(), 35);

  // Wipes the first fill, so the next ink box shows only what the narrowed clip lets through.
  g.Clear(Color(0, 0, 0, 0));
  g.IntersectClip(Rect(4, 5, 6, 7));
  g.FillRectangle(&white, RectF(0, 0, 20, 20));
  probe::Box ink = probe::Ink(bitmap.surface());
  EXPECT_EQ(ink.left, 4);
  EXPECT_EQ(ink.top, 5);
  EXPECT_EQ(ink.right, 10);
  EXPECT_EQ(ink.bottom, 12);

  Bitmap moved(20, 20);
  Graphics h(&moved);
  h.TranslateTransform(3, 2);
  // The clip is placed by the transform in force when it is set: 0 to 20 becomes 3 to 23 across
  // and 2 to 22 down. Resetting the transform afterwards does not move it back, so the fill below
  // starts at (3, 2) and runs to the bitmap's edge.
  h.SetClip(Rect(0, 0, 20, 20));
  h.ResetTransform();
  h.FillRectangle(&white, RectF(0, 0, 20, 20));
  ink = probe::Ink(moved.surface());
  EXPECT_EQ(ink.left, 3);
  EXPECT_EQ(ink.top, 2);
  EXPECT_EQ(ink.right, 20);
}

TEST(GdiplusGraphics, PathClipUsesCoveredPixels) {
  Bitmap bitmap(30, 30);
  Graphics g(&bitmap);
  GraphicsPath circle;
  circle.AddEllipse(0, 0, 30, 30);
  g.SetClip(&circle);
  SolidBrush brush(Color(255, 0, 255, 0));
  g.FillRectangle(&brush, RectF(0, 0, 30, 30));
  EXPECT_EQ(probe::Alpha(bitmap.surface(), 0, 0), 0);
  EXPECT_EQ(probe::Alpha(bitmap.surface(), 29, 29), 0);
  EXPECT_EQ(probe::Pixel(bitmap.surface(), 15, 15), 0xFF00FF00u);
  // The circle's edge dips about 0.03 into this pixel, so an antialiased clip would leave it
  // slightly short of opaque. Full alpha shows that the clip takes whole pixels.
  EXPECT_EQ(probe::Pixel(bitmap.surface(), 15, 0), 0xFF00FF00u);
}

TEST(GdiplusGraphics, VerticalGradientRunsFromTopToBottomColour) {
  Bitmap bitmap(10, 100);
  Graphics g(&bitmap);
  LinearGradientBrush brush(RectF(0, 0, 10, 100), Color(255, 255, 0, 0), Color(255, 0, 0, 255),
                            LinearGradientModeVertical);
  g.FillRectangle(&brush, RectF(0, 0, 10, 100));
  uint32_t top = probe::Pixel(bitmap.surface(), 5, 0),
           bottom = probe::Pixel(bitmap.surface(), 5, 99);
  // Pixels are 0xAARRGGBB: red is in bits 16 to 23 and blue in the low byte.
  EXPECT_GT((top >> 16) & 0xFF, 240u);
  EXPECT_GT(bottom & 0xFF, 240u);
  uint32_t mid = probe::Pixel(bitmap.surface(), 5, 50);
  // The centre of row 50 is 50.5 / 100 of the way down, which leaves red at about 126.
  EXPECT_NEAR(static_cast<int>((mid >> 16) & 0xFF), 127, 6);
}

TEST(GdiplusGraphics, DrawImageStretchesSourcePart) {
  Bitmap source(4, 2);
  source.SetPixel(0, 0, Color(255, 255, 0, 0));
  source.SetPixel(1, 0, Color(255, 255, 0, 0));
  source.SetPixel(2, 0, Color(255, 0, 0, 255));
  Bitmap target(20, 20);
  Graphics g(&target);
  // Nearest neighbour takes each target pixel from one source pixel, so the expected colour is
  // exact.
  g.SetInterpolationMode(InterpolationModeNearestNeighbor);
  // Takes only the two red pixels, 2 x 1, and stretches them to 10 x 10. The blue pixel right
  // beside them would show at the right edge if sampling strayed outside the part.
  g.DrawImage(&source, RectF(0, 0, 10, 10), 0, 0, 2, 1);
  probe::Box ink = probe::Ink(target.surface());
  EXPECT_EQ(ink.right, 10);
  EXPECT_EQ(ink.bottom, 10);
  EXPECT_EQ(probe::Pixel(target.surface(), 9, 9), 0xFFFF0000u);  // no blue from outside the part
}

TEST(GdiplusGraphics, HdcDrawsOnTheSamePixels) {
  Bitmap bitmap(8, 8);
  Graphics g(&bitmap);
  HDC dc = g.GetHDC();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(g.GetHDC(), nullptr);  // one DC at a time
  SetBkColor(dc, RGB(1, 2, 3));
  RECT r{0, 0, 2, 2};
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  // Hands the DC back before the surface is read; until then a second GetHDC returns null.
  g.ReleaseHDC(dc);
  // A COLORREF keeps red in its low byte and the surface keeps blue there, so the channels must be
  // swapped on the way: RGB(1, 2, 3) reads as 0x010203.
  EXPECT_EQ(probe::Pixel(bitmap.surface(), 1, 1), 0xFF010203u);
}

TEST(GdiplusBitmap, LockBitsGivesStraightOrPremultipliedPixels) {
  Bitmap bitmap(2, 1);
  bitmap.SetPixel(0, 0, Color(128, 255, 0, 0));
  BitmapData data;
  ASSERT_EQ(
      bitmap.LockBits(nullptr, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, &data),
      Ok);
  auto* px = static_cast<uint32_t*>(data.Scan0);
  EXPECT_EQ(px[0], 0x80FF0000u);
  // Written through the lock; GetPixel reads it after UnlockBits.
  px[1] = 0x400000FFu;
  // Only one lock at a time. The refused call gets the same `data`, which must stay intact because
  // UnlockBits still needs it.
  EXPECT_EQ(bitmap.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data), WrongState);
  ASSERT_EQ(bitmap.UnlockBits(&data), Ok);
  Color c;
  bitmap.GetPixel(1, 0, &c);
  // At alpha 0x40 one step of premultiplied colour is worth about 4 straight steps (255 / 64),
  // which the tolerance allows for.
  EXPECT_TRUE(probe::Near(c.GetValue(), 0x400000FFu, 4));
  ASSERT_EQ(bitmap.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppPARGB, &data), Ok);
  // Premultiplied red is 255 x 128 / 255 = 0x80.
  EXPECT_EQ(static_cast<uint32_t*>(data.Scan0)[0], 0x80800000u);
  bitmap.UnlockBits(&data);
  // Columns 1 to 6 of a bitmap 2 wide: a rectangle that runs over the edge is refused, not
  // trimmed.
  Rect outside(1, 0, 5, 1);
  EXPECT_EQ(bitmap.LockBits(&outside, ImageLockModeRead, PixelFormat32bppARGB, &data),
            InvalidParameter);
}

TEST(GdiplusBitmap, RotateFlipMovesTheMarkedCorner) {
  // A 3 x 2 image with its top-left pixel marked; where the mark lands after each type.
  const struct {
    // The rotation comes first and the flip acts on the turned image. Rotate90 moves the mark to
    // (1, 0) in a 2 x 3 image, and FlipX then mirrors it across the new width to (0, 0).
    RotateFlipType type;
    unsigned w, h;
    int x, y;
  } cases[] = {
      {RotateNoneFlipNone, 3, 2, 0, 0}, {Rotate90FlipNone, 2, 3, 1, 0},
      {Rotate180FlipNone, 3, 2, 2, 1},  {Rotate270FlipNone, 2, 3, 0, 2},
      {RotateNoneFlipX, 3, 2, 2, 0},    {Rotate90FlipX, 2, 3, 0, 0},
      {Rotate180FlipX, 3, 2, 0, 1},     {Rotate270FlipX, 2, 3, 1, 2},
  };
  for (const auto& c : cases) {
    // RotateFlip changes the bitmap in place, so each case starts from a new one.
    Bitmap b(3, 2);
    b.SetPixel(0, 0, Color(255, 255, 0, 0));
    ASSERT_EQ(b.RotateFlip(c.type), Ok);
    EXPECT_EQ(b.GetWidth(), c.w) << c.type;
    EXPECT_EQ(b.GetHeight(), c.h) << c.type;
    Color px;
    b.GetPixel(c.x, c.y, &px);
    EXPECT_EQ(px.GetValue(), 0xFFFF0000u) << c.type;
  }
  Bitmap b(2, 2);
  // The types run from 0 to 7, so 8 is the first invalid value.
  EXPECT_EQ(b.RotateFlip(static_cast<RotateFlipType>(8)), InvalidParameter);
}

TEST(GdiplusPath, ArcsFollowTheGdiplusAngleConvention) {
  GraphicsPath path;
  // Angles grow clockwise because y points down. The arc runs from (100, 50) to (50, 100), so its
  // bounds are the lower right quarter of the circle's box.
  path.AddArc(0, 0, 100, 100, 0, 90);  // from 3 o'clock clockwise to 6 o'clock
  RectF bounds;
  path.GetBounds(&bounds);
  EXPECT_NEAR(bounds.X, 50, 0.5);
  EXPECT_NEAR(bounds.Y, 50, 0.5);
  EXPECT_NEAR(bounds.GetRight(), 100, 0.5);
  EXPECT_NEAR(bounds.GetBottom(), 100, 0.5);
  EXPECT_EQ(path.AddArc(0, 0, 0, 10, 0, 90), InvalidParameter);
}

TEST(GdiplusPath, StringOutlineHasSizeOfText) {
  GraphicsPath path;
  FontFamily family(L"sans-serif");
  // A length of -1 means the string ends at its null character.
  ASSERT_EQ(path.AddString(L"WW", -1, &family, FontStyleRegular, 20, PointF(0, 0), nullptr), Ok);
  RectF b;
  path.GetBounds(&b);
  // The limits are wide because the face behind "sans-serif" differs between machines.
  EXPECT_GT(b.Width, 20);
  EXPECT_LT(b.Width, 60);
  EXPECT_GT(b.Height, 8);
  EXPECT_LT(b.Height, 25);
}

TEST(GdiplusFont, FromLogfontTakesPixelHeightAndRejectsEmptyFace) {
  LOGFONTW lf;
  // A negative height gives the character height itself, not the line cell, so -16 becomes a font
  // size of 16.
  lf.lfHeight = -16;
  lf.lfWeight = 700;
  wcscpy(lf.lfFaceName, L"微软雅黑");
  Font font(nullptr, &lf);
  EXPECT_EQ(font.GetLastStatus(), Ok);
  EXPECT_FLOAT_EQ(font.GetSize(), 16);
  EXPECT_EQ(font.GetStyle() & FontStyleBold, FontStyleBold);
  LOGFONTW empty;
  Font bad(nullptr, &empty);
  EXPECT_NE(bad.GetLastStatus(), Ok);
}

}  // namespace
