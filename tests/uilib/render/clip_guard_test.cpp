/*
 * Checks clipping on GDI+, Direct3D 9 and Direct2D by painting a whole canvas red through a clip
 * and looking at which pixels took the colour. A guard is built on the graphics context, the clip
 * functions narrow the drawing through it, and its destructor puts back the state it found, so the
 * extent of the inner blocks matters. The back ends do not agree: plain rects intersect on GDI+
 * and gain a pixel at left and top, while on the other two a second rect replaces the first.
 */
#include "tests/platform/gfx/surface_probe.h"
#include "tests/uilib/render/render_fixtures.h"
#include "uilib/render/clip_guard.h"
#include "uilib/render/draw_primitives.h"
#include "uilib/render/shape_path.h"

#include <gtest/gtest.h>

namespace {

using namespace render_testing;

const Gdiplus::Color kRed(255, 255, 0, 0);

// Paints over the full canvas, so whatever stays blank was held back by the clip.
void FillAll(CxGraphics& g, int w, int h) {
  CxRect all(0, 0, w, h);
  FillRectColor(g, &all, &kRed);
}

TEST(ClipGuardGdiplus, TwoRectsIntersectEachWidenedAtLeftAndTop) {
  GdiplusCanvas c(50, 50);
  {
    CxClipGuard guard(c.g);
    SetClipRect(10, 10, 30, 30, guard);
    SetClipRect(20, 5, 40, 25, guard);
    FillAll(c.g, 50, 50);
  }
  probe::Box ink = probe::Ink(c.surface());
  // The two rects share (20, 10, 30, 25). Left and top come out one lower, at 19 and 9, while
  // right and bottom stay as given.
  EXPECT_EQ(ink.left, 19);
  EXPECT_EQ(ink.top, 9);
  EXPECT_EQ(ink.right, 30);
  EXPECT_EQ(ink.bottom, 25);
  // The guard gave back the unclipped state.
  FillAll(c.g, 50, 50);
  EXPECT_EQ(probe::Ink(c.surface()).right, 50);
}

TEST(ClipGuardGdiplus, GuardsNestAndRestoreWhatTheySaved) {
  GdiplusCanvas c(50, 50);
  CxClipGuard outer(c.g);
  SetClipRect(11, 11, 40, 40, outer);
  {
    // When this guard ends, the outer clip must come back, not the unclipped state.
    CxClipGuard inner(c.g);
    SetClipRect(1, 1, 20, 20, inner);
  }
  { CxClipGuard untouched(c.g); }
  // Drawn under the outer guard alone: its left edge 11 is widened to 10, and its right edge stays
  // 40.
  FillAll(c.g, 50, 50);
  probe::Box ink = probe::Ink(c.surface());
  EXPECT_EQ(ink.left, 10);
  EXPECT_EQ(ink.right, 40);
}

TEST(ClipGuardGdiplus, ShapeWithNoCornersIsTheShapeRect) {
  GdiplusCanvas c(50, 50);
  {
    CxClipGuard guard(c.g);
    // The two zeros are the corner sizes. Without corners the shape is clipped like a plain rect,
    // including the extra pixel that moves the left edge from 10 to 9.
    ClipToShape(RECT{0, 0, 50, 50}, RECT{10, 10, 30, 30}, 0, 0, guard, false);
    FillAll(c.g, 50, 50);
  }
  probe::Box ink = probe::Ink(c.surface());
  EXPECT_EQ(ink.left, 9);
  EXPECT_EQ(ink.right, 30);
}

TEST(ClipGuardGdiplus, SmallCornersNotchTheRectangle) {
  GdiplusCanvas c(50, 50);
  {
    CxClipGuard guard(c.g);
    // One corner size of 2 is enough for the notched form, even though the other is 10. Pixel (10,
    // 10) drops out while its neighbours (11, 10) and (10, 11) stay.
    ClipToShape(RECT{0, 0, 50, 50}, RECT{10, 10, 30, 30}, 2, 10, guard, false);
    FillAll(c.g, 50, 50);
  }
  EXPECT_EQ(probe::Alpha(c.surface(), 10, 10), 0);  // notched corner
  EXPECT_EQ(probe::Alpha(c.surface(), 11, 10), 255);
  EXPECT_EQ(probe::Alpha(c.surface(), 10, 11), 255);
  EXPECT_EQ(probe::Alpha(c.surface(), 29, 29), 0);
  EXPECT_EQ(probe::Alpha(c.surface(), 28, 29), 255);
  EXPECT_EQ(probe::Alpha(c.surface(), 12, 12), 255);  // not a rounded region
}

TEST(ClipGuardGdiplus, EllipseIsCentredAndLimitedByTheClipRect) {
  GdiplusCanvas c(100, 50);
  {
    CxClipGuard guard(c.g);
    // The 20 by 10 ellipse is centred on the middle of the shape rect, (50, 25), so its box runs
    // from 40 to 60 and from 20 to 30.
    ClipToShape(RECT{0, 0, 50, 50}, RECT{0, 0, 100, 50}, 20, 10, guard, true);
    FillAll(c.g, 100, 50);
  }
  probe::Box ink = probe::Ink(c.surface());
  EXPECT_EQ(ink.left, 40);
  EXPECT_EQ(ink.right, 50);  // the clip rect cuts the ellipse box (40, 20, 60, 30)
  EXPECT_EQ(ink.top, 20);
  EXPECT_EQ(ink.bottom, 30);
}

TEST(ClipGuardGdiplus, RoundedCornersAndPathClips) {
  GdiplusCanvas c(60, 60);
  {
    CxClipGuard guard(c.g);
    ClipToShape(RECT{0, 0, 60, 60}, RECT{0, 0, 29, 29}, 10, 10, guard, false);
    FillAll(c.g, 60, 60);
    // The capsule lies wholly outside the rounded clip set before, yet (45, 40) gets inked, so a
    // path clip takes the place of the earlier clip instead of intersecting it.
    CxRect capsule(30, 30, 60, 50);
    ClipToPath(guard, &capsule, kShapeCapsule, 0, 0);
    FillAll(c.g, 60, 60);
  }
  EXPECT_EQ(probe::Alpha(c.surface(), 0, 0), 0);
  EXPECT_EQ(probe::Alpha(c.surface(), 15, 15), 255);
  EXPECT_EQ(probe::Alpha(c.surface(), 28, 15), 255);
  EXPECT_EQ(probe::Alpha(c.surface(), 29, 15), 0);  // GDI rounded regions stop short
  EXPECT_EQ(probe::Alpha(c.surface(), 30, 30), 0);
  EXPECT_EQ(probe::Alpha(c.surface(), 45, 40), 255);
}

TEST(ClipGuardD3D9, SecondRectReplacesTheFirstAndGuardRestoresTheViewport) {
  D3D9Canvas c(50, 50);
  ASSERT_TRUE(c.created);
  // On this back end clipping moves the device's viewport, so the viewport is what the guard has
  // to restore.
  D3DVIEWPORT9 before;
  c.device.GetDevice()->GetViewport(&before);
  {
    CxClipGuard guard(*c.g);
    SetClipRect(10, 10, 30, 30, guard);
    SetClipRect(20, 5, 40, 25, guard);
    FillAll(*c.g, 50, 50);
  }
  probe::Box ink = probe::Ink(c.surface());
  // An intersection would have left (20, 10, 30, 25). The ink matches the second rect exactly,
  // without the extra pixel that GDI+ adds.
  EXPECT_EQ(ink.left, 20);
  EXPECT_EQ(ink.top, 5);
  EXPECT_EQ(ink.right, 40);
  EXPECT_EQ(ink.bottom, 25);
  D3DVIEWPORT9 after;
  c.device.GetDevice()->GetViewport(&after);
  EXPECT_EQ(after.Width, before.Width);
  EXPECT_EQ(after.X, before.X);
}

TEST(ClipGuardD3D9, ShapeViewportIncludesRightAndBottomEdges) {
  D3D9Canvas c(50, 50);
  ASSERT_TRUE(c.created);
  {
    CxClipGuard guard(*c.g);
    ClipToShape(RECT{0, 0, 50, 50}, RECT{10, 10, 20, 20}, 4, 4, guard, false);
    FillAll(*c.g, 50, 50);
  }
  probe::Box ink = probe::Ink(c.surface());
  EXPECT_EQ(ink.left, 10);
  // The shape's right edge of 20 counts as inside, so pixel 20 is inked and the ink ends at 21. A
  // plain rect on this back end stops at its right edge.
  EXPECT_EQ(ink.right, 21);
}

TEST(ClipGuardD2D, SecondRectPopsTheFirstAndPushesItsOwn) {
  D2DCanvas c(50, 50);
  {
    CxClipGuard guard(*c.g);
    SetClipRect(10, 10, 30, 30, guard);
    EXPECT_EQ(c.target.clips().size(), 1u);
    SetClipRect(20, 5, 40, 25, guard);
    // Still one entry: the first rect was popped before the second was pushed, so the two are
    // never stacked.
    EXPECT_EQ(c.target.clips().size(), 1u);
    EXPECT_FLOAT_EQ(c.target.clips()[0].left, 20);
    FillAll(*c.g, 50, 50);
  }
  // Direct2D wants pushes and pops balanced when a frame ends, so the guard has to pop its clip
  // before End below.
  EXPECT_TRUE(c.target.clips().empty());
  // Direct2D may hold drawing back until the frame ends, so the pixels are read only after this.
  c.End();
  probe::Box ink = probe::Ink(c.surface());
  EXPECT_EQ(ink.left, 20);
  EXPECT_EQ(ink.top, 5);
  EXPECT_EQ(ink.right, 40);
  EXPECT_EQ(ink.bottom, 25);
}

}  // namespace
