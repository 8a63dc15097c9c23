#include "uilib/render/markup_text.h"

#include "tests/uilib/render/text_fake_ops.h"

#include <gtest/gtest.h>

namespace {

const Gdiplus::Color kTextColour(254, 24, 24, 24);
const Gdiplus::Color kLinkColour(254, 51, 126, 209);

// One drawing setup per call to Draw: the recorder adds to its list and is not cleared, so a
// second Draw on the same object would shift the indices the tests use.
struct Markup {
  explicit Markup(int width = 200, int height = 190) : rect(0, 0, width, height) {}
  int Draw(const wchar_t* text, unsigned flags = 0, ITextWindow* window = nullptr) {
    // The count goes in as the room in the link table and comes back as the number of links
    // recorded, so it has to be set again before each call.
    count = StTextLinkTable::kCapacity;
    return DrawMarkupText(canvas.g, nullptr, window, rect, text, table.links, &count, flags, false,
                          nullptr, ops);
  }
  TextCanvas canvas;
  FakeTextRunOps ops;
  CxRect rect;
  StTextLinkTable table;
  int count = 0;
};

TEST(MarkupTextTest, ColourTagColoursItsTextOnly) {
  Markup m;
  // "ab" takes 20 pixels and the six characters in brackets 60, hence the runs at 20 and 80.
  m.Draw(L"ab{c #00ff00}(正在投屏){/c}cd");
  ASSERT_EQ(m.ops.Texts(), (std::vector<std::wstring>{L"ab", L"(正在投屏)", L"cd"}));
  EXPECT_EQ(m.ops.drawn[0].colour, kTextColour);
  EXPECT_EQ(m.ops.drawn[1].colour, Gdiplus::Color(254, 0, 255, 0));
  EXPECT_EQ(m.ops.drawn[2].colour, kTextColour);
  EXPECT_EQ(m.ops.drawn[1].box.X, 20);
  EXPECT_EQ(m.ops.drawn[2].box.X, 80);
}

struct ColourCase {
  const wchar_t* text;
  Gdiplus::Color colour;
};

// Every colour is read whole: a clamp meant for sizes must not bend the larger values.
TEST(MarkupTextTest, ColourTagsAreReadWhole) {
  // 0x0f4240 is 1,000,000 and 0x0f4241 is one more, so that pair straddles a round decimal limit,
  // while most of the other values lie far above it. A "{c}" without "#" leaves the text colour
  // alone, unlike "{c #}", which gives black.
  const ColourCase cases[] = {
      {L"{c #ff0000}x", Gdiplus::Color(254, 255, 0, 0)},
      {L"{c #ffffff}x", Gdiplus::Color(254, 255, 255, 255)},
      {L"{c #0f4241}x", Gdiplus::Color(254, 15, 66, 65)},
      {L"{c #0f4240}x", Gdiplus::Color(254, 15, 66, 64)},
      {L"{c #3366cc}x", Gdiplus::Color(254, 51, 102, 204)},
      {L"{c #00ff00}x", Gdiplus::Color(254, 0, 255, 0)},
      {L"{c #000001}x", Gdiplus::Color(254, 0, 0, 1)},
      {L"{c #FFA500}x", Gdiplus::Color(254, 255, 165, 0)},
      {L"{c #1ff0000}x", Gdiplus::Color(254, 255, 0, 0)},  // only the low six digits count
      {L"{c #}x", Gdiplus::Color(254, 0, 0, 0)},           // no number reads 0
      {L"{c}x", kTextColour},
  };
  for (const ColourCase& c : cases) {
    Markup m;
    m.Draw(c.text);
    ASSERT_EQ(m.ops.drawn.size(), 1u);
    EXPECT_EQ(m.ops.drawn[0].colour, c.colour) << std::wstring(c.text).c_str();
  }
}

// The weight belongs to the last run drawn: 400 is what TextCanvas sets, 700 means a bold tag was
// in force.
struct TagCase {
  const char* name;
  const wchar_t* text;
  std::vector<std::wstring> drawn;
  int lastWeight;
};

class MarkupTagTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(MarkupTagTest, ReadsOnlyWellFormedTags) {
  Markup m;
  m.Draw(GetParam().text);
  EXPECT_EQ(m.ops.Texts(), GetParam().drawn);
  // Calling back() on an empty vector is undefined, so the test must stop here if nothing was
  // drawn.
  ASSERT_FALSE(m.ops.drawn.empty());
  EXPECT_EQ(m.ops.drawn.back().weight, GetParam().lastWeight);
}

// Either bracket may open or close a tag, even mixed. A bracket followed by a capital or a digit
// stays in the text, a tag that is never closed drops the rest of the string, and a well-formed
// but unknown tag vanishes without effect.
INSTANTIATE_TEST_SUITE_P(Cases, MarkupTagTest,
                         ::testing::Values(TagCase{"BraceBold", L"a{b}x{/b}", {L"a", L"x"}, 700},
                                           TagCase{"AngleBold", L"a<b>x</b>", {L"a", L"x"}, 700},
                                           TagCase{"MixedBrackets", L"a<b}x", {L"a", L"x"}, 700},
                                           TagCase{"BoldEnds", L"{b}x{/b}y", {L"x", L"y"}, 400},
                                           TagCase{"UpperCaseIsText", L"<B>x", {L"<B>x"}, 400},
                                           TagCase{"DigitIsText", L"<1x", {L"<1x"}, 400},
                                           TagCase{"UnterminatedEndsText", L"ab{b x", {L"ab"}, 400},
                                           TagCase{"UnknownTagIgnored", L"{z 5}ab", {L"ab"}, 400}),
                         [](const auto& info) { return std::string(info.param.name); });

// The nine characters need 90 pixels and the line has 60, so "efgh" moves down. The first
// rectangle ends at 50 because the space after "abcd" belongs to it, the second at 40. Both
// entries carry the full link text, and lines are numbered from 1.
TEST(MarkupTextTest, WrappedLinkGivesOneEntryPerLineWithTheWholeText) {
  Markup m(60);
  FakeTextWindow window;
  m.Draw(L"{a}abcd efgh{/a}", 0, &window);
  ASSERT_EQ(m.count, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(m.table.links[i].text, L"abcd efgh");
    EXPECT_EQ(m.table.links[i].line, i + 1);
    EXPECT_EQ(m.table.links[i].data, 0);
  }
  EXPECT_EQ(m.table.links[0].rect.left, 0);
  EXPECT_EQ(m.table.links[0].rect.right, 50);
  EXPECT_EQ(m.table.links[1].rect.top, 16);
  EXPECT_EQ(m.table.links[1].rect.right, 40);
  EXPECT_EQ(m.table.links[1].rect.bottom, 32);
  EXPECT_EQ(m.ops.drawn[0].colour, kLinkColour);
  EXPECT_EQ(m.ops.drawn[0].underline, 1);
}

// The number is used up by the first link; the second falls back to 0, the value of a link without
// a data tag.
TEST(MarkupTextTest, DataTagNumbersOnlyTheNextLink) {
  Markup m;
  m.Draw(L"{d #7}{a}x{/a} {a}y{/a}");
  ASSERT_EQ(m.count, 2);
  EXPECT_EQ(m.table.links[0].data, 7);
  EXPECT_EQ(m.table.links[1].data, 0);
}

// Calls DrawMarkupText directly, since Markup::Draw would put the full capacity into the count.
TEST(MarkupTextTest, NoCapacityRecordsNoLinkButKeepsLinkColour) {
  Markup m;
  int none = 0;
  DrawMarkupText(m.canvas.g, nullptr, nullptr, m.rect, L"{a}x{/a}", m.table.links, &none, 0, false,
                 nullptr, m.ops);
  EXPECT_EQ(none, 0);
  ASSERT_EQ(m.ops.drawn.size(), 1u);
  EXPECT_EQ(m.ops.drawn[0].colour, kLinkColour);
}

TEST(MarkupTextTest, NoCountRecordsNoLinkAndStillDraws) {
  // The empty string covers the path on which no run is drawn, where the null count must not be
  // written either.
  for (const wchar_t* text : {L"{a}x{/a}", L""}) {
    Markup m;
    DrawMarkupText(m.canvas.g, nullptr, nullptr, m.rect, text, m.table.links, nullptr, 0, false,
                   nullptr, m.ops);
    EXPECT_EQ(m.ops.drawn.size(), *text ? 1u : 0u);
  }
}

// Count starts at the table's capacity, so reading 0 also shows that it was written back.
TEST(MarkupTextTest, StrayLinkEndRecordsNothing) {
  Markup m;
  m.Draw(L"x{/a}y");
  EXPECT_EQ(m.count, 0);
}

TEST(MarkupTextTest, LinkUnderCursorUsesHoverColour) {
  Markup m;
  FakeTextWindow window;
  window.cursor = CxPoint(25, 8);
  m.Draw(L"ab{a}cd{/a}", 0, &window);
  ASSERT_EQ(m.ops.drawn.size(), 2u);
  EXPECT_EQ(m.ops.drawn[1].colour, Gdiplus::Color(254, 30, 120, 180));
}

TEST(MarkupTextTest, PictureAtLineStartIndentsFollowingLines) {
  Markup m;
  // Text starts at 3 + 24 = 27, and the line after the break starts there too instead of returning
  // to 0.
  m.Draw(L"{i 3 24}ab\ncd");
  ASSERT_EQ(m.ops.Texts(), (std::vector<std::wstring>{L"ab", L"cd"}));
  EXPECT_EQ(m.ops.drawn[0].box.X, 27);
  EXPECT_EQ(m.ops.drawn[1].box.X, 27);
}

TEST(MarkupTextTest, PictureInLineRaisesLineHeight) {
  Markup m;
  // A 10 pixel font makes the line lower than the picture. The next line then starts at 16, not
  // 10, which shows the picture's height counts; without numbers in its tag the picture takes 18
  // pixels of width.
  m.canvas.g.GetFont().lfHeight = -10;
  m.Draw(L"ab{i}cd\nef");
  ASSERT_EQ(m.ops.drawn.size(), 3u);
  EXPECT_EQ(m.ops.drawn[1].box.X, 20 + 18);
  EXPECT_EQ(m.ops.drawn[2].box.Y, 16);
}

// The prefix is drawn as a "_" run at the same x as the character it marks, so it takes up no
// width. With DT_NOPREFIX the "&" is an ordinary 10 pixel character and pushes "x" to 10.
TEST(MarkupTextTest, AmpersandUnderlinesNextCharacterUnlessNoPrefix) {
  Markup m;
  m.Draw(L"&x");
  ASSERT_EQ(m.ops.Texts(), (std::vector<std::wstring>{L"_", L"x"}));
  EXPECT_EQ(m.ops.drawn[0].box.X, m.ops.drawn[1].box.X);

  Markup n;
  n.Draw(L"&x", DT_NOPREFIX);
  ASSERT_EQ(n.ops.Texts(), (std::vector<std::wstring>{L"&", L"x"}));
  EXPECT_EQ(n.ops.drawn[1].box.X, 10);
}

// "&&" is no escape in markup: each "&" is a prefix of its own, or with DT_NOPREFIX drawn.
TEST(MarkupTextTest, DoubleAmpersandIsTwoPrefixes) {
  Markup m;
  m.Draw(L"&&x");
  ASSERT_EQ(m.ops.Texts(), (std::vector<std::wstring>{L"_", L"_", L"x"}));
  EXPECT_EQ(m.ops.drawn[0].box.X, m.ops.drawn[2].box.X);

  Markup n;
  n.Draw(L"&&x", DT_NOPREFIX);
  ASSERT_EQ(n.ops.Texts(), (std::vector<std::wstring>{L"&", L"&", L"x"}));
}

struct HeightCase {
  const char* name;
  const wchar_t* text;
  int height;
};

class MarkupHeightTest : public ::testing::TestWithParam<HeightCase> {};

// Heights are held between -200 and 200 with their sign kept. 99999999999 does not fit in 32 bits
// and still ends at 200, and a tag without a number sets 0.
TEST_P(MarkupHeightTest, HeightTagIsClamped) {
  Markup m;
  m.Draw(GetParam().text);
  ASSERT_EQ(m.ops.drawn.size(), 1u);
  EXPECT_EQ(m.ops.drawn[0].height, GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkupHeightTest,
                         ::testing::Values(HeightCase{"Plain", L"{f -20}x", -20},
                                           HeightCase{"HugeNegative", L"{f -5000}x", -200},
                                           HeightCase{"HugePositive", L"{f 99999999999}x", 200},
                                           HeightCase{"Missing", L"{f}x", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MarkupTextTest, EmptyRectangleWritesNothing) {
  Markup m(0, 0);
  // Any value that a normal call would overwrite will do: 5 must survive, because an empty
  // rectangle returns before the count is touched.
  int count = 5;
  EXPECT_EQ(DrawMarkupText(m.canvas.g, nullptr, nullptr, m.rect, L"abc", m.table.links, &count, 0,
                           false, nullptr, m.ops),
            0);
  EXPECT_EQ(count, 5);
  EXPECT_TRUE(m.ops.drawn.empty());
}

TEST(MarkupTextTest, BreakSequenceStartsNewLine) {
  Markup m;
  // The string holds backslashes and letters, not control characters. The whole sequence makes one
  // break: "cd" is at 16, one line down, not two.
  m.Draw(L"ab\\n\\rcd");
  ASSERT_EQ(m.ops.Texts(), (std::vector<std::wstring>{L"ab", L"cd"}));
  EXPECT_EQ(m.ops.drawn[1].box.Y, 16);
}

TEST(MarkupTextTest, CentringPrePassDoesNotLeakTagState) {
  Markup m;
  // Vertical centring has to measure the text before drawing it, and measuring runs through the
  // height tag. If that height were kept, "ab " would be drawn at -30 instead of the font's own
  // -16.
  m.Draw(L"ab {f -30}cd", DT_VCENTER | DT_SINGLELINE);
  ASSERT_EQ(m.ops.Texts(), (std::vector<std::wstring>{L"ab ", L"cd"}));
  EXPECT_EQ(m.ops.drawn[0].height, -16);
  EXPECT_EQ(m.ops.drawn[1].height, -30);
}

TEST(MarkupTextTest, MeasuringReportsExtent) {
  Markup m;
  const int tallest = m.Draw(L"ab{f -30}cd", DT_CALCRECT);
  // Nothing is drawn under DT_CALCRECT; the result is the tallest run, 30 against 16, and the
  // rectangle's right edge becomes four characters of 10 plus 2.
  EXPECT_TRUE(m.ops.drawn.empty());
  EXPECT_EQ(tallest, 30);
  EXPECT_EQ(m.rect.right, 2 + 40);
}

// Outside text draws as itself, its "&" as the fullwidth ampersand, whatever the prefix flag.
TEST(MarkupEscapeTest, OutsideTextDrawsAsItself) {
  const std::wstring name = L"{b}Dev<a>&ice&&\\n\\r{/c}";
  std::wstring expected = name + L"  ";
  for (wchar_t& c : expected)
    if (c == L'&') c = L'\uFF06';
  for (unsigned flags : {0u, unsigned(DT_NOPREFIX)}) {
    Markup m;
    m.Draw((EscapeMarkupText(name) + L"  {c #00ff00}(正在投屏){/c}").c_str(), flags);
    std::wstring shown;
    for (const auto& d : m.ops.drawn) {
      EXPECT_EQ(d.weight, 400);
      // Runs in the default colour are joined, because the text is wider than the 200 pixel
      // rectangle and arrives in several pieces. The green suffix is left out and checked by
      // itself below.
      if (d.colour == kTextColour) shown += d.text;
    }
    // U+2060 is an invisible word joiner, so it is dropped before comparing what a reader would
    // see.
    std::wstring visible;
    for (wchar_t c : shown)
      if (c != L'\u2060') visible += c;
    EXPECT_EQ(visible, expected) << flags;
    EXPECT_EQ(m.ops.drawn.back().text, L"(正在投屏)");
    EXPECT_EQ(m.ops.drawn.back().colour, Gdiplus::Color(254, 0, 255, 0));
  }
}

}  // namespace
