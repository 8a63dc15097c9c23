/*
 * Static labels are driven through creation, text fitting, painting and link clicks, using a fake
 * owner window and an off-screen canvas instead of a real window. The fixture's core ties them
 * together: a label attached to it can measure and draw text, and its repaint requests show up as
 * rects on the fixture's fake window. Links exist only after a paint, so the markup tests paint
 * first and then look at the links or send mouse messages.
 */
#include "uilib/controls/static_label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/screenshot.h"
#include "tests/uilib/controls/button_fixtures.h"
#include "tests/uilib/windows/control_fixtures.h"
#include "uilib/render/markup_tag.h"

namespace {

using buttontest::Canvas;

class LabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctrltest::NeedDisplay();
    uitest::BecomeUiThread();
    f_.core.SetPaintRect(CxRect(0, 0, 200, 60));
  }
  // Attaching the core after Create is what lets the label draw; a label that is only created
  // paints nothing, as WithoutWindowCoreNothingIsDrawn shows.
  void Show(CxStatic& label, CxRect rect) {
    label.Create(ctrltest::FakeOwner(), rect, 0);
    label.SetOwnerWindow(ctrltest::FakeOwner(), &f_.core);
  }
  void PaintOn(CxStatic& label, Canvas& canvas) {
    const CxRect all(0, 0, 200, 60, true);
    // The null last argument makes this a plain paint; passing a CxSize there returns the text's
    // measured size, as the several-lines test does.
    label.Paint(&canvas.g, all, all.ToRect(), nullptr);
  }
  ctrltest::CoreFixture f_;
};

TEST_F(LabelTest, DefaultsAndCreate) {
  CxStatic label;
  EXPECT_EQ(label.GetClassName(), "Static");
  // 0x25 is DT_CENTER (1), DT_VCENTER (4) and DT_SINGLELINE (0x20) together.
  EXPECT_EQ(label.GetTextFormat(), 0x25u);
  EXPECT_EQ(label.GetTextColor(), 0xFE181818u);
  EXPECT_FALSE(label.IsInteractive());
  label.Create(ctrltest::FakeOwner(), CxRect(0, 0, 34, 20), 0);
  EXPECT_EQ(label.GetRect()->Width(), 34);
  EXPECT_EQ(label.GetRect()->Height(), 20);
  EXPECT_EQ(label.GetOwnerHwnd(), ctrltest::FakeOwner());
  CxStatic empty;
  // Right and bottom lie before left and top here; the reported size must be 0 by 0, not -3 by -4.
  empty.Create(ctrltest::FakeOwner(), CxRect(3, 4, 0, 0), 0);
  EXPECT_EQ(empty.GetRect()->Width(), 0);
  EXPECT_EQ(empty.GetRect()->Height(), 0);
}

TEST_F(LabelTest, FitToTextKeepsSingleLineHeightAndPadsSeveralLines) {
  CxStatic one;
  Show(one, CxRect(0, 0, 10, 40));
  // The true argument asks for a fit: the width grows from 10 to the text's, while the height of
  // 40 given at creation stays.
  one.SetText(L"One line", true);
  EXPECT_GT(one.GetRect()->Width(), 20);
  EXPECT_EQ(one.GetRect()->Height(), 40);

  CxStatic flat;
  // With no height to keep, the fit takes the line's own height. The width must match the first
  // label's, so it does not depend on the height.
  Show(flat, CxRect(0, 0, 0, 0));
  flat.SetText(L"One line", true);
  const int lineHeight = flat.GetRect()->Height();
  EXPECT_GT(lineHeight, 5);
  EXPECT_EQ(flat.GetRect()->Width(), one.GetRect()->Width());

  CxStatic two;
  Show(two, CxRect(0, 0, 0, 40));
  two.SetTextFormat(0x10);  // word break, several lines
  two.SetText(L"One line\nTwo lines", true);
  CxSize measured;
  Canvas canvas(10, 10);
  // Measures the same text again to get the expected value: with several lines the height becomes
  // the text's plus 6, and the initial 40 is not kept.
  two.Paint(&canvas.g, CxRect(0, 0, 10, 10), RECT{0, 0, 10, 10}, &measured);
  EXPECT_EQ(two.GetRect()->Height(), measured.cy + 6);
}

TEST_F(LabelTest, FitWidthTakesMinimumThenMaximum) {
  struct Case {
    std::string name;
    int min;
    int max;
    int expected;  // -1: the measured width
  };
  // The maximum is applied after the minimum, so 500 against 40 gives 40. A maximum of 100000
  // stands for no limit in practice.
  const std::vector<Case> cases = {
      {"measured", 0, 100000, -1}, {"minimum", 500, 100000, 500}, {"maximum wins", 500, 40, 40}};
  int measured = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CxStatic label;
    Show(label, CxRect(0, 0, 0, 0));
    const CxSize min(c.min, 0);
    const CxSize max(c.max, 100000);
    // The limits go in before the text, because the fit happens inside SetText.
    label.SetMinSize(&min, false);
    label.SetMaxSize(&max, false);
    label.SetText(L"Measured", true);
    if (c.expected < 0) {
      measured = label.GetRect()->Width();
      EXPECT_GT(measured, 10);
    } else {
      EXPECT_EQ(label.GetRect()->Width(), c.expected);
    }
  }
}

