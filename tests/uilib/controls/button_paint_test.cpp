/*
 * Paints buttons onto a 160 by 48 canvas and reads pixels back to check what was drawn. The tests
 * prepare a button with Setup, choose its state, then call PaintOn or call Paint directly when
 * they need a dirty rectangle or a measured size. The four background colours differ, so one
 * sampled pixel tells which state was painted. Links of a markup caption are recorded while
 * painting, so the link test paints before it asks for them or sends a press.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/screenshot.h"
#include "tests/uilib/controls/button_fixtures.h"
#include "platform/gfx/draw_text_flags.h"
#include "tests/uilib/windows/control_fixtures.h"
#include "uilib/base/dpi.h"
#include "uilib/controls/button.h"
#include "uilib/render/markup_tag.h"

namespace {

using buttontest::Canvas;
using buttontest::SolidPngFile;

// Indexed by state in the order normal, hover, pressed, disabled, which is also the argument order
// of SetBkColors.
constexpr ARGB kBk[4] = {0xFFE0E0E0, 0xFF80C0FF, 0xFF3070C0, 0xFFB0B0B0};
constexpr ARGB kRed = 0xFFFF0000;
constexpr ARGB kBlue = 0xFF0000FF;

class ButtonPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctrltest::NeedDisplay();
    uitest::BecomeUiThread();
    f_.core.SetPaintRect(CxRect(0, 0, 160, 48));
  }
  // Pumps until the bus has nothing pending and the timer is free, so work left by one test's
  // button does not run into the next test.
  void TearDown() override {
    uitest::PumpUntil([] { return BusRegistry().Pending().empty() && IsGlobalTimerFree(-6, 0); });
  }
  void Setup(CxButton& button, const CxRect& rect) {
    button.SetOwnerWindow(ctrltest::FakeOwner(), &f_.core);
    // The position carries just the left and top corner; the full rectangle follows through
    // SetRect.
    const CxRect pos(rect.left, rect.top, 0, 0);
    button.SetPos(&pos, false);
    button.SetRect(&rect, false);
    button.SetNeedLayout(false, true);
    button.SetBkColors(kBk[0], kBk[1], kBk[2], kBk[3]);
  }
  // Uses the whole canvas as both bounds and dirty rectangle, and passes nullptr because no
  // measured size is wanted.
  void PaintOn(CxButton& button, Canvas& canvas) {
    const CxRect all(0, 0, 160, 48, true);
    button.Paint(&canvas.g, all, all.ToRect(), nullptr);
  }
  ctrltest::CoreFixture f_;
};

// Disabled is reached through SetEnable, the other states through SetState. Enabling first lets a
// button that an earlier call disabled take the new state.
void PutState(CxButton& button, int state) {
  if (state == kStateDisabled) {
    button.SetEnable(false);
    return;
  }
  button.SetEnable(true);
  button.SetState(&state);
}

TEST_F(ButtonPaintTest, EveryStatePaintsItsBackgroundTextAndBorder) {
  CxButton button;
  Setup(button, CxRect(8, 8, 152, 40));
  button.SetFontSize(16);
  button.SetText(L"Share 投屏", false);
  button.SetTextColors(StStateColors{0xFF000000, 0xFF003000, kRed, 0xFF606060, true});
  // 0x25 combines DT_SINGLELINE (0x20), DT_VCENTER (0x04) and DT_CENTER (0x01), which keeps the
  // caption away from the left edge where the background is sampled.
  button.SetTextFormat(0x25);
  button.SetBorderColor(kBlue, false);
  const char* names[4] = {"normal", "hover", "pressed", "disabled"};
  for (int state = 0; state < 4; ++state) {
    SCOPED_TRACE(names[state]);
    PutState(button, state);
    Canvas canvas(160, 48);
    PaintOn(button, canvas);
    // The point is 4 pixels inside the left edge at 8 and halfway between 8 and 40, clear of both
    // border and caption.
    EXPECT_EQ(canvas.At(12, 24), kBk[state]);
    // The border is drawn on every paint, also without an icon.
    EXPECT_TRUE(canvas.At(7, 24) == kBlue || canvas.At(8, 24) == kBlue);
    // Only the pressed caption is red: the pressed text is empty, so the normal text shows in
    // the pressed colour.
    const int red = canvas.CountNear(CxRect(20, 10, 140, 38), kRed);
    if (state == kStatePressed) {
      EXPECT_GT(red, 20);
    } else {
      EXPECT_EQ(red, 0);
    }
    EXPECT_GT(canvas.CountNear(CxRect(20, 10, 140, 38), button.Caption().colors[state]), 20);
    // EXPECT failures do not end the test, so the picture is saved for a failing state too.
    SaveArtifactPng(canvas.surface(), std::string("button/state-") + names[state]);
  }
}

TEST_F(ButtonPaintTest, StateTextsReplaceTheCaption) {
  CxButton button;
  Setup(button, CxRect(0, 0, 160, 48));
  button.SetText(L"Idle", false);
  button.Caption().hoverText = L"Hovered caption";
  CxSize normal;
  CxSize hover;
  Canvas canvas(160, 48);
  // The last argument receives the measured caption size. Both calls use the same rectangles, so a
  // difference in width comes from the text shown.
  button.Paint(&canvas.g, CxRect(0, 0, 160, 48), RECT{0, 0, 160, 48}, &normal);
  int state = kStateHover;
  button.SetState(&state);
  button.Paint(&canvas.g, CxRect(0, 0, 160, 48), RECT{0, 0, 160, 48}, &hover);
  EXPECT_GT(hover.cx, normal.cx);
  EXPECT_EQ(hover.cy, normal.cy);
}

TEST_F(ButtonPaintTest, HiddenButtonDrawsNothingButMeasures) {
  CxButton button;
  Setup(button, CxRect(8, 8, 152, 40));
  button.SetText(L"Hidden", false);
  button.SetVisible(false);
  Canvas canvas(160, 48);
  PaintOn(button, canvas);
  // The top byte is alpha; zero means nothing was painted on this pixel.
  EXPECT_EQ(canvas.At(12, 24) >> 24, 0u);
  CxSize size;
  button.Paint(&canvas.g, CxRect(0, 0, 160, 48), RECT{0, 0, 160, 48}, &size);
  EXPECT_GT(size.cx, 0);
  EXPECT_GT(size.cy, 0);
  // An empty caption measures as nothing; a markup caption that lays out to nothing too.
  button.SetText(L"", false);
  // Starting from 77 proves that Paint writes a zero size itself rather than leaving the argument
  // untouched.
  size = CxSize(77, 77);
  button.Paint(&canvas.g, CxRect(0, 0, 160, 48), RECT{0, 0, 160, 48}, &size);
  EXPECT_EQ(size.cx, 0);
  EXPECT_EQ(size.cy, 0);
  button.SetMarkup(true);
  button.SetText(L"{b}", false);
  size = CxSize(77, 77);
  button.Paint(&canvas.g, CxRect(0, 0, 160, 48), RECT{0, 0, 160, 48}, &size);
  EXPECT_EQ(size.cx, 0);
}

TEST_F(ButtonPaintTest, SingleLineMarkupCaptionMeasuresOnOneLine) {
  CxButton button;
  Setup(button, CxRect(0, 0, 40, 30));
  button.SetMarkup(true);
  button.SetText(L"{b}several words in one row{/b}", false);
  Canvas canvas(160, 48);
  // Changes the format of the one shared button before measuring, so the width of 40 and the
  // caption stay the same between calls.
  auto measure = [&](UINT format) {
    button.SetTextFormat(format);
    CxSize size;
    button.Paint(&canvas.g, CxRect(0, 0, 160, 48), RECT{0, 0, 160, 48}, &size);
    return size;
  };
  const CxSize single = measure(DT_SINGLELINE | DT_VCENTER);
  const CxSize wrapped = measure(DT_WORDBREAK);
  // Single-line markup is measured unbounded by the button's width; wrapped markup within it.
  EXPECT_GT(single.cx, 40);
  EXPECT_LT(wrapped.cx, single.cx);
  EXPECT_LT(single.cy, wrapped.cy);
}

TEST_F(ButtonPaintTest, ParentStateColoursTheCaptionButNotTheBackground) {
  CxButton parent;
  Setup(parent, CxRect(0, 0, 160, 48));
  parent.SetTextColors(StStateColors{0xFF000000, 0xFF000000, kRed, 0xFF000000, false});
  CxButton child;
  Setup(child, CxRect(8, 8, 152, 40));
  child.SetParent(&parent);
  // From here the child takes its caption colour from the parent's state. The child itself is
  // never pressed, so red text can come just from the parent.
  child.SetUseParentState(true);
  child.SetFontSize(16);
  child.SetText(L"Child", false);
  child.SetTextFormat(0x25);
  child.SetTextColors(StStateColors{0xFF000000, 0xFF000000, kRed, 0xFF000000, true});
  int pressed = kStatePressed;
  parent.SetState(&pressed);
  Canvas canvas(160, 48);
  PaintOn(child, canvas);
  EXPECT_EQ(canvas.At(12, 24), kBk[kStateNormal]);
  EXPECT_GT(canvas.CountNear(CxRect(20, 10, 140, 38), kRed), 20);
}

TEST_F(ButtonPaintTest, ButtonImageModes) {
  struct Case {
    std::string name;
    int mode;
    int imageW;
    int imageH;
    bool cornerCovered;
  };
  // A 100 x 30 button at (10, 10).
  const std::vector<Case> cases = {
      {"mode 0 centres at the scaled size", 0, 20, 10, false},
      {"1:1 whatever the mode", 8, 100, 30, true},
      {"stretched", 2, 20, 10, true},
      {"mode 9 wider than the button stretches", 9, 200, 20, true},
      {"mode 10 narrower than the button draws three slices", 10, 20, 10, true},
      {"nine-grid", 4, 20, 10, true},
      {"mode 7 draws nothing", 7, 20, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CxButton button;
    Setup(button, CxRect(10, 10, 110, 40));
    // Fully transparent backgrounds leave the image as the one source of red pixels.
    button.SetBkColors(0, 0, 0, 0);
    button.SetButtonImage(0, StImageSource{-1, L"", SolidPngFile(c.imageW, c.imageH, kRed)});
    button.SetImageMode(c.mode);
    Canvas canvas(160, 48);
    PaintOn(button, canvas);
    // One pixel inside the button's corner. In mode 0 an unscaled 20 by 10 image is centred on
    // (60, 25) and spans 50 to 70 by 20 to 30, so the corner stays bare.
    EXPECT_EQ(canvas.At(11, 11) == kRed, c.cornerCovered);
    EXPECT_EQ(canvas.At(60, 25) == kRed, c.mode != 7);
    // This point lies outside the button, so red here would mean the image spilled over.
    EXPECT_NE(canvas.At(5, 5), kRed);
  }
}

TEST_F(ButtonPaintTest, IconPaintsAtItsRectAndShowsItsState) {
  CxButton button;
  Setup(button, CxRect(0, 0, 160, 48));
  button.SetIconImage(0, StImageSource{-1, L"", SolidPngFile(16, 16, kBlue)});
  button.SetIconImage(2, StImageSource{-1, L"", SolidPngFile(16, 16, kRed)});
  button.SetIconMode(kIconLeft);
  // At 96 DPI the 16 pixel icon spans x 4 to 20 and y 16 to 32, so (12, 24) is its middle and (30,
  // 24) is plain background.
  button.SetIconPos(4, 0);
  Canvas normal(160, 48);
  PaintOn(button, normal);
  EXPECT_EQ(normal.At(12, 24), kBlue);
  EXPECT_EQ(normal.At(30, 24), kBk[0]);
  int pressed = kStatePressed;
  button.SetState(&pressed);
  Canvas down(160, 48);
  PaintOn(button, down);
  EXPECT_EQ(down.At(12, 24), kRed);
  SaveArtifactPng(down.surface(), "button/icon-pressed");
}

TEST_F(ButtonPaintTest, PaintOutsideTheDirtyRectDrawsNothing) {
  CxButton button;
  Setup(button, CxRect(8, 8, 60, 40));
  Canvas canvas(160, 48);
  // The button ends at x 60 and the dirty area starts at 80, so they do not meet.
  button.Paint(&canvas.g, CxRect(0, 0, 160, 48), RECT{80, 0, 160, 48}, nullptr);
  EXPECT_EQ(canvas.At(12, 24) >> 24, 0u);
  button.Paint(&canvas.g, CxRect(0, 0, 160, 48), RECT{0, 0, 30, 48}, nullptr);
  EXPECT_EQ(canvas.At(12, 24), kBk[0]);
  // x 40 is inside the button but beyond the dirty edge at 30, so painting must be clipped there.
  EXPECT_EQ(canvas.At(40, 24) >> 24, 0u);
}

TEST_F(ButtonPaintTest, MarkupLinksAreRecordedAndTakePresses) {
  CxButton button;
  Setup(button, CxRect(0, 0, 160, 48));
  button.SetMarkup(true);
  button.SetTextFormat(0);
  button.SetText(L"See {a}details{/a}", false);
  Canvas canvas(160, 48);
  PaintOn(button, canvas);
  // An ASSERT, because the next line reads the first link and must not run without one.
  ASSERT_EQ(button.GetLinks().count, 1);
  const CxRect link = button.GetLinks().links[0].rect;
  int handled = 1;
  // Nobody listens to the button, yet a press on the link is taken.
  EXPECT_EQ(button.OnMessage(WM_LBUTTONDOWN, 0,
                             MAKELPARAM((link.left + link.right) / 2, (link.top + link.bottom) / 2),
                             &handled),
            1);
  EXPECT_EQ(button.OnMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(150, 40), &handled), 0);
  // A device name holding tags, escaped, is drawn as text: no link.
  button.SetText(EscapeMarkupText(L"{a}name{/a}"), false);
  Canvas again(160, 48);
  PaintOn(button, again);
  // The second paint replaces the recorded links, so the count falls from 1 to 0.
  EXPECT_EQ(button.GetLinks().count, 0);
}

}  // namespace
