/*
 * Fills three bounded helpers to their limits and checks what gives way: the oldest seen id, the
 * newest unsent place in the message list, or the call itself until a second has passed. Time
 * comes from a fake clock moved by hand, so nothing waits.
 */
#include <string>

#include <gtest/gtest.h>

#include "app/engine/message_rate_limit.h"
#include "app/engine/seen_message_ids.h"
#include "app/engine/sent_message_list.h"
#include "engine_fakes.h"

namespace {

using enginetest::FakeClock;

TEST(SeenMessageIdsTest, ForgetsTheOldestFirstWhenFull) {
  SeenMessageIds seen;
  const int full = static_cast<int>(SeenMessageIds::kMaxRemembered);
  for (int i = 0; i < full; ++i) ASSERT_TRUE(seen.Record(std::to_string(i)));
  EXPECT_TRUE(seen.Record("new"));  // "0" makes room
  // These ids must be checked before "0" is recorded again, since that pushes out another one.
  EXPECT_FALSE(seen.Record("1"));
  EXPECT_FALSE(seen.Record(std::to_string(full - 1)));
  EXPECT_FALSE(seen.Record("new"));
  EXPECT_TRUE(seen.Record("0"));
  EXPECT_TRUE(seen.Record(""));  // never remembered
  EXPECT_TRUE(seen.Record(""));
}

TEST(SentMessageListTest, KeepsABoundedNumberOfMessagesDroppingTheNewest) {
  SentMessageList sent;
  const int limit = static_cast<int>(SentMessageList::kMaxMessages);
  for (int i = 0; i < limit; ++i) EXPECT_TRUE(sent.Append({std::to_string(i), "text", 0}));
  EXPECT_FALSE(sent.Append({"excess", "text", 0}));
  EXPECT_EQ(sent.size(), SentMessageList::kMaxMessages);
  EXPECT_FALSE(sent.Acknowledge("excess"));
  // The oldest, a share request say, is still there to be resent.
  EXPECT_TRUE(sent.Acknowledge("0"));
  // The acknowledgement above removed "0", which freed exactly one place.
  EXPECT_TRUE(sent.Append({"room", "text", 0}));
}

TEST(MessageRateLimitTest, AllowsABurstPerSecond) {
  FakeClock clock;
  MessageRateLimit limit(clock, 3);
  int allowed = 0;
  for (int i = 0; i < 1000; ++i) allowed += limit.Allow();
  EXPECT_EQ(allowed, 3);
  // The three calls were allowed at time zero, so 999 ms is still too early and 1000 ms is enough.
  clock.Advance(std::chrono::milliseconds(999));
  EXPECT_FALSE(limit.Allow());
  clock.Advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(limit.Allow());
  // A clock set back does not stop the answers for good.
  clock.Advance(-std::chrono::hours(1));
  EXPECT_TRUE(limit.Allow());
}

}  // namespace
