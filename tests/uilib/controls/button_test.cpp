/*
 * Checks button behaviour without real input: mouse messages go straight into OnMessage, and the
 * tests read back the answer, the state, the press flag and the signals raised. Time comes from a
 * fake clock that a test moves by hand, which makes the drag delay exact to the millisecond.
 * Further tests compare icon rectangles, text insets and fitted sizes with computed numbers. The
 * clock hook and the screen DPI live outside the button, so the fixture resets both after each
 * test.
 */
#include "uilib/controls/button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/uilib/controls/button_fixtures.h"
#include "tests/uilib/windows/control_fixtures.h"
#include "uilib/base/dpi.h"

namespace {

using buttontest::SolidPngFile;
using ctrltest::CoreFixture;
using ctrltest::FakeOwner;

// Milliseconds. The button reads this through FakeClock, so a test sets it before sending the
// message that should see the new time.
DWORD g_now = 1000;
DWORD FakeClock() { return g_now; }

// Packs a point the way mouse messages carry it, x in the low word and y in the high word.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::BecomeUiThread();
    SetButtonClockForTesting(&FakeClock);
    g_now = 1000;
  }
  // Undoes what outlives a button: the clock hook and the DPI, which one test raises to 192. It
  // then pumps until pending bus work is gone and the timer is free.
  void TearDown() override {
    SetButtonClockForTesting(nullptr);
    SetScreenDpiForTesting(96);
    uitest::PumpUntil([] { return BusRegistry().Pending().empty() && IsGlobalTimerFree(-6, 0); });
  }
  void Place(CxButton& button, CxRect rect) {
    button.SetOwnerWindow(FakeOwner(), &f_.core);
    button.SetRect(&rect, false);
  }
  // Counts the signals of a button.
  void Listen(CxButton& button, bool drag) {
    // Records the sender, so a test can check which button clicked as well as how often.
    button.ConnectClick([this](CxAncestor* sender) { clicks.push_back(sender); });
    // The drag listener is optional because its presence changes the outcome: without one, a move
    // after the delay still ends in a click.
    if (drag) button.ConnectNoArg(kButtonDragSignal, [this] { ++drags; });
  }

  CoreFixture f_;
  std::vector<CxAncestor*> clicks;
  int drags = 0;
};

TEST_F(ButtonTest, NewButtonHasTheDocumentedDefaults) {
  CxButton button;
  EXPECT_EQ(button.GetClassName(), "Button");
  // 0x34 is DT_SINGLELINE (0x20), DT_WORDBREAK (0x10) and DT_VCENTER (0x04).
  EXPECT_EQ(button.GetTextFormat(), 0x34u);
  EXPECT_EQ(button.GetIconMode(), kIconRight);
  EXPECT_EQ(button.GetButtonImageMode(), 0);
  EXPECT_TRUE(button.GetUseCursor());
  ASSERT_EQ(button.Caption().colors.size(), 4u);
  for (ARGB colour : button.Caption().colors) EXPECT_EQ(colour, 0xFE181818u);
  // Without an icon the size is zero rather than an error, whichever flag is passed.
  EXPECT_EQ(button.GetIconSize(true).cx, 0);
  EXPECT_EQ(button.GetIconSize(false).cy, 0);
}

// One mouse message of a sequence; the time is in milliseconds after the base of 1000.
struct Step {
  enum Kind { kDown, kMove, kUp } kind;
  int x;
  int y;
  DWORD at;
};

