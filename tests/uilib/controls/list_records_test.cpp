/*
 * Checks the list's animation step against chosen ticks and distances, and its first visible index
 * against negative and repeated values.
 */
#include "uilib/controls/list_records.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ListAnimStepTest, StepsOnlyAfterMoreThanTheIntervalAndAcrossATickWrap) {
  CxListAnimStep step;
  step.total = 3;
  step.interval = 30;
  step.lastTick = 1000;
  step.Tick(1030);
  EXPECT_EQ(step.current, 0);
  step.Tick(1031);
  EXPECT_EQ(step.current, 1);
  EXPECT_EQ(step.lastTick, 1031u);

  step.lastTick = UINT32_MAX - 10;
  step.Tick(25);  // 36 ms later, past the wrap of the tick count
  EXPECT_EQ(step.current, 2);
  EXPECT_FALSE(step.IsDone());
  // 75 ms is more than two intervals but still one step, which takes current from 2 to the total
  // of 3.
  step.Tick(100);
  EXPECT_TRUE(step.IsDone());
}

TEST(ListAnimStepTest, ShiftEasesTowardsThePlaceOnTheSideOfItsDirection) {
  CxListAnimStep step;
  step.total = 6;
  step.direction = 1;
  EXPECT_EQ(step.Shift(200), 200) << "step 0: wholly beside its place";
  step.current = 3;  // sin 45 degrees
  // Step 3 of 6 is half of 90 degrees: 200 * (1 - 0.7071) = 58.6, cut to 58.
  EXPECT_EQ(step.Shift(200), 58);
  step.direction = 2;
  EXPECT_EQ(step.Shift(200), -58);
  step.current = 6;
  EXPECT_EQ(step.Shift(200), 0);
}

TEST(ListFirstVisibleTest, StoresZeroForNegativesAndAnswersWhetherItChanged) {
  CxListFirstVisible first;
  EXPECT_TRUE(first.Set(3));
  EXPECT_TRUE(first.Set(-5));
  EXPECT_EQ(first.Get(), 0);
  // The -5 was stored as 0, so this changes nothing.
  EXPECT_FALSE(first.Set(0));
  EXPECT_TRUE(first.Set(7));
  first.Reset();
  EXPECT_EQ(first.Get(), 0);
}

}  // namespace
