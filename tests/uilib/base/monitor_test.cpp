#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include "uilib/base/monitor.h"

namespace {

// Needs the test display (the suite runs under xvfb-run); skipped without one.
class MonitorTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!gdk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
  }
};

TEST_F(MonitorTest, WorkAreasLieInsideTheVirtualScreen) {
  const CxRect screen = GetVirtualScreenRect();
  ASSERT_GT(screen.Width(), 0);
  ASSERT_GT(screen.Height(), 0);
  EXPECT_FALSE(screen.IsScaled());
  struct Point {
    int x, y;
  };
  // Inside, on the far corner and far outside: each gets a monitor (the nearest one).
  const Point points[] = {
      {screen.left + 1, screen.top + 1}, {screen.right - 1, screen.bottom - 1}, {-100000, 100000}};
  for (const Point& p : points) {
    const CxRect work = GetMonitorWorkRect(p.x, p.y);
    EXPECT_FALSE(work.IsEmpty()) << p.x << "," << p.y;
    EXPECT_GE(work.left, screen.left);
    EXPECT_GE(work.top, screen.top);
    EXPECT_LE(work.right, screen.right);
    EXPECT_LE(work.bottom, screen.bottom);
  }
  const CxRect cursorWork = GetCursorMonitorWorkRect();
  EXPECT_FALSE(cursorWork.IsEmpty());
}

}  // namespace
