/*
 * Paints single layers of a bare control (state background, border, state image) into a small
 * off-screen bitmap and compares chosen pixels. A pixel that nobody painted reads as 0, which is
 * how the tests recognise that nothing was drawn. The control lives in the fixture and keeps its
 * settings between paints of one test, while the canvases are made afresh, so no earlier paint
 * shows through. The last test attaches a recording window instead and counts repaint requests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/gdiplus.h"
#include "tests/uilib/windows/control_fixtures.h"
#include "uilib/windows/ancestor.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/image_slots.h"
#include "uilib/render/img.h"

namespace {

// Five different opaque colours, so one pixel is enough to tell which setting was used.
constexpr ARGB kNormal = 0xFF102030;
constexpr ARGB kHover = 0xFF405060;
constexpr ARGB kPressed = 0xFF708090;
constexpr ARGB kDisabled = 0xFFA0B0C0;
constexpr ARGB kSelected = 0xFFFF0000;

// A 64 x 32 off-screen surface and its render context.
struct Canvas {
  // bitmap is declared before g because the context draws into it: it has to be built first and
  // destroyed last.
  Canvas() : bitmap(64, 32), g(CxGraphics::CxGraphicsOnBitmap(&bitmap, RECT{0, 0, 64, 32})) {}
  ARGB At(int x, int y) {
    // Pending drawing is flushed first, otherwise GetPixel could read the bitmap as it was before
    // the paint.
    g.Flush();
    Gdiplus::Color colour;
    bitmap.GetPixel(x, y, &colour);
    return colour.GetValue();
  }
  Gdiplus::Bitmap bitmap;
  CxGraphics g;
};

class AncestorPaintTest : public ::testing::Test {
 protected:
  AncestorPaintTest() {
    CxRect rect(0, 0, 64, 32);
    control_.SetRect(&rect, false);
    control_.SetBkColors(kNormal, kHover, kPressed, kDisabled);
  }
  // Paints the background for the given state, which is passed in and need not be the control's
  // own, and samples the middle of the 64 x 32 rectangle.
  ARGB PaintedBk(int state) {
    Canvas canvas;
    control_.PaintStateBk(&canvas.g, *control_.GetRect(), state);
    return canvas.At(32, 16);
  }
  CxAncestor control_;
};

TEST_F(AncestorPaintTest, StateBackgroundColourByStateFocusAndSelection) {
  struct Case {
    std::string name;
    bool focused;
    bool selected;
    ARGB selectedColour;
    int state;
    ARGB expected;
  };
  // An opaque selected colour wins over the state colour as soon as the control is focused or
  // selected. With a transparent one (0) the state decides, and state 4, which has no colour of
  // its own among the four, falls back to normal.
  const std::vector<Case> cases = {
      {"normal", false, false, 0, kStateNormal, kNormal},
      {"hover", false, false, 0, kStateHover, kHover},
      {"pressed", false, false, 0, kStatePressed, kPressed},
      {"disabled", false, false, 0, kStateDisabled, kDisabled},
      {"focused with a transparent selected colour keeps its state", true, false, 0, kStateHover,
       kHover},
      {"focused with an opaque selected colour", true, false, kSelected, kStateHover, kSelected},
      {"selected with an opaque selected colour", false, true, kSelected, kStatePressed, kSelected},
      {"state 4 with a transparent selected colour paints normal", false, false, 0, kStateSelected,
       kNormal},
      {"unknown state paints nothing", false, false, 0, 9, 0},
  };
  for (const Case& c : cases) {
    // The focus flag is not taken by a control that is not focusable, so this comes before it. All
    // settings are written on each round, because the same control serves every case.
    control_.SetFocusable(true);
    control_.SetFocusFlag(c.focused);
    control_.SetSelected(c.selected);
    control_.SetSelectedBkColor(c.selectedColour);
    EXPECT_EQ(PaintedBk(c.state), c.expected) << c.name;
  }
}

TEST_F(AncestorPaintTest, BackgroundFillsOnlyTheMarginRect) {
  // The two pixels below fit a negative left margin counted from the right edge: 64 - 20 = 44, so
  // x = 50 is filled and x = 40 is not.
  control_.SetBkMargins(CxRect(-20, 0, 0, 0));
  Canvas canvas;
  control_.PaintStateBk(&canvas.g, *control_.GetRect(), kStateNormal);
  EXPECT_EQ(canvas.At(50, 16), kNormal);
  EXPECT_EQ(canvas.At(40, 16), 0u);
}

TEST_F(AncestorPaintTest, BorderOutlinesTheGivenRect) {
  control_.SetBorderColor(0xFF00FF00, false);
  Canvas canvas;
  control_.PaintBorder(&canvas.g, CxRect(4, 4, 40, 20));
  // A one-pixel frame on the rect's edges (the render layer's pixel grid puts a line at x on
  // pixel x - 1); the inside stays clear.
  const ARGB green = 0xFF00FF00u;
  EXPECT_TRUE(canvas.At(3, 10) == green || canvas.At(4, 10) == green);
  EXPECT_TRUE(canvas.At(39, 10) == green || canvas.At(40, 10) == green);
  EXPECT_TRUE(canvas.At(10, 3) == green || canvas.At(10, 4) == green);
  EXPECT_EQ(canvas.At(20, 10), 0u);
  EXPECT_EQ(canvas.At(10, 25), 0u);

  control_.SetBorderColor(0, false);  // the default: transparent, nothing drawn
  Canvas clear;
  control_.PaintBorder(&clear.g, CxRect(4, 4, 40, 20));
  EXPECT_EQ(clear.At(3, 10), 0u);
  EXPECT_EQ(clear.At(4, 10), 0u);
}

// Hover has no image of its own here, so painting that state must give the same pixels as normal.
// Two points are compared, the middle and one near the corner.
TEST_F(AncestorPaintTest, StateImageFallsBackToNormalAndModeSevenDrawsNothing) {
  control_.SetImageMode(2);
  // The hover image does not load (no such resource): its slot is dropped.
  control_.SetBkImages(111, L"PNG", 64999, L"PNG", -1, L"", -1, L"");
  ASSERT_NE(control_.GetStateImage(kStateNormal), nullptr);
  EXPECT_EQ(control_.GetStateImage(kStateHover), nullptr);

  Canvas normal;
  control_.PaintStateImage(&normal.g, kStateNormal);
  Canvas hover;
  control_.PaintStateImage(&hover.g, kStateHover);
  // Guards the comparison that follows: two empty canvases would be equal as well.
  EXPECT_NE(normal.At(32, 16), 0u);
  EXPECT_EQ(hover.At(32, 16), normal.At(32, 16));
  EXPECT_EQ(hover.At(5, 5), normal.At(5, 5));

  control_.SetImageMode(7);
  Canvas none;
  control_.PaintStateImage(&none.g, kStateNormal);
  EXPECT_EQ(none.At(32, 16), 0u);
}

TEST_F(AncestorPaintTest, SelectedImageOnlyWithFocusOrSelection) {
  control_.SetImageMode(2);
  control_.SetBkImages(111, L"PNG", -1, L"", -1, L"", -1, L"");
  control_.SetSelectedImage(118, L"PNG");
  control_.SetFocusable(true);
  // Sets both flags on every call, since the control remembers them from the previous one, and
  // then paints the normal state on a new canvas.
  auto painted = [&](bool focused, bool selected) {
    control_.SetFocusFlag(focused);
    control_.SetSelected(selected);
    Canvas canvas;
    control_.PaintStateImage(&canvas.g, kStateNormal);
    return canvas.At(32, 16);
  };
  const ARGB plain = painted(false, false);
  const ARGB chosen = painted(false, true);
  ASSERT_NE(plain, chosen) << "the two images must differ where they are compared";
  EXPECT_EQ(painted(true, false), chosen) << "focused";
  EXPECT_EQ(painted(true, true), chosen);
  // Taking the selected image away again shows that the selected flag alone does not change the
  // picture.
  control_.SetSelectedImage(-1, L"");
  EXPECT_EQ(painted(false, true), plain) << "selected without a selected image";
}

// Setting an alpha creates an image slot for each of the four states although no picture was
// loaded. Code that finds a slot must therefore not conclude that there is something to draw.
TEST_F(AncestorPaintTest, ImageAlphaMakesEmptyStateImagesThatDrawNothing) {
  control_.SetBkImageAlpha(0.5f, 0.5f, 0.5f, 0.5f);
  for (int state = 0; state < 4; ++state) ASSERT_NE(control_.GetStateImage(state), nullptr);
  Canvas canvas;
  control_.PaintStateImage(&canvas.g, kStateNormal);
  EXPECT_EQ(canvas.At(32, 16), 0u);
}

// Of the setters called while the control is visible, only SetBkColors asks for a repaint, so the
// count stays at one through the next two.
TEST_F(AncestorPaintTest, SettersRepaintOnlyAVisibleControl) {
  ctrltest::CoreFixture f;
  control_.SetOwnerWindow(ctrltest::FakeOwner(), &f.core);
  control_.SetBkColors(1, 2, 3, 4);
  EXPECT_EQ(f.window.rects.size(), 1u);
  control_.SetSelectedBkColor(5);
  control_.SetImageMode(2);
  EXPECT_EQ(f.window.rects.size(), 1u);
  control_.SetVisible(false);
  // Cleared after hiding, so that a repaint caused by the hiding itself is not counted against
  // SetBorderColor.
  f.window.rects.clear();
  control_.SetBorderColor(6, true);
  EXPECT_TRUE(f.window.rects.empty());
  // control_ belongs to the fixture and outlives f, so it must let go of the core before f is
  // destroyed.
  control_.SetOwnerWindow(nullptr, nullptr);
}

}  // namespace
