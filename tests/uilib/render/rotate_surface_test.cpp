/*
 * Checks the helper that lets code draw upright on a swapped surface and puts the result, turned,
 * on the parent context. Pixels are read after the surface's block has ended, when its content
 * must be on the parent.
 */
#include "uilib/render/rotate_surface.h"

#include "tests/platform/gfx/surface_probe.h"

#include <gtest/gtest.h>

namespace {

TEST(RotateSurfaceTest, QuarterTurnPaintsSwappedSurfaceAtRectCorner) {
  Gdiplus::Bitmap target(200, 100);
  CxGraphics parent = CxGraphics::CxGraphicsOnBitmap(&target, RECT{0, 0, 200, 100});
  {
    // The 100 x 20 rectangle becomes a 20 x 100 surface, yet the ink must fill the original area.
    CxRotateSurface surface(parent, CxRect(30, 40, 130, 60), 1);
    EXPECT_NE(&surface.GetGraphics(), &parent);
    EXPECT_EQ(surface.GetRect().Width(), 20);
    EXPECT_EQ(surface.GetRect().Height(), 100);
    Gdiplus::SolidBrush red(Gdiplus::Color(255, 255, 0, 0));
    surface.GetGraphics().FillRectangle(&red, Gdiplus::RectF(0, 0, 20, 100));
  }
  const probe::Box ink = probe::Ink(target.surface(), 200);
  EXPECT_EQ(ink.left, 30);
  EXPECT_EQ(ink.top, 40);
  EXPECT_EQ(ink.right, 130);
  EXPECT_EQ(ink.bottom, 60);
}

TEST(RotateSurfaceTest, TypeZeroAndInvalidTypesPaintIntoTheParent) {
  Gdiplus::Bitmap target(50, 50);
  CxGraphics parent = CxGraphics::CxGraphicsOnBitmap(&target, RECT{0, 0, 50, 50});
  // Without a turn there is no second surface: the caller gets the parent and its own rectangle
  // back.
  for (int type : {0, 8, -1}) {
    CxRotateSurface surface(parent, CxRect(5, 5, 25, 15), type);
    EXPECT_EQ(&surface.GetGraphics(), &parent);
    EXPECT_EQ(surface.GetRect().left, 5);
    EXPECT_EQ(surface.GetRect().right, 25);
  }
  EXPECT_TRUE(probe::Ink(target.surface()).empty());
}

}  // namespace
