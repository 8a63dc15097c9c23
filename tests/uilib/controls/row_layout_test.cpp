/*
 * Checks how ArrangeRow divides a row among its children, using bare controls without a window.
 * Each test builds a Row, picks a mode, calls ArrangeRow and compares the rectangles and offsets
 * left on the children. A null output rectangle makes the call place the children; with one given
 * it only measures, unless the last argument asks for placing too.
 */
#include "uilib/controls/row_layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uilib/windows/ancestor.h"

namespace {

// Only widths are limited. A case names the leading fields it needs, so {0, 10} caps a child at 10
// and {150} sets a minimum.
struct Limits {
  int min = 0;
  int max = 100000;
  bool visible = true;
  bool placed = false;
};

// A row control at rect and its children with the given limits.
struct Row {
  // The width and height are what each child has before the layout; an odd size such as 7 x 7
  // shows later whether it was touched.
  Row(const CxRect& rect, const std::vector<Limits>& limits, int width = 0, int height = 0) {
    row.SetRect(&rect, false);
    for (const Limits& l : limits) {
      auto child = std::make_unique<CxAncestor>();
      const CxSize min(l.min, 0);
      const CxSize max(l.max, 100000);
      child->SetMinSize(&min, false);
      child->SetMaxSize(&max, false);
      const CxRect own(0, 0, width, height);
      child->SetRect(&own, false);
      if (l.placed) {
        const CxRect pos(5, 0, 0, 0);
        child->SetPos(&pos, false);
      }
      child->CxCtrlPosition::SetVisible(l.visible);
      // The raw pointer is taken before the move below empties child; owned keeps the object alive
      // for as long as the arrangement refers to it.
      arrangement.children.push_back(child.get());
      owned.push_back(std::move(child));
    }
    // This points into the Row itself, so a Row must stay where it was built.
    arrangement.row = &row;
  }
  CxAncestor row;
  std::vector<std::unique_ptr<CxAncestor>> owned;
  StRowArrangement arrangement;
};

TEST(RowLayoutTest, FillSharesTheRowWithinEachChildsLimits) {
  struct Case {
    std::string name;
    std::vector<Limits> children;
    std::vector<int> lefts;   // -1: left alone
    std::vector<int> widths;  // -1: left alone
  };
  // Three free children of 100 get 33 each and the first takes the spare pixel. With the first
  // capped at 10, the other two share 90 as 45 each. A minimum of 150 wins over the row's width of
  // 100.
  const std::vector<Case> cases = {
      {"three free children", {{}, {}, {}}, {0, 34, 67}, {34, 33, 33}},
      {"first capped at 10", {{0, 10}, {}, {}}, {0, 10, 55}, {10, 45, 45}},
      // The remainder pixel passes over a child already at its maximum.
      {"remainder skips a child at its maximum", {{0, 33}, {}, {}}, {0, 33, 67}, {33, 34, 33}},
      {"minimum past the edge", {{150}}, {0}, {150}},
      {"invisible child takes no room", {{}, {0, 100000, false}, {}}, {0, -1, 50}, {50, -1, 50}},
      {"placed child only gets the gap", {{0, 100000, true, true}, {}}, {-1, 0}, {-1, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Row row(CxRect(0, 0, 100, 30), c.children, 7, 7);
    row.arrangement.mode = kRowFill;
    row.arrangement.gap = 12;
    ArrangeRow(row.arrangement, *row.row.GetRect(), nullptr, false);
    for (size_t i = 0; i < c.children.size(); ++i) {
      SCOPED_TRACE(i);
      const CxRect& rect = *row.owned[i]->GetRect();
      if (c.lefts[i] < 0) {
        EXPECT_EQ(rect.Width(), 7);  // untouched
      } else {
        EXPECT_EQ(rect.left, c.lefts[i]);
        EXPECT_EQ(rect.Width(), c.widths[i]);
        EXPECT_EQ(rect.Height(), 30);
        EXPECT_EQ(row.owned[i]->GetOffset()->left, c.lefts[i]);
      }
      if (c.children[i].placed) {
        // The offset was 5 before the call, so 12 can only come from the gap.
        EXPECT_EQ(row.owned[i]->GetOffset()->left, 12);
      }
    }
  }
}

TEST(RowLayoutTest, FillMeasuresWithoutPlacingUnlessAsked) {
  Row row(CxRect(0, 0, 100, 30), {{150}}, 7, 7);
  CxRect out;
  ArrangeRow(row.arrangement, *row.row.GetRect(), &out, false);
  // The measured right edge follows the child's minimum of 150, past the row's 100.
  EXPECT_EQ(out.right, 150);
  EXPECT_EQ(row.owned[0]->GetRect()->Width(), 7);
  ArrangeRow(row.arrangement, *row.row.GetRect(), &out, true);
  EXPECT_EQ(row.owned[0]->GetRect()->Width(), 150);
}

TEST(RowLayoutTest, FlowPlacesChildrenAtTheirOwnSize) {
  Row row(CxRect(10, 5, 110, 35), {{}, {}}, 0, 0);
  const CxRect first(0, 0, 40, 20);
  const CxRect second(0, 0, 60, 26);
  row.owned[0]->SetRect(&first, false);
  row.owned[1]->SetRect(&second, false);
  row.arrangement.mode = kRowFlow;
  CxRect out;
  ArrangeRow(row.arrangement, *row.row.GetRect(), &out, false);
  EXPECT_EQ(out.left, 10);
  EXPECT_EQ(out.right, 110);
  // The tallest child, 26, sets the bottom, counted from the row's top at 5.
  EXPECT_EQ(out.bottom, 5 + 26);
  // Measuring alone moves nobody.
  EXPECT_EQ(row.owned[1]->GetOffset()->left, 0);
  ArrangeRow(row.arrangement, *row.row.GetRect(), nullptr, false);
  EXPECT_EQ(row.owned[0]->GetOffset()->left, 0);
  // Offsets are relative to the row: the second child starts after the first one's 40, not at 50.
  EXPECT_EQ(row.owned[1]->GetOffset()->left, 40);
  CxRect wide(10, 5, 60, 35);
  row.row.SetRect(&wide, false);
  ArrangeRow(row.arrangement, wide, &out, false);
  EXPECT_EQ(out.right, 110);  // children run past the row's edge
}

TEST(RowLayoutTest, OtherModesAndEmptyRows) {
  Row row(CxRect(0, 0, 100, 30), {{}}, 7, 7);
  row.arrangement.mode = 2;
  // Distinct values show that an unhandled mode leaves the output alone, even with placing asked
  // for.
  CxRect out(1, 2, 3, 4);
  ArrangeRow(row.arrangement, *row.row.GetRect(), &out, true);
  EXPECT_EQ(out.right, 3);
  EXPECT_EQ(out.Height(), 2);
  EXPECT_EQ(row.owned[0]->GetRect()->Width(), 7);
  Row empty(CxRect(0, 0, 100, 30), {});
  ArrangeRow(empty.arrangement, *empty.row.GetRect(), &out, false);
  // Without children the measured rectangle is the row's own, replacing the 3 and 4 left from
  // above.
  EXPECT_EQ(out.right, 100);
  EXPECT_EQ(out.bottom, 30);
}

}  // namespace
