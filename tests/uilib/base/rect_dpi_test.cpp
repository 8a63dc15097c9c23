/*
 * Checks rectangle arithmetic and the conversions between design units and device pixels, mostly
 * through tables of worked values. A rectangle carries a scaled flag beside its edges, and the
 * tests fix which operations ignore or clear it. The conversions depend on a screen DPI kept for
 * the whole process, so tests that change it put 96 back for those that follow.
 */
#include <gtest/gtest.h>

#include "platform/win/screen_dpi.h"
#include "uilib/base/dpi.h"
#include "uilib/base/rect.h"

namespace {

// Restores the DPI that other tests expect.
class DpiScope {
 public:
  explicit DpiScope(int dpi) { SetScreenDpiForTesting(dpi); }
  ~DpiScope() { SetScreenDpiForTesting(96); }
};

// A width of 0 makes a rectangle empty, but a negative one does not: (10, 10, 5, 50) is -5 wide
// and still not empty. Null is narrower than empty, as (10, 10, 10, 50) is empty without being
// null.
TEST(CxRectTest, EmptyNullAndSize) {
  struct Case {
    CxRect rect;
    bool empty;
    bool null;
    int width;
    int height;
  };
  const Case cases[] = {
      {CxRect(), true, true, 0, 0},
      {CxRect(10, 10, 10, 50), true, false, 0, 40},
      {CxRect(10, 10, 5, 50), false, false, -5, 40},
      {CxRect(1, 2, 11, 22), false, false, 10, 20},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.rect.IsEmpty(), c.empty) << c.rect.left << "," << c.rect.right;
    EXPECT_EQ(c.rect.IsNull(), c.null);
    EXPECT_EQ(c.rect.Width(), c.width);
    EXPECT_EQ(c.rect.Height(), c.height);
  }
}

// The inner left and top may lie on the outer edges, but right and bottom must stay below them: 99
// passes and 100 does not. A rectangle therefore does not contain itself.
TEST(CxRectTest, ContainsRectExcludesRightAndBottomEdges) {
  const CxRect outer(0, 0, 100, 100);
  EXPECT_TRUE(outer.ContainsRect(CxRect(10, 10, 99, 99)));
  EXPECT_TRUE(outer.ContainsRect(CxRect(0, 0, 50, 50)));
  EXPECT_FALSE(outer.ContainsRect(CxRect(10, 10, 100, 50)));
  EXPECT_FALSE(outer.ContainsRect(CxRect(10, 10, 50, 100)));
  EXPECT_FALSE(outer.ContainsRect(CxRect(-1, 10, 50, 50)));
}

// A stored position in device pixels equals a new one whatever their scaled flags say.
TEST(CxRectTest, SameEdgesComparesEdgesNotTheScaledFlag) {
  const CxRect rect(1, 2, 3, 4, true);
  EXPECT_TRUE(rect.SameEdges(CxRect(1, 2, 3, 4, false)));
  // Each candidate differs in one edge only, so a comparison that skipped an edge would fail here.
  for (const CxRect& other :
       {CxRect(0, 2, 3, 4), CxRect(1, 0, 3, 4), CxRect(1, 2, 0, 4), CxRect(1, 2, 3, 0)}) {
    EXPECT_FALSE(rect.SameEdges(other))
        << other.left << "," << other.top << "," << other.right << "," << other.bottom;
  }
}

