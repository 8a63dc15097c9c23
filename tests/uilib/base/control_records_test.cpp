/*
 * Pins the values that the control records hold right after construction, and the way StGradient
 * owns its two arrays. The text style depends on the screen dpi, which is process-wide state, so
 * that test sets the dpi before it builds each style.
 */
#include <gtest/gtest.h>

#include "uilib/base/control_records.h"
#include "uilib/base/dpi.h"

namespace {

TEST(ControlRecordsTest, TextStyleDefaultsFollowTheScreenDpi) {
  struct Case {
    int dpi;
    int height;
  };
  // The height scales with the dpi: 12 at 96, and 12 * 144 / 96 = 18 at 144. The other fields must
  // not change.
  for (const Case& c : {Case{96, 12}, Case{144, 18}}) {
    SetScreenDpiForTesting(c.dpi);
    const StTextStyle style;
    EXPECT_EQ(style.height, c.height);
    EXPECT_EQ(style.weight, 400);
    EXPECT_EQ(style.charSet, 1);
    EXPECT_EQ(style.clipPrecision, 15);
    EXPECT_EQ(style.quality, 5);
    EXPECT_EQ(style.face, L"NSimSun");
  }
  // Later tests in this process would otherwise still run at 144 dpi.
  SetScreenDpiForTesting(96);
}

TEST(ControlRecordsTest, ColourDefaults) {
  const StAncestorCaption caption;
  EXPECT_EQ(caption.color.GetValue(), 0xFF000000u);  // opaque black
  const StColorSet set;
  for (const Gdiplus::Color& color : set.colors) EXPECT_EQ(color.GetValue(), 0u);
  EXPECT_EQ(StAncestorMode().mode, 4);
}

TEST(ControlRecordsTest, GradientAllocatesReleasesAndMoves) {
  StGradient none;
  EXPECT_EQ(none.GetCount(), 0);
  EXPECT_EQ(none.GetColors(), nullptr);

  StGradient stops(3);
  ASSERT_EQ(stops.GetCount(), 3);
  stops.GetPositions()[2] = 1.0f;
  stops.GetColors()[2] = Gdiplus::Color(255, 1, 2, 3);

  StGradient moved(std::move(stops));
  EXPECT_EQ(moved.GetCount(), 3);
  EXPECT_EQ(moved.GetPositions()[2], 1.0f);
  EXPECT_EQ(stops.GetCount(), 0);  // the source is left empty, not dangling
  EXPECT_EQ(stops.GetPositions(), nullptr);

  moved.Release();
  EXPECT_EQ(moved.GetCount(), 0);
  EXPECT_EQ(moved.GetColors(), nullptr);
}

}  // namespace
