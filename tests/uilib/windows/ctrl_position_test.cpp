/*
 * Checks the arithmetic that turns a control's position record and its parent's rect into the
 * control's rect, and the rules by which the record decides when that has to be done again. A
 * table feeds LayoutControlRect directly; the other tests work on a single CxCtrlPosition, mostly
 * setting a value, running CalcLayout to clear the due mark and looking at the mark after the next
 * change. No window is needed, and values are passed unscaled except in the one test about DPI.
 */
#include "uilib/windows/ctrl_position.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uilib/base/dpi.h"

namespace {

// One row of the table: the inputs of a layout and the rect they must give.
struct LayoutCase {
  std::string name;
  CxRect parent;
  // Left and top count from the parent's left and top if positive, and back from its right and
  // bottom if negative. Right and bottom follow the same rule, but 0 there means not given, so the
  // size comes from elsewhere.
  CxRect position;
  CxRect margin;
  uint32_t align;
  // Each axis stands alone, and 0 means not fixed: {70, 0} sets the width to 70 and leaves the
  // height to the other rules.
  CxSize fixed;
  CxSize maxSize;
  CxRect offset;
  // Supplies the width and height for an axis that nothing else decides.
  CxRect current;
  CxRect expected;
};

// Fills the caller's record and returns its address, so the call can stand directly in the
// argument list. The record must outlive the use of that pointer.
CxCtrlPosition* Record(const LayoutCase& c, CxCtrlPosition& record) {
  record.SetRect(&c.current, false);
  record.SetPos(&c.position, false);
  record.SetMargin(&c.margin, false);
  record.SetAlign(c.align);
  record.SetFixedSize(&c.fixed);
  record.SetMaxSize(&c.maxSize, false);
  record.SetOffset(&c.offset, false);
  return &record;
}

// The same limit a new record starts with, too large to cut any rect in the table.
const CxSize kNoMax(100000, 100000);
// 300 x 200 and away from the origin, so that mistaking a width for a right edge gives a wrong
// result.
const CxRect kParent(100, 100, 400, 300);

// Example for negative values: left -50 with margin 5 gives 400 - 50 + 5 = 355, while top -30
// gives 300 - 30 = 270 without its margin. On the other side, right -10 with margin 4 gives 400 -
// 10 - 4 = 386.
TEST(CtrlPosition, LayoutControlRectTable) {
  // Centring halves the free space in whole numbers: (301 - 100) / 2 gives 100, and (99 - 100) / 2
  // gives 0 rather than -1. An offset of 30 first narrows a base of 300 to 270, so the left edge
  // is 30 + (270 - 100) / 2 = 115.
  const std::vector<LayoutCase> cases = {
      {"measured from the current size",
       kParent,
       {10, 20, 0, 0},
       {},
       0,
       {},
       kNoMax,
       {},
       {0, 0, 80, 30},
       {110, 120, 190, 150}},
      {"negative left adds the margin, negative top does not",
       kParent,
       {-50, -30, 0, 0},
       {5, 5, 0, 0},
       0,
       {},
       kNoMax,
       {},
       {0, 0, 20, 10},
       {355, 270, 375, 280}},
      {"negative right subtracts the margin, negative bottom does not",
       kParent,
       {0, 0, -10, -10},
       {0, 0, 4, 4},
       0,
       {},
       kNoMax,
       {},
       {},
       {100, 100, 386, 290}},
      {"positive right ignores the margin",
       kParent,
       {10, 0, 50, 40},
       {5, 0, 0, 0},
       0,
       {},
       kNoMax,
       {},
       {},
       {115, 100, 150, 140}},
      {"fixed width wins over stretch and position",
       kParent,
       {0, 0, 50, 0},
       {},
       kAlignStretchRight,
       {70, 0},
       kNoMax,
       {},
       {0, 0, 10, 10},
       {100, 100, 170, 110}},
      {"fixed height wins over stretch and position",
       kParent,
       {0, 0, 0, 60},
       {},
       kAlignStretchBottom,
       {0, 25},
       kNoMax,
       {},
       {0, 0, 10, 10},
       {100, 100, 110, 125}},
      {"stretch to the parent's edges less the margins",
       kParent,
       {0, 0, 0, 0},
       {2, 3, 4, 5},
       kAlignStretchRight | kAlignStretchBottom,
       {},
       kNoMax,
       {},
       {},
       {102, 103, 396, 295}},
      {"centred horizontally in an odd width",
       {0, 0, 301, 50},
       {},
       {},
       kAlignCenterH,
       {},
       kNoMax,
       {},
       {0, 0, 100, 20},
       {100, 0, 200, 20}},
      {"negative centring difference truncates toward zero",
       {0, 0, 99, 50},
       {},
       {},
       kAlignCenterH,
       {},
       kNoMax,
       {},
       {0, 0, 100, 20},
       {0, 0, 100, 20}},
      {"vertical centring ignores position.top and keeps margin.top out",
       {0, 0, 100, 100},
       {0, 40, 0, 0},
       {0, 10, 0, 0},
       kAlignCenterV,
       {},
       kNoMax,
       {},
       {0, 0, 20, 30},
       {0, 40, 20, 70}},
      {"max size cuts, min size never enlarges",
       kParent,
       {0, 0, 0, 150},
       {},
       0,
       {},
       {1000, 120},
       {},
       {0, 0, 10, 10},
       {100, 100, 110, 220}},
      {"offset moves left and top only",
       kParent,
       {},
       {},
       kAlignStretchRight,
       {},
       kNoMax,
       {30, 5, 77, 88},
       {0, 0, 10, 10},
       {130, 105, 400, 115}},
      {"offset narrows the base used for centring",
       {0, 0, 300, 50},
       {},
       {},
       kAlignCenterH,
       {},
       kNoMax,
       {30, 0, 0, 0},
       {0, 0, 100, 20},
       {115, 0, 215, 20}},
  };
  // Each row gets a new record, so nothing carries over from the row before, and a failed edge
  // does not stop the remaining rows.
  for (const LayoutCase& c : cases) {
    CxCtrlPosition record;
    CxRect out;
    LayoutControlRect(Record(c, record), &c.parent, &out, false);
    EXPECT_EQ(out.left, c.expected.left) << c.name;
    EXPECT_EQ(out.top, c.expected.top) << c.name;
    EXPECT_EQ(out.right, c.expected.right) << c.name;
    EXPECT_EQ(out.bottom, c.expected.bottom) << c.name;
  }
}

// A null record is allowed and means there is nothing to lay out, so the caller keeps the rect it
// passed in.
TEST(CtrlPosition, NullRecordLeavesTheOutputAlone) {
  CxRect out(1, 2, 3, 4);
  LayoutControlRect(nullptr, &kParent, &out, false);
  EXPECT_EQ(out.left, 1);
  EXPECT_EQ(out.bottom, 4);
}

TEST(CtrlPosition, DefaultsOfANewRecord) {
  CxCtrlPosition record;
  EXPECT_TRUE(record.GetVisible());
  EXPECT_TRUE(record.IsVisible());
  EXPECT_FALSE(record.IsPlaced());
  // Due from the start, so the first CalcLayout computes a rect instead of returning the empty
  // one.
  EXPECT_TRUE(record.NeedLayout());
  EXPECT_EQ(record.GetMaxSize()->cx, 100000);
  EXPECT_EQ(record.GetMaxSize()->cy, 100000);
  EXPECT_TRUE(record.GetRect()->IsNull());
  EXPECT_EQ(record.GetParent(), nullptr);
  EXPECT_EQ(record.GetWndCore(), nullptr);
}

TEST(CtrlPosition, CalcLayoutOnlyWhenDue) {
  CxCtrlPosition record;
  CxRect pos(10, 10, 60, 40);
  record.SetPos(&pos, false);
  CxRect first = *record.CalcLayout(CxRect(0, 0, 200, 200));
  EXPECT_EQ(first.left, 10);
  EXPECT_EQ(first.right, 60);
  EXPECT_FALSE(record.NeedLayout());
  // Not due: the old rect even though the parent moved.
  CxRect second = *record.CalcLayout(CxRect(100, 100, 300, 300));
  EXPECT_EQ(second.left, 10);
  // A changed parent rect alone does not trigger a new layout; the record has to be marked. The
  // left edge then becomes 100 + 10 = 110.
  record.SetNeedLayout(true, false);
  EXPECT_EQ(record.CalcLayout(CxRect(100, 100, 300, 300))->left, 110);
}

TEST(CtrlPosition, SetPosSkipsTheStoredValueWhileSetAlignAlwaysMarks) {
  CxCtrlPosition record;
  CxRect pos(10, 20, 0, 0);
  record.SetPos(&pos, false);
  // A new record is already due, so the mark is cleared first; otherwise the checks below could
  // not tell which setter had set it.
  record.CalcLayout(CxRect(0, 0, 100, 100));
  ASSERT_FALSE(record.NeedLayout());
  record.SetPos(&pos, false);
  EXPECT_FALSE(record.NeedLayout());
  record.SetAlign(record.GetAlign());
  EXPECT_TRUE(record.NeedLayout());
}

// A control counts as placed when its left or top is not 0, negative values included, or when it
// is centred. Right, bottom and the stretch flags do not count.
TEST(CtrlPosition, PlacedFollowsPositionAndCentring) {
  CxCtrlPosition record;
  CxRect zero;
  record.SetPos(&zero, false);
  EXPECT_FALSE(record.IsPlaced());
  record.SetAlign(kAlignCenterV);
  EXPECT_TRUE(record.IsPlaced());
  record.SetAlign(kAlignStretchRight);
  EXPECT_FALSE(record.IsPlaced());
  CxRect top(0, 5, 0, 0);
  record.SetPos(&top, false);
  EXPECT_TRUE(record.IsPlaced());
  EXPECT_TRUE(IsPositionPlaced(CxRect(-1, 0, 0, 0), 0));
  EXPECT_FALSE(IsPositionPlaced(CxRect(0, 0, 9, 9), kAlignStretchBottom));
}

TEST(CtrlPosition, SetPosComparesAfterScaling) {
  // At 144 DPI a stored (15, 30) came from (10, 20); setting (15, 30) to be scaled must store
  // (22, 45) instead of being taken for the stored value.
  SetScreenDpiForTesting(144);
  CxCtrlPosition record;
  CxRect logical(10, 20, 0, 0);
  record.SetPos(&logical, true);
  // Makes sure the test DPI has taken effect; with a scale of 1 the rest would pass without
  // proving anything.
  ASSERT_NE(ScaleByDpi(10), 10);
  ASSERT_EQ(record.GetPos()->left, ScaleByDpi(10));
  CxRect again(ScaleByDpi(10), ScaleByDpi(20), 0, 0);
  record.SetPos(&again, true);
  EXPECT_EQ(record.GetPos()->left, ScaleByDpi(ScaleByDpi(10)));
  EXPECT_TRUE(record.GetPos()->IsScaled());
  // These tests have no fixture to put the shared DPI back, so it is done here.
  SetScreenDpiForTesting(96);
}

TEST(CtrlPosition, SetOffsetMarksOnlyOnChange) {
  CxCtrlPosition record;
  record.CalcLayout(CxRect(0, 0, 10, 10));
  // Layout itself uses only left and top of the offset, yet the comparison covers all four edges.
  CxRect offset(0, 0, 5, 5);  // only right and bottom differ: still a change
  record.SetOffset(&offset, false);
  EXPECT_TRUE(record.NeedLayout());
  record.CalcLayout(CxRect(0, 0, 10, 10));
  record.SetOffset(&offset, false);
  EXPECT_FALSE(record.NeedLayout());
}

TEST(CtrlPosition, AutoSizeApplyMovesTheRectToTheAvailableCorner) {
  CxCtrlPosition record;
  CxRect current(0, 0, 40, 12);
  record.SetRect(&current, false);
  CxRect available(7, 9, 500, 500);
  CxRect result;
  record.CalcAutoSize(&available, &result, false);
  EXPECT_EQ(result.left, 0);
  EXPECT_EQ(result.right, 40);
  // With the last argument true, the 40 x 12 rect moves to (7, 9), giving right 47 and bottom 21,
  // and is stored in the record as well. The size of the available rect plays no part.
  record.CalcAutoSize(&available, &result, true);
  EXPECT_EQ(result.left, 7);
  EXPECT_EQ(result.right, 47);
  EXPECT_EQ(result.bottom, 21);
  EXPECT_EQ(record.GetRect()->left, 7);
}

TEST(CtrlPosition, WidthAndHeightAreAtLeastTheFixedSize) {
  CxCtrlPosition record;
  CxRect rect(0, 0, 30, 10);
  record.SetRect(&rect, false);
  // The larger value wins: the rect is 30 wide and the fixed width 50, so 50 is reported. No fixed
  // height is set, so the 10 of the rect stands.
  record.SetFixedWidth(50);
  EXPECT_EQ(record.GetWidth(), 50);
  EXPECT_EQ(record.GetHeight(), 10);
  record.ClearRect();
  EXPECT_TRUE(record.GetRect()->IsNull());
}

}  // namespace