// Plays each sequence on a new button at 10 to 110 by 10 to 40. A press gives a click or a drag,
// not both: pressed at 1000 and moved at 1101, 101 ms is past the delay of 100, so one drag is
// raised and the release does not click. A move at 1100 still leaves a click. Time alone is not
// enough, since a move to the very point of the press stays a click even after 500 ms.
TEST_F(ButtonTest, PressMoveReleaseSequences) {
  struct Case {
    std::string name;
    bool dragListener;
    std::vector<Step> steps;
    int clicks;
    int drags;
    int finalState;
  };
  const std::vector<Case> cases = {
      {"click", true, {{Step::kDown, 50, 20, 0}, {Step::kUp, 50, 20, 10}}, 1, 0, kStateHover},
      {"release outside",
       true,
       {{Step::kDown, 50, 20, 0}, {Step::kUp, 300, 20, 10}},
       0,
       0,
       kStateNormal},
      {"drag after the delay",
       true,
       {{Step::kDown, 50, 20, 0}, {Step::kMove, 60, 20, 150}, {Step::kUp, 60, 20, 160}},
       0,
       1,
       kStateHover},
      // The delay is 100 ms: a move at exactly 100 ms is still a click, one at 101 ms drags.
      {"move at exactly the delay",
       true,
       {{Step::kDown, 50, 20, 0}, {Step::kMove, 60, 20, 100}, {Step::kUp, 60, 20, 105}},
       1,
       0,
       kStateHover},
      {"move just past the delay",
       true,
       {{Step::kDown, 50, 20, 0}, {Step::kMove, 60, 20, 101}, {Step::kUp, 60, 20, 105}},
       0,
       1,
       kStateHover},
      {"move within the delay",
       true,
       {{Step::kDown, 50, 20, 0}, {Step::kMove, 60, 20, 50}, {Step::kUp, 60, 20, 60}},
       1,
       0,
       kStateHover},
      {"one drag per press",
       true,
       {{Step::kDown, 50, 20, 0},
        {Step::kMove, 60, 20, 150},
        {Step::kMove, 70, 25, 300},
        {Step::kUp, 70, 25, 310}},
       0,
       1,
       kStateHover},
      {"inside the press box",
       true,
       {{Step::kDown, 50, 20, 0}, {Step::kMove, 50, 20, 500}, {Step::kUp, 50, 20, 510}},
       1,
       0,
       kStateHover},
      {"nobody listens to drags",
       false,
       {{Step::kDown, 50, 20, 0}, {Step::kMove, 60, 20, 150}, {Step::kUp, 60, 20, 160}},
       1,
       0,
       kStateHover},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CxButton button;
    Place(button, CxRect(10, 10, 110, 40));
    // The counters belong to the fixture and would otherwise carry over from the previous case.
    clicks.clear();
    drags = 0;
    Listen(button, c.dragListener);
    int handled = 1;
    for (const Step& step : c.steps) {
      // The clock moves before the message is sent, because the button compares times while
      // handling it.
      g_now = 1000 + step.at;
      const LPARAM lp = At(step.x, step.y);
      if (step.kind == Step::kDown) button.OnMessage(WM_LBUTTONDOWN, 0, lp, &handled);
      if (step.kind == Step::kMove) button.OnMessage(WM_MOUSEMOVE, 0, lp, &handled);
      if (step.kind == Step::kUp) button.OnMessage(WM_LBUTTONUP, 0, lp, &handled);
    }
    EXPECT_EQ(static_cast<int>(clicks.size()), c.clicks);
    // Guards the index below, as a failed EXPECT above does not stop the loop.
    if (!clicks.empty()) {
      EXPECT_EQ(clicks[0], &button);
    }
    EXPECT_EQ(drags, c.drags);
    EXPECT_EQ(button.GetState(), c.finalState);
    // Whatever the outcome, the release must end the press, or a later move could still count as
    // part of it.
    EXPECT_FALSE(button.GetDragState().pressed);
  }
}

// A click needs a press that the button accepted. The press here arrives while it is disabled and
// is not recorded, so the release after enabling finds nothing to complete.
TEST_F(ButtonTest, PressOnDisabledButtonNeverClicksAfterEnabling) {
  CxButton button;
  Place(button, CxRect(10, 10, 110, 40));
  Listen(button, false);
  int downs = 0;
  button.ConnectLButtonDown([&] { ++downs; });
  button.SetEnable(false);
  int handled = 1;
  EXPECT_EQ(button.OnMessage(WM_LBUTTONDOWN, 0, At(50, 20), &handled), 0);
  EXPECT_FALSE(button.GetDragState().pressed);
  button.SetEnable(true);
  button.OnMessage(WM_LBUTTONUP, 0, At(50, 20), &handled);
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(downs, 0);
  // A disabled button raises nothing and answers 0 to every mouse handler.
  button.SetEnable(false);
  EXPECT_EQ(button.OnMessage(WM_MOUSEMOVE, 0, At(50, 20), &handled), 0);
  EXPECT_EQ(button.OnMessage(WM_RBUTTONUP, 0, At(50, 20), &handled), 0);
  EXPECT_EQ(button.GetState(), kStateDisabled);
}

