/*
 * Rows of child controls are arranged here and their rects compared with worked-out positions.
 * Children are added with a starting size, then the row gets its own rect, which sets off the
 * arranging; the layout mode and flags decide how widths are shared and whether the height comes
 * from the children. Several tests shrink a child by hand and look whether the next pass restores
 * it, which tells a skipped layout from one that ran.
 */
#include "uilib/controls/tab.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/uilib/windows/control_fixtures.h"
#include "uilib/base/dpi.h"

namespace {

class TabTest : public ::testing::Test {
 protected:
  void SetUp() override { uitest::BecomeUiThread(); }
  // The DPI outlives a single test, so it is put back to 96 for those that follow.
  void TearDown() override { SetScreenDpiForTesting(96); }

  // A child of size w x h (owned by the row once added).
  static CxAncestor* Child(CxTab& row, int w, int h) {
    auto* child = new CxAncestor();
    const CxRect rect(0, 0, w, h);
    child->SetRect(&rect, false);
    row.AddChild(child, true);
    return child;
  }
};

TEST_F(TabTest, NewRowFillsAndSettingItsRectArranges) {
  CxTab row;
  EXPECT_EQ(row.GetClassName(), "Tab");
  EXPECT_EQ(row.GetLayoutMode(), kRowFill);
  EXPECT_EQ(row.GetGap(), 0);
  std::vector<CxAncestor*> children = {Child(row, 1, 1), Child(row, 1, 1), Child(row, 1, 1)};
  const CxRect rect(0, 0, 100, 24);
  row.SetRect(&rect, false);
  // 100 pixels over three children is 33 each with 1 left over, which goes to the first: 34, 33,
  // 33, hence the lefts 0, 34 and 67.
  const int lefts[] = {0, 34, 67};
  const int widths[] = {34, 33, 33};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(children[i]->GetRect()->left, lefts[i]);
    EXPECT_EQ(children[i]->GetRect()->Width(), widths[i]);
    EXPECT_EQ(children[i]->GetRect()->Height(), 24);
  }
  // The same rect with no layout pending leaves the children alone.
  row.SetNeedLayout(false, true);
  const CxRect moved(0, 0, 5, 5);
  // A hand-set width of 5 is the probe: it survives if the row skips its layout and turns back
  // into 34 if it runs.
  children[0]->SetRect(&moved, false);
  row.SetRect(&rect, false);
  EXPECT_EQ(children[0]->GetRect()->Width(), 5);
  // A pending layout arranges again.
  row.SetNeedLayout(true, true);
  row.SetRect(&rect, false);
  EXPECT_EQ(children[0]->GetRect()->Width(), 34);
}

TEST_F(TabTest, GapIsScaledAndGivenToPlacedChildren) {
  // 144 DPI is 1.5 times 96, so a gap of 8 is stored as 12. That gap then replaces the placed
  // child's own left of 5.
  SetScreenDpiForTesting(144);
  CxTab row;
  row.SetGap(8);
  EXPECT_EQ(row.GetGap(), 12);
  CxAncestor* placed = Child(row, 10, 10);
  const CxRect pos(5, 0, 0, 0);
  placed->SetPos(&pos, false);
  Child(row, 1, 1);
  const CxRect rect(0, 0, 100, 24);
  row.SetRect(&rect, false);
  EXPECT_EQ(placed->GetOffset()->left, 12);
}

TEST_F(TabTest, ContentHeightFromChildrenOnlyWithAContentFlag) {
  CxTab row;
  row.SetLayoutMode(kRowFlow);
  Child(row, 40, 20);
  Child(row, 60, 26);
  const CxRect rect(10, 5, 110, 15);
  row.SetRect(&rect, false);
  // Without the flag this is the row's own height, 15 - 5 = 10. With it, the children fill one
  // line exactly (40 + 60 = 100), so the taller one counts: 26.
  EXPECT_EQ(row.GetContentHeight(), 10);
  row.ModifyFlags(kRowHeightFromContent, 0);
  EXPECT_EQ(row.GetContentHeight(), 26);
  CxRect out;
  row.CalcAutoSize(&rect, &out, false);
  EXPECT_EQ(out.Height(), 26);
  EXPECT_EQ(out.Width(), 100);  // the width stays without the width flag
  row.ModifyFlags(kRowWidthFromContent, 0);
  const CxSize min(0, 40);
  row.SetMinSize(&min, false);
  // The minimum height lifts 26 to 40, and passing true also stores the result in the row itself.
  row.CalcAutoSize(&rect, &out, true);
  EXPECT_EQ(out.Height(), 40);
  EXPECT_EQ(row.GetRect()->Height(), 40);
  // Any other mode arranges nothing: the measured height is 0.
  row.SetLayoutMode(2);
  EXPECT_EQ(row.GetContentHeight(), 0);
}

TEST_F(TabTest, BubbleLaysItselfOutOnEveryPass) {
  CxBubbleCtrl bubble;
  EXPECT_EQ(bubble.GetClassName(), "Tab");
  CxAncestor* child = Child(bubble, 1, 1);
  const CxRect pos(0, 0, 80, 20);
  bubble.SetPos(&pos, false);
  const CxRect parent(10, 10, 300, 100);
  bubble.CalcLayout(&parent);
  EXPECT_EQ(bubble.GetRect()->Width(), 80);
  EXPECT_EQ(child->GetRect()->Width(), 80);
  EXPECT_FALSE(bubble.IsLayoutDue());
  // No layout pending, yet the next pass arranges again.
  const CxRect shrunk(0, 0, 3, 3);
  child->SetRect(&shrunk, false);
  const CxRect moved(20, 20, 300, 100);
  // The bubble arranges its child again although no layout is due, so the shrunk width of 3 goes
  // back to 80.
  bubble.CalcLayout(&moved);
  EXPECT_EQ(bubble.GetRect()->left, 20);
  EXPECT_EQ(child->GetRect()->Width(), 80);
}

}  // namespace
