// The demo's buttons and labels in every state, kept as PNG artefacts and checked by pixel.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/win/host_surface.h"
#include "tests/support/screenshot.h"
#include "tests/support/xtest_input.h"
#include "tests/uilib/controls/demo/demo_controls.h"
#include "uilib/base/dpi.h"

using namespace std::chrono_literals;

namespace {

uint32_t Pixel(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  const auto* data = cairo_image_surface_get_data(surface);
  return reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface))[x];
}

TEST(DemoControlsTest, ButtonsAndLabelsShowEveryState) {
  SetScreenDpiForTesting(96);
  DemoControlsWindow demo;
  ASSERT_TRUE(demo.Open(960, 40));
  cairo_surface_t* frame = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (frame = GetLayeredWindowFrame(demo.m_hWnd)) != nullptr; }));
  cairo_surface_destroy(frame);
  PumpFor(300ms);
  frame = GetLayeredWindowFrame(demo.m_hWnd);
  ASSERT_NE(frame, nullptr);
  SaveArtifactPng(frame, "demo_controls_frame");
  SaveScreenArtifact(960, 40, 432, 240, "demo_controls_screen");
  // The text buttons' backgrounds by state: normal, hover, pressed, disabled.
  const uint32_t expected[] = {0xFFE6E9EEu, 0xFFCCE4FFu, 0xFF3D7CC9u, 0xFFF2F2F2u};
  for (int state = 0; state < 4; ++state) {
    const CxRect& rect = *demo.text_buttons[state]->GetRect();
    EXPECT_EQ(Pixel(frame, rect.left + 4, rect.top + 4), expected[state]) << "state " << state;
  }
  // Every image button shows its image and every icon button its icon.
  for (int state = 0; state < 4; ++state) {
    EXPECT_NE(demo.image_buttons[state]->GetButtonImage(0), nullptr);
    EXPECT_NE(demo.icon_buttons[state]->GetIcon(0), nullptr);
  }
  EXPECT_GT(demo.labels[1]->GetLinks().count, 0);
  // The row shares its 408 pixels among its three buttons.
  ASSERT_EQ(demo.row->GetChildCount(), 3);
  EXPECT_EQ(demo.row->GetChild(0)->GetRect()->Width(), 136);
  EXPECT_EQ(demo.row->GetChild(2)->GetRect()->right, 420);
  const CxRect& middle = *demo.row->GetChild(1)->GetRect();
  EXPECT_EQ(Pixel(frame, middle.left + 4, middle.top + 4), 0xFFE6E9EEu);
  cairo_surface_destroy(frame);
}

}  // namespace