// The answer to a press is 1 when a click, down or drag listener is connected and 0 otherwise; a
// hover listener does not count. The state turns to pressed in either case.
TEST_F(ButtonTest, PressAnswersWhetherAnybodyListens) {
  struct Case {
    std::string name;
    const char* event;
    int expected;
  };
  const std::vector<Case> cases = {
      {"nobody", nullptr, 0},
      {"click", kButtonClickSignal, 1},
      {"down", kButtonDownSignal, 1},
      {"drag", kButtonDragSignal, 1},
      {"hover only", kButtonHoverSignal, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CxButton button;
    Place(button, CxRect(0, 0, 100, 30));
    // An empty handler is enough, since being connected is what decides the answer.
    if (c.event != nullptr) button.ConnectNoArg(c.event, [] {});
    int handled = 1;
    EXPECT_EQ(button.OnMessage(WM_LBUTTONDOWN, 0, At(5, 5), &handled), c.expected);
    EXPECT_EQ(button.GetState(), kStatePressed);
  }
}

TEST_F(ButtonTest, RightReleaseHoverAndLeave) {
  CxButton button;
  Place(button, CxRect(0, 0, 100, 30));
  int rightUps = 0;
  int hovers = 0;
  int handled = 1;
  // With no listener the right release is answered with 0; the same message returns 1 once a
  // handler is connected below.
  EXPECT_EQ(button.OnMessage(WM_RBUTTONUP, 0, At(5, 5), &handled), 0);
  button.ConnectNoArg(kButtonRightUpSignal, [&] { ++rightUps; });
  button.OnMessage(WM_MOUSEMOVE, 0, At(5, 5), &handled);
  EXPECT_EQ(button.GetState(), kStateHover);
  EXPECT_EQ(button.OnMessage(WM_RBUTTONUP, 0, At(5, 5), &handled), 1);
  EXPECT_EQ(rightUps, 1);
  // A right release that was taken also drops the hover state, although the pointer has not left.
  EXPECT_EQ(button.GetState(), kStateNormal);

  button.ConnectNoArg(kButtonHoverSignal, [&] { ++hovers; });
  EXPECT_EQ(button.OnMessage(WM_MOUSEHOVER, 0, At(5, 5), &handled), 1);
  EXPECT_EQ(hovers, 1);
  button.SetEnable(false);
  button.OnMessage(WM_MOUSEHOVER, 0, At(5, 5), &handled);
  EXPECT_EQ(hovers, 1);
  button.SetEnable(true);

  button.OnMessage(WM_MOUSEMOVE, 0, At(5, 5), &handled);
  button.OnMessage(WM_LBUTTONDOWN, 0, At(5, 5), &handled);
  EXPECT_TRUE(button.GetDragState().pressed);
  // Leaving ends the press as well as the hover, so both the flag and the state are back to rest.
  EXPECT_EQ(button.OnMessage(WM_MOUSELEAVE, 0, 0, &handled), 1);
  EXPECT_FALSE(button.GetDragState().pressed);
  EXPECT_EQ(button.GetState(), kStateNormal);
}

// Positions follow from the 100 by 31 button and the 20 by 10 icon. Left: the spare height of 21
// gives 11 above, plus the top margin 4 makes 15. Right: 100 - 3 - 20 = 77. By margins, negative
// values count back from the far edge, so -30 becomes 70 and -12 becomes 31 - 12 = 19, while zero
// right and bottom margins keep the icon's own size. Beside the text, icon 20, gap 5 and text 40
// make 65, so the pair starts at 17 and an icon after the text at 17 + 45 = 62.
TEST_F(ButtonTest, IconRectByLayoutMode) {
  struct Case {
    std::string name;
    int mode;
    CxRect margins;
    bool fullHeight;
    CxRect expected;
  };
  // A 20 x 10 icon in a 100 x 31 button: the odd height difference puts the extra pixel above.
  const std::vector<Case> cases = {
      {"left", kIconLeft, CxRect(3, 4, 0, 0), false, CxRect(3, 15, 23, 25)},
      {"centre", kIconCentre, CxRect(3, 4, 0, 0), false, CxRect(43, 15, 63, 25)},
      {"right ignores the top margin", kIconRight, CxRect(3, 4, 0, 0), false,
       CxRect(77, 11, 97, 21)},
      {"right, full height", kIconRight, CxRect(3, 4, 0, 0), true, CxRect(77, 0, 97, 31)},
      {"margins, negative top", kIconByMargins, CxRect(5, -12, 0, 0), false, CxRect(5, 19, 25, 29)},
      {"margins, far edges", kIconByMargins, CxRect(-30, 2, -4, 20), false, CxRect(70, 2, 96, 20)},
      {"before the text", kIconBeforeText, CxRect(), false, CxRect(17, 11, 37, 21)},
      {"after the text", kIconAfterText, CxRect(), false, CxRect(62, 11, 82, 21)},
      {"unknown mode", 9, CxRect(), false, CxRect(0, 0, 0, 0)},
  };
  CxButton button;
  button.SetIconImage(0, StImageSource{-1, L"", SolidPngFile(20, 10, 0xFF00FF00)});
  ASSERT_EQ(button.GetIconSize(false).cx, 20);
  const CxRect rect(0, 0, 100, 31);
  button.SetRect(&rect, false);
  // Set by hand so the two modes beside the text have a fixed width to work from, independent of
  // font measurement.
  button.Caption().textWidth = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    button.SetIconMargins(c.margins);
    const CxRect got = button.GetIconRect(c.mode, button.GetIcon(0), c.fullHeight);
    EXPECT_EQ(got.left, c.expected.left);
    EXPECT_EQ(got.top, c.expected.top);
    EXPECT_EQ(got.right, c.expected.right);
    EXPECT_EQ(got.bottom, c.expected.bottom);
  }
  // A missing icon gives a null rectangle, so callers need no check of their own before asking.
  EXPECT_TRUE(button.GetIconRect(kIconLeft, nullptr, false).IsNull());
}

