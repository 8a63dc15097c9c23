/*
 * Checks the layout of untagged text: where lines break, where they are placed, what measuring
 * reports and how many characters fit a width. DrawPlainText runs against a recorder with fixed
 * metrics, 10 pixels a character and 16 a line, so each expected number can be worked out by hand.
 * Depending on the flags, the rectangle serves as the area to fill or receives the measured size,
 * so the tests set up a new one for every call.
 */
#include "uilib/render/plain_text.h"
#include "uilib/render/text_layout.h"

#include "tests/uilib/render/text_fake_ops.h"

#include <gtest/gtest.h>

namespace {

struct PlainCase {
  const char* name;
  const wchar_t* text;
  int width;
  unsigned flags;
  std::vector<std::wstring> lines;
};

class PlainWrapTest : public ::testing::TestWithParam<PlainCase> {};

// Holds for every case: the runs start at the left edge, lie exactly one line height apart and are
// no wider than the rectangle.
TEST_P(PlainWrapTest, BreaksIntoExpectedLines) {
  const PlainCase& c = GetParam();
  TextCanvas canvas;
  FakeTextRunOps ops;
  CxRect rect(0, 0, c.width, 190);
  DrawPlainText(canvas.g, nullptr, nullptr, rect, c.text, nullptr, c.flags, false, nullptr, ops);
  ASSERT_EQ(ops.Texts(), c.lines);
  for (size_t i = 0; i < ops.drawn.size(); ++i) {
    EXPECT_EQ(ops.drawn[i].box.X, 0) << i;
    EXPECT_EQ(ops.drawn[i].box.Y, 16.0f * i) << i;  // one line height per line
    EXPECT_LE(FakeTextRunOps::Width(ops.drawn[i].text.c_str(), ops.drawn[i].text.size()), c.width);
  }
}

// A width of 55 holds five characters and 35 holds three. In the surrogate case "ab" leaves room
// for one more unit, but the pair needs two, so the line ends early; the pair and "c" then fill
// the next 30 pixels.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlainWrapTest,
    ::testing::Values(
        // Without DT_WORDBREAK a word moves whole to the next line.
        PlainCase{"WordMovesWhole", L"abc def", 55, 0, {L"abc ", L"def"}},
        // With it the line holds as many characters as fit.
        PlainCase{"WordbreakCutsWord", L"abc def", 55, DT_WORDBREAK, {L"abc d", L"ef"}},
        PlainCase{"CjkBreaksAnywhere", L"测试测试测试测", 35, 0, {L"测试测", L"试测试", L"测"}},
        PlainCase{"LineFeedBreaks", L"ab\ncd", 100, 0, {L"ab", L"cd"}},
        // A surrogate pair from UTF-16 text stays whole at the cut.
        PlainCase{"SurrogatePairNotSplit",
                  L"ab\xD83D\xDE00"
                  L"cd",
                  35,
                  DT_WORDBREAK,
                  {L"ab",
                   L"\xD83D\xDE00"
                   L"c",
                   L"d"}},
        // So does a letter with its combining mark.
        PlainCase{"ClusterNotSplit", L"abe\u0301f", 35, DT_WORDBREAK, {L"ab", L"e\u0301f"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlainTextTest, EndEllipsisOnLastLineThatFits) {
  TextCanvas canvas;
  FakeTextRunOps ops;
  // Five lines' worth in a rectangle two lines high.
  CxRect rect(0, 0, 100, 32);
  DrawPlainText(canvas.g, nullptr, nullptr, rect,
                L"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj", nullptr,
                DT_WORDBREAK | DT_END_ELLIPSIS, false, nullptr, ops);
  // Three draws for two lines: the ellipsis is a run of its own, placed right after the shortened
  // second line. It is 30 wide, so that line may hold at most seven characters.
  ASSERT_EQ(ops.drawn.size(), 3u);
  EXPECT_EQ(ops.drawn[0].box.Y, 0);
  EXPECT_EQ(ops.drawn[1].box.Y, 16);
  EXPECT_EQ(ops.drawn[2].text, L"...");
  const int second = FakeTextRunOps::Width(ops.drawn[1].text.c_str(), ops.drawn[1].text.size());
  EXPECT_EQ(ops.drawn[2].box.X, second);
  EXPECT_LE(second + 30, 100);  // room was kept for the ellipsis
}

// The result is relative to the rectangle's left and top, and the incoming 500 and 100 are
// replaced: 5 + 40 + 1 = 46 and 7 + 16 = 23.
TEST(PlainTextTest, MeasuringSingleLineReportsEndPlusOne) {
  TextCanvas canvas;
  FakeTextRunOps ops;
  CxRect rect(5, 7, 500, 100);
  int lines = 0;
  const int lh = DrawPlainText(canvas.g, nullptr, nullptr, rect, L"abcd", &lines,
                               DT_SINGLELINE | DT_CALCRECT, false, nullptr, ops);
  EXPECT_TRUE(ops.drawn.empty());
  EXPECT_EQ(lh, 16);
  EXPECT_EQ(rect.right, 5 + 40 + 1);
  EXPECT_EQ(rect.bottom, 7 + 16);
  EXPECT_EQ(lines, 1);
}

// Several lines get a margin of 2 where a single line gets 1. "abcdef" gives 60 + 2 = 62, and the
// third line starts at 32, so the bottom is 32 + 16 + 2 = 50.
TEST(PlainTextTest, MeasuringMultiLineReportsWidestLine) {
  TextCanvas canvas;
  FakeTextRunOps ops;
  CxRect rect(0, 0, 100, 100);
  DrawPlainText(canvas.g, nullptr, nullptr, rect, L"ab\nabcdef\nc", nullptr, DT_CALCRECT, false,
                nullptr, ops);
  EXPECT_EQ(rect.right, 2 + 60);
  EXPECT_EQ(rect.bottom, 32 + 16 + 2);
}

// The rectangle is changed even though DT_CALCRECT is not given: right and bottom move onto left
// and top.
TEST(PlainTextTest, EmptyTextCollapsesRectangle) {
  TextCanvas canvas;
  FakeTextRunOps ops;
  CxRect rect(3, 4, 100, 100);
  EXPECT_EQ(DrawPlainText(canvas.g, nullptr, nullptr, rect, L"", nullptr, 0, false, nullptr, ops),
            0);
  EXPECT_EQ(rect.right, 3);
  EXPECT_EQ(rect.bottom, 4);
}

// No 10 pixel character fits into 5, so a line can never take one; the call still has to return.
TEST(PlainTextTest, TooNarrowRectangleDrawsNothing) {
  TextCanvas canvas;
  FakeTextRunOps ops;
  CxRect rect(0, 0, 5, 100);
  DrawPlainText(canvas.g, nullptr, nullptr, rect, L"abc", nullptr, DT_WORDBREAK, false, nullptr,
                ops);
  EXPECT_TRUE(ops.drawn.empty());
}

struct AlignCase {
  const char* name;
  unsigned flags;
  float x;
  float y;
  Gdiplus::StringAlignment alignment;
};

class PlainAlignTest : public ::testing::TestWithParam<AlignCase> {};

// The text is 20 x 16 in a 100 x 100 rectangle. Centred it starts at 40, with 40 left on either
// side; vertically it goes to (100 - 16) / 2 = 42, or to 100 - 16 = 84 at the bottom.
TEST_P(PlainAlignTest, PlacesTheBlock) {
  const AlignCase& c = GetParam();
  TextCanvas canvas;
  FakeTextRunOps ops;
  CxRect rect(0, 0, 100, 100);
  DrawPlainText(canvas.g, nullptr, nullptr, rect, L"ab", nullptr, DT_SINGLELINE | c.flags, false,
                nullptr, ops);
  ASSERT_EQ(ops.drawn.size(), 1u);
  EXPECT_EQ(ops.drawn[0].box.X, c.x);
  EXPECT_EQ(ops.drawn[0].box.Y, c.y);
  EXPECT_EQ(ops.drawn[0].alignment, c.alignment);
  // Right alignment switches the shared string format to Far while drawing, so it must be set back
  // or the next text on this context would inherit it.
  EXPECT_EQ(canvas.g.GetStringFormat()->GetAlignment(), Gdiplus::StringAlignmentNear);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainAlignTest,
    ::testing::Values(AlignCase{"Left", 0, 0, 0, Gdiplus::StringAlignmentNear},
                      // The measured block is 21 wide (end + 1).
                      AlignCase{"Right", DT_RIGHT, 79, 0, Gdiplus::StringAlignmentFar},
                      AlignCase{"Centre", DT_CENTER, 40, 0, Gdiplus::StringAlignmentNear},
                      AlignCase{"VCentre", DT_VCENTER, 0, 42, Gdiplus::StringAlignmentNear},
                      AlignCase{"Bottom", DT_BOTTOM, 0, 84, Gdiplus::StringAlignmentNear}),
    [](const auto& info) { return std::string(info.param.name); });

// Each line is centred by its own width: (100 - 20) / 2 = 40 and (100 - 40) / 2 = 30. The third
// line is left out although the rectangle has height for it.
TEST(PlainTextTest, LineCentreLaysOutTwoLinesEachCentred) {
  TextCanvas canvas;
  FakeTextRunOps ops;
  CxRect rect(0, 0, 100, 100);
  DrawPlainText(canvas.g, nullptr, nullptr, rect, L"aa\nbbbb\ncc", nullptr, DTX_LINECENTER, false,
                nullptr, ops);
  ASSERT_EQ(ops.Texts(), (std::vector<std::wstring>{L"aa", L"bbbb"}));
  EXPECT_EQ(ops.drawn[0].box.X, 40);
  EXPECT_EQ(ops.drawn[1].box.X, 30);
  EXPECT_EQ(ops.drawn[1].box.Y, 16);
}

// One character has no gap to widen, so it goes to the middle: (100 - 10) / 2 = 45.
TEST(PlainTextTest, SpreadCharsCentresASingleCharacter) {
  TextCanvas canvas;
  FakeTextRunOps ops;
  CxRect rect(0, 0, 100, 100);
  DrawPlainText(canvas.g, nullptr, nullptr, rect, L"a", nullptr, DTX_SPREADCHARS, false, nullptr,
                ops);
  ASSERT_EQ(ops.drawn.size(), 1u);
  EXPECT_EQ(ops.drawn[0].box.X, 45);
}

TEST(PlainTextTest, JustifySpreadsSegmentsOfAFullLine) {
  TextCanvas canvas;
  FakeTextRunOps ops;
  // All four words need 110 pixels, so they cannot share a line of 95; "ab cd ef" takes 80 and
  // leaves 15 to spread.
  CxRect rect(0, 0, 95, 100);
  DrawPlainText(canvas.g, nullptr, nullptr, rect, L"ab cd ef gh", nullptr,
                DTX_JUSTIFY | DTX_TRIMEDGESPACES, false, nullptr, ops);
  // The first line is full: its segments share out the free room, the last one ends at the edge.
  const FakeTextRunOps::Drawn* lastOnFirstLine = nullptr;
  // Later matches overwrite earlier ones, which leaves the last run drawn at the top line. The
  // pointer stays valid because nothing is drawn afterwards.
  for (const auto& d : ops.drawn)
    if (d.box.Y == 0) lastOnFirstLine = &d;
  ASSERT_NE(lastOnFirstLine, nullptr);
  EXPECT_EQ(ops.drawn.front().box.X, 0);
  EXPECT_NE(lastOnFirstLine->text, L" ");
  EXPECT_EQ(lastOnFirstLine->box.X +
                FakeTextRunOps::Width(lastOnFirstLine->text.c_str(), lastOnFirstLine->text.size()),
            95);
}

// 45 / 10 gives 4, a large width is capped at the text length, and a negative one gives 0. In the
// last case 25 has room for two units, but the second would be half of a pair, so the count drops
// to 1.
TEST(FitCharCountTest, EstimatesWithoutSplittingClusters) {
  TextCanvas canvas;
  FakeTextRunOps ops;
  EXPECT_EQ(FitCharCount(canvas.g, 45, L"abcdefgh", 8, nullptr, ops), 4);
  EXPECT_EQ(FitCharCount(canvas.g, 1000, L"abc", 3, nullptr, ops), 3);
  EXPECT_EQ(FitCharCount(canvas.g, -1, L"abc", 3, nullptr, ops), 0);
  EXPECT_EQ(FitCharCount(canvas.g, 25, L"a\xD83D\xDE00", 3, nullptr, ops), 1);
}

// Both characters measure 0 wide, so an average width would be 0 as well; the whole text counts as
// fitting, even in no room.
TEST(FitCharCountTest, ZeroWidthTextDoesNotDivideByZero) {
  TextCanvas canvas;
  FakeTextRunOps ops;
  EXPECT_EQ(FitCharCount(canvas.g, 0, L"\u200b\u200b", 2, nullptr, ops), 2);
}

}  // namespace
