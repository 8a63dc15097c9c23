// The main window over the real engine, with the simulated receiver in a namespace of its own:
// searching, finding, starting and stopping a share, the receiver's end, and reconnection.
#include <gtest/gtest.h>

#include "app/shell/device_item_text.h"
#include "tests/app/shell/share/main_wnd_fixture.h"
#include "tests/support/xtest_input.h"

namespace mainwndtest {
namespace {

using namespace std::chrono_literals;

TEST_F(MainWndTest, SearchesAtFirstThenListsAndCountsTheReceiver) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  // While the splash shows, the main window stays hidden.
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window_->splash_window()); }, 5s));
  EXPECT_FALSE(IsWindowVisible(window_->m_hWnd));
  Screenshot(window_->splash_window(), "splash");
  ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
  EXPECT_EQ(window_->status_label().GetText(), L"正在查找设备...");
  EXPECT_TRUE(window_->page(0).IsVisible());
  EXPECT_FALSE(window_->start_button().IsEnabled());
  Screenshot(window_->m_hWnd, "searching");

  ASSERT_NO_FATAL_FAILURE(StartReceiver({"--name", kName}));
  ASSERT_TRUE(PumpUntil([&] { return !ItemText(kGuid).empty(); }, 20s));
  // The only device is selected and can be shared to at once.
  ASSERT_TRUE(
      PumpUntil([&] { return window_->status_label().GetText() == L"共找到设备1个"; }, 10s));
  EXPECT_EQ(ItemText(kGuid), L"客厅电视");
  EXPECT_TRUE(window_->page(1).IsVisible());
  EXPECT_EQ(window_->device_list().GetSelectedItem(), window_->device_list().GetItem(0));
  EXPECT_TRUE(window_->start_button().IsEnabled());
  Screenshot(window_->m_hWnd, "found");
}

}  // namespace
}  // namespace mainwndtest