// The insets and the icon rectangle must use the same scaled gap, or text and icon would overlap
// or drift apart at higher DPI. At 96 DPI the pair is 65 wide in 200 and starts at 67: an icon
// before the text ends at 87 and the text starts at 92.
TEST_F(ButtonTest, CaptionBesideIconKeepsClearOfTheIconAboveNinetySixDpi) {
  for (int dpi : {96, 144, 192}) {
    SCOPED_TRACE(dpi);
    SetScreenDpiForTesting(dpi);
    for (int mode : {kIconBeforeText, kIconAfterText}) {
      // A new button for each DPI and mode, so no size worked out under the previous DPI is
      // reused.
      CxButton button;
      button.SetIconImage(0, StImageSource{-1, L"", SolidPngFile(20, 10, 0xFF0000FF)});
      button.SetIconMode(mode);
      button.Caption().textWidth = 40;
      const CxRect rect(0, 0, 200, 30);
      button.SetRect(&rect, false);
      const CxRect icon = button.GetIconRect(mode, button.GetIcon(0), false);
      const int textLeft = button.GetTextInsets().left;
      // The gap is 5 at 96 DPI and 10 at 192.
      const int gap = ScaleByDpi(5);
      if (mode == kIconBeforeText) {
        EXPECT_EQ(textLeft, icon.right + gap);
      } else {
        EXPECT_EQ(textLeft + 40 + gap, icon.left);
      }
    }
  }
}

// Icon and caption are centred as a pair, so the icon's place depends on the caption width. A font
// change must therefore measure the caption again; with the old width the late button would place
// its icon differently from the early one.
TEST_F(ButtonTest, IconBesideTextFollowsAFontChange) {
  for (int mode : {kIconBeforeText, kIconAfterText}) {
    SCOPED_TRACE(mode);
    const CxRect rect(0, 0, 300, 30);
    // One button gets its font after the caption, the other before: both draw alike.
    CxButton late;
    CxButton early;
    early.SetFontSize(30);
    for (CxButton* button : {&late, &early}) {
      button->SetIconImage(0, StImageSource{-1, L"", SolidPngFile(20, 10, 0xFF0000FF)});
      button->SetIconMode(mode);
      button->SetRect(&rect, false);
      button->SetText(L"Share the screen", false);
    }
    // Kept before the font grows, to show that the width really is measured again.
    const int smallWidth = late.Caption().textWidth;
    late.SetFontSize(30);
    const CxRect icon = late.GetIconRect(mode, late.GetIcon(0), false);
    EXPECT_GT(late.Caption().textWidth, smallWidth);
    EXPECT_EQ(late.Caption().textWidth, early.Caption().textWidth);
    EXPECT_EQ(icon.left, early.GetIconRect(mode, early.GetIcon(0), false).left);
    EXPECT_EQ(late.GetTextInsets().left, early.GetTextInsets().left);
  }
}

