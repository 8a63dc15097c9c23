/*
 * Rectangle arithmetic is checked from tables here: a background placed inside a control by signed
 * margins, and a tooltip moved so that it stays on screen. The row's name is streamed into its
 * failures, so a broken row can be told from its neighbours.
 */
#include "uilib/windows/state_paint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uilib/controls/tooltip_place.h"

namespace {

TEST(StatePaint, BackgroundRectAnchorsMargins) {
  struct Case {
    std::string name;
    CxRect margins;
    CxRect expected;
  };
  const CxRect control(100, 50, 300, 90, true);
  // A lone negative left or top counts back from the far edge: 300 - 20 = 280 and 90 - 10 = 80.
  // With all four set they act as insets instead: 300 - 4 = 296 and 90 - 3 = 87.
  const std::vector<Case> cases = {
      {"no margins", {0, 0, 0, 0}, {100, 50, 300, 90}},
      {"negative left anchors to the right edge", {-20, 0, 0, 0}, {280, 50, 300, 90}},
      {"positive right is a width from the left", {0, 0, 30, 0}, {100, 50, 130, 90}},
      {"negative top anchors to the bottom edge", {0, -10, 0, 0}, {100, 80, 300, 90}},
      {"positive bottom is a height from the top", {0, 0, 0, 12}, {100, 50, 300, 62}},
      {"insets on every side", {4, 3, -4, -3}, {104, 53, 296, 87}},
  };
  for (const Case& c : cases) {
    CxRect r = BkRectWithMargins(control, c.margins);
    EXPECT_EQ(r.left, c.expected.left) << c.name;
    EXPECT_EQ(r.top, c.expected.top) << c.name;
    EXPECT_EQ(r.right, c.expected.right) << c.name;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.name;
    EXPECT_TRUE(r.IsScaled()) << c.name;
  }
}

TEST(ToolTipPlace, KeepsTheTipOnScreen) {
  struct Case {
    std::string name;
    CxRect window;
    CxPoint expected;
  };
  const CxRect work(0, 0, 1920, 1040);
  const CxRect screen(0, 0, 1920, 1080);
  // Tips are 200 by 30, so the right-hand limit is 1920 - 200 = 1720. The last row ends at 1050,
  // past the work area's 1040 but inside the screen's 1080: the work area decides the flip.
  const std::vector<Case> cases = {
      {"inside stays", {100, 120, 300, 150}, {100, 120}},
      {"past the right edge moves left", {1850, 120, 2050, 150}, {1720, 120}},
      {"past the left edge moves right", {-30, 120, 170, 150}, {0, 120}},
      {"above the work area moves down", {100, -5, 300, 25}, {100, 0}},
      {"past the bottom flips above the cursor", {100, 1020, 300, 1050}, {100, 1020 - 21 - 30}},
  };
  for (const Case& c : cases) {
    CxPoint p = PlaceToolTip(c.window, work, screen);
    EXPECT_EQ(p.x, c.expected.x) << c.name;
    EXPECT_EQ(p.y, c.expected.y) << c.name;
  }
}

}  // namespace
