/*
 * Checks two mappings used when a session ends: from a reason number to the message box shown, and
 * from the device's end code to a reason. The text lookup is passed in, so a fake one can mark
 * which strings came through it.
 */
#include "app/engine/session_end_reason.h"

#include <gtest/gtest.h>

namespace {

std::wstring Lookup(const std::wstring& key) { return L"<" + key + L">"; }

TEST(SessionEndReasonTest, EachReasonShowsItsBoxOrNothing) {
  struct {
    int reason;
    const wchar_t* title;
    const wchar_t* text;
    int kind;
  } const shown[] = {
      {1, L"<ZAL_TXT_BT_TITLE>", L"无法投屏,请重试", 1},
      {2, L"<ZAL_TXT_BT_TITLE>", L"您投屏的设备正忙，请稍候", 1},
      {3, L"<ZAL_TXT_BT_TITLE>", L"您投屏的设备被禁止共享，无法投屏", 1},
      {4, L"", L"<ZAL_TXT_HANDUP>", 0},
      {5, L"", L"<ZAL_TXT_FORBID>", 0},
      {6, L"", L"<ZAL_TXT_KICKOUT>", 0},
      {7, L"<ZAL_TXT_BT_TITLE>", L"无法投屏，请重试", 1},
      {11, L"<ZAL_TXT_BT_TITLE>", L"无法投屏,请重试", 1},
  };
  for (const auto& c : shown) {
    SCOPED_TRACE(c.reason);
    std::optional<FailureMessage> box = FailureMessageFor(c.reason, Lookup);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title, c.title);
    // The comparison is exact, down to punctuation: reasons 1 and 11 have an ASCII comma where
    // reason 7 has a full-width one.
    EXPECT_EQ(box->text, c.text);
    EXPECT_EQ(box->kind, c.kind);
  }
  for (int silent : {0, 8, 9, 10, 12, 13, 14, -1}) {
    SCOPED_TRACE(silent);
    EXPECT_FALSE(FailureMessageFor(silent, Lookup));
  }
}

TEST(SessionEndReasonTest, DeviceEndReasonsMapToSessionEnds) {
  EXPECT_EQ(ReasonForDeviceEnd(1), kReasonDeviceClosed);
  EXPECT_EQ(ReasonForDeviceEnd(2), kReasonTakenOver);
  EXPECT_EQ(ReasonForDeviceEnd(3), kReasonDeviceRefused);
  // The codes just outside 1 to 3 give an empty result.
  EXPECT_FALSE(ReasonForDeviceEnd(0));
  EXPECT_FALSE(ReasonForDeviceEnd(4));
}

}  // namespace