TEST_F(ButtonTest, TextColoursAllTakeNormalForTransparentStates) {
  CxButton button;
  // 0x00FFFFFF has alpha 0 and so counts as transparent despite its white colour bits; hover and
  // disabled fall back to the normal colour.
  button.SetTextColors(StStateColors{0xFF112233, 0x00FFFFFF, 0xFF445566, 0, true});
  EXPECT_EQ(button.Caption().colors[1], 0xFF112233u);
  EXPECT_EQ(button.Caption().colors[2], 0xFF445566u);
  EXPECT_EQ(button.Caption().colors[3], 0xFF112233u);
  // With the flag false the normal colour changes but hover keeps its earlier value, even though
  // an opaque hover colour is passed.
  button.SetTextColors(StStateColors{0xFF000001, 0xFF000002, 0, 0, false});
  EXPECT_EQ(button.Caption().colors[0], 0xFF000001u);
  EXPECT_EQ(button.Caption().colors[1], 0xFF112233u);
}

// Passing true to SetText fits the button to its caption plus the text insets. The width is
// replaced, while the height grows if needed but does not shrink: the tall button stays 60 high,
// and the flat one, starting from nothing, must exceed its insets of 3 + 2.
TEST_F(ButtonTest, AutoSizeFitsTheCaptionAndKeepsATallerHeight) {
  ctrltest::NeedDisplay();
  CxButton tall;
  Place(tall, CxRect(10, 10, 20, 70));
  // The insets must be in place before SetText, which does the fitting. Left 4 and right 6 add the
  // 10 expected in the width below.
  tall.SetTextRect(CxRect(4, 3, 6, 2), false);
  tall.SetText(L"Share screen", true);
  const CxRect fitted = *tall.GetRect();
  EXPECT_GT(fitted.Width(), 10 + 20);
  EXPECT_EQ(fitted.Height(), 60);

  CxButton flat;
  Place(flat, CxRect(10, 10, 10, 10));
  flat.SetTextRect(CxRect(4, 3, 6, 2), false);
  flat.SetText(L"Share screen", true);
  const CxRect grown = *flat.GetRect();
  EXPECT_EQ(grown.Width(), fitted.Width());
  EXPECT_GT(grown.Height(), 5);
  EXPECT_LT(grown.Height(), 60);

  // The maximum width caps the fit; the fit rect keeps the height.
  CxButton capped;
  Place(capped, CxRect(0, 0, 0, 0));
  // Caps the width at 25; the height limit is too large to matter.
  const CxSize max(25, 100000);
  capped.SetMaxSize(&max, false);
  capped.SetText(L"A much longer caption than that", true);
  EXPECT_EQ(capped.GetRect()->Width(), 25);
  EXPECT_EQ(tall.GetFitRect().Height(), 60);
  EXPECT_EQ(tall.GetFitRect().Width(), fitted.Width());
}

// Width and height are each the largest over the images, even from different ones: 30 by 20 and 24
// by 26 give 30 by 26. The left and top corner passed to Create is kept.
TEST_F(ButtonTest, CreateWithEmptyRectFitsTheLargestImage) {
  CxButton button;
  button.SetButtonImage(0, StImageSource{-1, L"", SolidPngFile(30, 20, 0xFFFF0000)});
  button.SetButtonImage(1, StImageSource{-1, L"", SolidPngFile(24, 26, 0xFFFF0000)});
  EXPECT_EQ(button.Create(FakeOwner(), CxRect(5, 6, 0, 0), 0), 0);
  const CxRect& rect = *button.GetRect();
  EXPECT_EQ(rect.left, 5);
  EXPECT_EQ(rect.top, 6);
  EXPECT_EQ(rect.Width(), 30);
  EXPECT_EQ(rect.Height(), 26);
  EXPECT_EQ(button.GetOwnerHwnd(), FakeOwner());
  button.FitToImages(true);
  EXPECT_EQ(button.GetRect()->Width(), 30);
}

TEST_F(ButtonTest, DestroyEmptiesTheButton) {
  CxButton button;
  Place(button, CxRect(0, 0, 50, 20));
  button.SetButtonImage(0, StImageSource{-1, L"", SolidPngFile(30, 20, 0xFFFF0000)});
  int handled = 1;
  EXPECT_EQ(button.OnDestroy(0, 0, &handled), 1);
  // The handler answers 1 yet clears the flag it was given as 1, so both values have to be
  // checked.
  EXPECT_EQ(handled, 0);
  EXPECT_TRUE(button.GetRect()->IsNull());
  EXPECT_EQ(button.GetButtonImage(0), nullptr);
  EXPECT_EQ(button.GetOwnerHwnd(), nullptr);
}

}  // namespace