TEST(CxRectTest, InflateAssignAndScaledFlag) {
  CxRect rect(10, 20, 30, 40, true);
  EXPECT_TRUE(rect.IsScaled());
  // Each edge moves outward by the full amount, so the width grows by 4, from 20 to 24, and the
  // height by 6, from 20 to 26.
  rect.Inflate(2, 3);
  EXPECT_EQ(rect.left, 8);
  EXPECT_EQ(rect.top, 17);
  EXPECT_EQ(rect.right, 32);
  EXPECT_EQ(rect.bottom, 43);

  CxRect copy;
  copy.SetScaled(true);
  // Both rectangles are marked as scaled at this point, so the cleared flag shows that Assign
  // neither keeps the old one nor takes over the source's.
  copy.Assign(rect);
  EXPECT_EQ(copy.right, 32);
  EXPECT_FALSE(copy.IsScaled());  // Assign clears the flag

  RECT plain{1, 2, 3, 4};
  EXPECT_EQ(CxRect(plain, true).bottom, 4);
  ClearPlainRect(plain);
  EXPECT_EQ(plain.left + plain.top + plain.right + plain.bottom, 0);
}

// At 144 DPI the value 12 scales to 12 * 144 / 96 = 18, unscales to 8 and, as points, gives 12 *
// 144 / 72 = 24. Scaling and unscaling cut toward zero (-7.5 becomes -7), the Ceil form rounds the
// magnitude up and drops the sign (-5 gives 8), and points round to the nearest pixel (7 at 120
// DPI is 11.67, so 12).
TEST(DpiTest, ScalingTable) {
  struct Case {
    int dpi;
    int value;
    int scaled;
    int unscaled;
    int ceil;
    int points;
  };
  const Case cases[] = {
      // At 96 DPI (the threshold itself) nothing scales; points use 96.
      {96, 12, 12, 12, 12, 16},
      {96, -5, -5, -5, 5, -7},
      {96, 9, 9, 9, 9, 12},
      // Below 96 the threshold is not exceeded either.
      {72, 12, 12, 12, 12, 16},
      {144, 12, 18, 8, 18, 24},
      {144, -5, -7, -3, 8, -10},
      {120, 7, 8, 5, 9, 12},
      {192, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    DpiScope scope(c.dpi);
    SCOPED_TRACE(testing::Message() << "dpi " << c.dpi << " value " << c.value);
    EXPECT_EQ(ScaleByDpi(c.value), c.scaled);
    EXPECT_EQ(UnscaleByDpi(c.value), c.unscaled);
    EXPECT_EQ(ScaleByDpiCeil(c.value), c.ceil);
    EXPECT_EQ(PointsToPixels(c.value), c.points);
    EXPECT_EQ(PointsToPixelsAbs(c.value), std::abs(c.points));
    // The factor is the plain ratio even below the threshold: 0.75 at 72 DPI, where ScaleByDpi
    // leaves 12 at 12.
    EXPECT_FLOAT_EQ(GetDpiScaleFactor(), c.dpi / 96.0f);
  }
}

// The entry is found among other resources and rounded to the nearest whole number, so 143.6 gives
// 144. An absent, non-numeric, negative or absurdly large value falls back to 96.
TEST(DpiTest, XftDpiParsing) {
  struct Case {
    const char* resources;
    int dpi;
  };
  const Case cases[] = {
      {nullptr, 96},
      {"", 96},
      {"Xft.antialias:\t1\n", 96},
      {"Xft.dpi:\t144\n", 144},
      {"Xcursor.size: 24\nXft.dpi: 120.4\nXft.hinting: 1\n", 120},
      {"Xft.dpi:\t143.6\n", 144},
      {"Xft.dpi:\tlarge\n", 96},
      {"Xft.dpi:\t-96\n", 96},
      {"Xft.dpi:\t1e9\n", 96},
      {"Xft.dpi:\n", 96},
      {"\xff\xfe garbage ::: \n", 96},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseXftDpi(c.resources), c.dpi) << (c.resources ? c.resources : "(null)");
  }
}

TEST(DpiTest, ScreenDpiIsReadOnceAndUsable) {
  SetScreenDpiForTesting(0);  // forget the kept value: the next call reads the display
  const int dpi = GetScreenDpi();
  EXPECT_GE(dpi, 1);
  EXPECT_LE(dpi, 2000);
  EXPECT_EQ(GetScreenDpi(), dpi);
  SetScreenDpiForTesting(96);
}

}  // namespace
