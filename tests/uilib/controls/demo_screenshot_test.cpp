// Screenshots of the demo windows, kept as PNG artefacts under <build>/test-artifacts/.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/win/host_surface.h"
#include "platform/win/win.h"
#include "tests/support/screenshot.h"
#include "tests/support/xtest_input.h"
#include "tests/uilib/controls/demo/demo_windows.h"
#include "tests/uilib/windows/window_fixture.h"
#include "uilib/base/dpi.h"

using namespace std::chrono_literals;

namespace {

// The colour just inside a tile's top-left corner.
uint32_t TileColour(cairo_surface_t* frame, DemoTile& tile) {
  const CxRect rect = *tile.GetRect();
  return SurfacePixel(frame, rect.left + 5, rect.top + 5);
}

TEST(DemoScreenshotTest, EveryWindowKindShowsItsTilesInEveryState) {
  SetScreenDpiForTesting(96);
  DemoWindows demo;
  ASSERT_TRUE(demo.Open());
  cairo_surface_t* frame = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    if (frame == nullptr) frame = GetLayeredWindowFrame(demo.main.m_hWnd);
    return frame != nullptr && GetLayeredWindowFrame(demo.dialog.m_hWnd) != nullptr;
  }));
  PumpFor(300ms);
  cairo_surface_destroy(frame);
  frame = GetLayeredWindowFrame(demo.main.m_hWnd);
  ASSERT_NE(frame, nullptr);
  SaveArtifactPng(frame, "demo_layered_window_frame");
  cairo_surface_t* dialogFrame = GetLayeredWindowFrame(demo.dialog.m_hWnd);
  SaveArtifactPng(dialogFrame, "demo_layered_dialog_frame");
  cairo_surface_destroy(dialogFrame);
  SaveWindowArtifact(demo.popup.m_hWnd, "demo_popup_host");
  SaveWindowArtifact(demo.dialog_host.m_hWnd, "demo_dialog_host");
  SaveScreenArtifact(0, 0, 960, 520, "demo_screen");

  // Normal, hover, pressed, disabled and selected tiles, each in its own colour.
  const uint32_t expected[] = {0xFFE8ECF2u, 0xFFC9DBF5u, 0xFF8FB3E8u, 0xFFD0D0D0u, 0xFFF2D08Fu};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(TileColour(frame, *demo.tiles()[i]), expected[i]) << "tile " << i;
  }
  EXPECT_EQ(SurfacePixel(frame, 6, 200) >> 24, 255u);  // the white background is opaque
  cairo_surface_destroy(frame);
}

}  // namespace