TEST_F(LabelTest, SameTextWithoutFitNeitherMeasuresNorRepaints) {
  CxStatic label;
  Show(label, CxRect(0, 0, 0, 0));
  label.SetText(L"Same", false);
  // Counted after the first SetText, so that only repaints caused by repeating the same text show
  // up.
  const size_t repaints = f_.window.rects.size();
  label.SetText(L"Same", false);
  EXPECT_EQ(f_.window.rects.size(), repaints);
  EXPECT_EQ(label.GetRect()->Width(), 0);
  // Asking for a fit must measure and repaint even though the text is unchanged.
  label.SetText(L"Same", true);
  EXPECT_GT(label.GetRect()->Width(), 0);
  EXPECT_GT(f_.window.rects.size(), repaints);
}

TEST_F(LabelTest, PaintsBackgroundAndTextAtItsOffset) {
  CxStatic label;
  Show(label, CxRect(10, 10, 190, 50));
  // The first colour is the normal one and the last the disabled one. The middle two are equal, so
  // the hover check cannot tell them apart.
  label.SetBkColors(0xFFF0F0F0, 0xFFD0E8FF, 0xFFD0E8FF, 0xFFCCCCCC);
  label.SetTextColor(0xFFFF0000);
  label.SetFontSize(18);
  label.SetTextFormat(DT_VCENTER | DT_SINGLELINE);
  // Without DT_CENTER the text starts at the label's left edge, so the offset puts it at 10 + 100
  // = 110. The empty area checked below stops at 108, just short of that.
  label.SetTextOffset(100, 0);
  label.SetText(L"Label 标签", false);
  Canvas canvas(200, 60);
  PaintOn(label, canvas);
  EXPECT_EQ(canvas.At(12, 12), 0xFFF0F0F0u);
  EXPECT_EQ(canvas.CountNear(CxRect(10, 10, 108, 50), 0xFFFF0000), 0);
  EXPECT_GT(canvas.CountNear(CxRect(110, 10, 190, 50), 0xFFFF0000), 20);
  SaveArtifactPng(canvas.surface(), "label/normal");
  int hover = kStateHover;
  label.SetState(&hover);
  Canvas hovered(200, 60);
  PaintOn(label, hovered);
  EXPECT_EQ(hovered.At(12, 12), 0xFFD0E8FFu);
  SaveArtifactPng(hovered.surface(), "label/hover");
  // Hover is not cleared first; the disabled colour must show all the same.
  label.SetEnable(false);
  Canvas disabled(200, 60);
  PaintOn(label, disabled);
  EXPECT_EQ(disabled.At(12, 12), 0xFFCCCCCCu);
  SaveArtifactPng(disabled.surface(), "label/disabled");
}

TEST_F(LabelTest, WithoutWindowCoreNothingIsDrawn) {
  CxStatic label;
  label.Create(ctrltest::FakeOwner(), CxRect(0, 0, 100, 40), 0);
  label.SetBkColors(0xFFF0F0F0, 0, 0, 0);
  label.SetText(L"x", false);
  Canvas canvas(200, 60);
  PaintOn(label, canvas);
  // An alpha of 0 means that the background was not painted here either.
  EXPECT_EQ(canvas.At(5, 5) >> 24, 0u);
}

TEST_F(LabelTest, MarkupLinksAreRecordedAtMostTenAndReachTheCallback) {
  CxStatic label;
  Show(label, CxRect(0, 0, 200, 60));
  label.SetMarkup(true);
  label.SetTextFormat(0);
  label.SetFontSize(8);
  std::wstring text;
  // Twelve links, two more than the label may record.
  for (int i = 0; i < 12; ++i) text += L"{a}L" + std::to_wstring(i) + L"{/a}";
  label.SetText(text, false);
  Canvas canvas(200, 60);
  PaintOn(label, canvas);
  // Stops the test here if no link was recorded, since links[0] is read below.
  ASSERT_GT(label.GetLinks().count, 0);
  EXPECT_LE(label.GetLinks().count, 10);
  EXPECT_TRUE(label.IsInteractive());
  std::vector<std::wstring> hits;
  label.SetLinkCallback([&](StTextLink link) { hits.push_back(link.text); });
  const CxRect& first = label.GetLinks().links[0].rect;
  // Mouse messages carry x in the low word and y in the high word; this is the middle of the first
  // link.
  const LPARAM inside = MAKELPARAM((first.left + first.right) / 2, (first.top + first.bottom) / 2);
  int handled = 1;
  EXPECT_EQ(label.OnMessage(WM_MOUSEMOVE, 0, inside, &handled), 1);
  // The release alone fires the callback, with no button-down before it.
  EXPECT_EQ(label.OnMessage(WM_LBUTTONUP, 0, inside, &handled), 1);
  EXPECT_EQ(hits.size(), 1u);
  // The far corner lies outside the links: the message is answered with 0 and the callback is not
  // called again.
  EXPECT_EQ(label.OnMessage(WM_LBUTTONUP, 0, MAKELPARAM(199, 59), &handled), 0);
  EXPECT_EQ(hits.size(), 1u);
}

TEST_F(LabelTest, OutsideTextEscapedForMarkupIsDrawnAsText) {
  // A device name holding tags: escaped, it shows its braces and records no link.
  CxStatic label;
  Show(label, CxRect(0, 0, 200, 60));
  label.SetMarkup(true);
  label.SetText(EscapeMarkupText(L"{a}evil{/a}"), false);
  Canvas canvas(200, 60);
  PaintOn(label, canvas);
  EXPECT_EQ(label.GetLinks().count, 0);
  EXPECT_FALSE(label.IsInteractive());
}

}  // namespace
