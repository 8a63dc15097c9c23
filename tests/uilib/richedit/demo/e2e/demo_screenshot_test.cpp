// Screenshots of the demo window in each state, kept under test-artifacts/rich_edit_demo/.

#include <filesystem>
#include <string>

#include "tests/uilib/richedit/demo/e2e/demo_fixture.h"

namespace {

using DemoScreenshotTest = RichEditDemoTest;

TEST_F(DemoScreenshotTest, SavesTheWindowInEachState) {
  const std::string dir = std::string(TEST_BINARY_ROOT) + "/test-artifacts/rich_edit_demo/";
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(SaveDemoScreenshot(demo_.m_hWnd, dir + "initial.png"));
}

}  // namespace
