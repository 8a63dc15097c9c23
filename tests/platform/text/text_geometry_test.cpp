/*
 * Checks how character positions, display lines and points map onto one another. The first tests
 * set a text in a whole engine and question it by messages, often checking one answer against its
 * inverse, such as a point from a character and the character at that point. The last two drive
 * TextLayout directly over a TextDocument and read its counters to see how much layout work was
 * done and how many results are kept.
 */
#include "tests/platform/text/engine_fixture.h"
#include "platform/gfx/cairo_handles.h"
#include "platform/text/text_layout.h"

#include <set>

namespace rtx::testing {
namespace {

using TextGeometry = EngineTest;

constexpr const wchar_t* kWrapped =
    L"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron";

TEST_F(TextGeometry, DisplayLinesOfWrappedTextTileTheParagraph) {
  SetText(kWrapped);
  const LONG lines = static_cast<LONG>(Send(EM_GETLINECOUNT));
  ASSERT_GT(lines, 2);
  // The sum of the lengths so far must be the start of the next line, so no character is lost or
  // counted twice. This works because the text has no paragraph marks, which line lengths leave
  // out.
  LONG total = 0;
  for (LONG line = 0; line < lines; ++line) {
    const LONG start = static_cast<LONG>(Send(EM_LINEINDEX, line));
    EXPECT_EQ(start, total) << line;
    EXPECT_EQ(Send(EM_LINEFROMCHAR, start), line);
    const LONG length = static_cast<LONG>(Send(EM_LINELENGTH, start));
    EXPECT_GT(length, 0);
    if (line > 0) {
      EXPECT_EQ(Text()[start - 1], L' ');  // wrapped at a word's end
    }
    total += length;
  }
  EXPECT_EQ(total, static_cast<LONG>(Send(EM_GETTEXTLENGTHEX)));
  // A line past the last one has no start, and the answer is -1.
  EXPECT_EQ(Send(EM_LINEINDEX, lines), -1);
  Select(Send(EM_LINEINDEX, 1) + 1, Send(EM_LINEINDEX, 1) + 1);
  EXPECT_EQ(Send(EM_LINEINDEX, static_cast<WPARAM>(-1)), Send(EM_LINEINDEX, 1));
  EXPECT_EQ(Send(EM_LINEFROMCHAR, static_cast<WPARAM>(-1)), 1);
}

TEST_F(TextGeometry, ParagraphMarksEndLinesAndDoNotCountInLineLength) {
  SetText(L"ab\r\rcdef");
  EXPECT_EQ(Send(EM_GETLINECOUNT), 3);
  // Marks sit at 2 and 3, so the lines start at 0, 3 and 4, and the middle one is empty.
  EXPECT_EQ(Send(EM_LINEINDEX, 2), 4);
  EXPECT_EQ(Send(EM_LINELENGTH, 0), 2);
  EXPECT_EQ(Send(EM_LINELENGTH, 3), 0);
  EXPECT_EQ(Send(EM_LINELENGTH, 5), 4);
  SetText(L"");
  EXPECT_EQ(Send(EM_GETLINECOUNT), 1);
}

TEST_F(TextGeometry, PositionsRoundTripThroughCharFromPos) {
  SetText((std::wstring(kWrapped) + L"\r\U0001F600 x\uFFFD\rend").c_str());
  const LONG length = static_cast<LONG>(Send(EM_GETTEXTLENGTHEX));
  LONG last_y = -1;
  for (LONG cp = 0; cp <= length; ++cp) {
    const POINTL p = PosFromChar(cp);
    EXPECT_GE(p.y, last_y);
    last_y = p.y;
    // One pixel in from the corner is still in the left part of the character, so the hit rounds
    // back to the same position. At a line's end it lies past the text and gives the position
    // before the mark.
    EXPECT_EQ(CharFromPos(p.x + 1, p.y + 1), cp) << cp;
  }
}

TEST_F(TextGeometry, WideAndCombinedCharactersCountByCodePoint) {
  SetText(L"\u4E2D\u6587e\u0301\U0001F600z");
  // Two ideographs, "e", its accent, the emoji and "z" make six; the accent is position 3 and
  // belongs to the same visible character as the "e" at 2.
  EXPECT_EQ(Send(EM_GETTEXTLENGTHEX), 6);
  LONG last_x = -1;
  std::set<LONG> hits;
  for (LONG cp = 0; cp <= 6; ++cp) {
    const POINTL p = PosFromChar(cp);
    EXPECT_GE(p.x, last_x) << cp;
    last_x = p.x;
  }
  EXPECT_GT(PosFromChar(1).x - PosFromChar(0).x, PosFromChar(6).x - PosFromChar(5).x);  // wide
  // Sweeps the line pixel by pixel and collects the positions a click could give.
  for (LONG x = 0; x < 120; ++x) hits.insert(CharFromPos(x, 3));
  EXPECT_EQ(hits.count(3), 0u);  // never inside e + combining acute
  EXPECT_EQ(hits.count(4), 1u);
  EXPECT_EQ(hits.count(5), 1u);
}

TEST_F(TextGeometry, CharFromPosPastEndsAndOutsideTheLines) {
  SetText(L"ab\rcd\rlast");
  const POINTL second = PosFromChar(3);
  // The lines start at 0, 3 and 6, their marks are at 2 and 5, and the text ends at 10.
  const struct {
    LONG x, y, cp;
  } cases[] = {
      {190, 2, 2},             // past the first line: before its mark
      {190, second.y + 2, 5},  // second line
      {-30, second.y + 2, 3},  // left of the text
      {1, -50, 0},             // above the first line
      {190, 500, 10},          // below the last line, past its end
      {0, 500, 6},
  };
  for (const auto& c : cases) EXPECT_EQ(CharFromPos(c.x, c.y), c.cp) << c.x << "," << c.y;
  EXPECT_EQ(Send(EM_CHARFROMPOS, 0, 0), 0);  // no point
}

TEST_F(TextGeometry, PosFromCharAtAndPastTheEnd) {
  SetText(L"ab\rcd");
  const POINTL first = PosFromChar(0);
  EXPECT_EQ(first.x, 0);
  EXPECT_EQ(first.y, 0);
  const POINTL end = PosFromChar(5);
  const POINTL d = PosFromChar(4);
  EXPECT_GT(end.x, d.x);
  EXPECT_EQ(end.y, d.y);
  const POINTL beyond = PosFromChar(6);
  EXPECT_EQ(beyond.x, 0);
  EXPECT_GT(beyond.y, end.y);  // the bottom of the last line
  // A position before the text is answered as the first character.
  const POINTL negative = PosFromChar(-3);
  EXPECT_EQ(negative.x, 0);
  EXPECT_EQ(negative.y, 0);
  Send(EM_POSFROMCHAR, 0, 1);  // no record: no crash
}

TEST_F(TextGeometry, ClientOffsetInsetAndSelectionBarMoveTheText) {
  host_.client = RECT{30, 40, 230, 140};
  host_.inset_himetric = RECT{265, 265, 0, 0};  // 10 px
  host_.selbar_himetric = 212;                  // 8 px
  Make();
  SetText(L"abc");
  const POINTL p = PosFromChar(0);
  // Client edge, inset and selection bar add up to 48. The selection bar takes width alone, so y
  // is just 40 + 10.
  EXPECT_EQ(p.x, 30 + 10 + 8);
  EXPECT_EQ(p.y, 40 + 10);
  EXPECT_EQ(CharFromPos(p.x + 1, p.y + 1), 0);
}

TEST_F(TextGeometry, AlignmentMovesTheLineStart) {
  SetText(L"ab");
  PARAFORMAT2 pf;
  pf.cbSize = sizeof(pf);
  pf.dwMask = PFM_ALIGNMENT;
  pf.wAlignment = PFA_RIGHT;
  Send(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
  EXPECT_GT(PosFromChar(0).x, 150);
  // The end of the right-aligned line may touch the client's right edge at 200 but not cross it.
  EXPECT_LE(PosFromChar(2).x, 200);
}

TEST_F(TextGeometry, IndentsPlaceTheFirstAndFollowingLines) {
  SetText(kWrapped);
  PARAFORMAT2 pf;
  pf.cbSize = sizeof(pf);
  // The offset is counted from the first line's indent: 1440 - 720 leaves 720 twips for the
  // following lines, and at 15 twips to the pixel that is 48.
  pf.dwMask = PFM_STARTINDENT | PFM_OFFSET;
  pf.dxStartIndent = 1440;  // 96 px at 96 DPI
  pf.dxOffset = -720;       // following lines 48 px further left
  Send(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
  EXPECT_EQ(PosFromChar(0).x, 96);
  EXPECT_EQ(PosFromChar(static_cast<LONG>(Send(EM_LINEINDEX, 1))).x, 48);
}

TEST_F(TextGeometry, NaturalHeightGrowsAsTheWidthShrinks) {
  SetText(kWrapped);
  LONG wide_w = 2000, wide_h = 0, narrow_w = 120, narrow_h = 0;
  SIZEL extent{-1, -1};
  ASSERT_EQ(services_->TxGetNaturalSize(DVASPECT_CONTENT, nullptr, nullptr, nullptr,
                                        TXTNS_FITTOCONTENT, &extent, &wide_w, &wide_h),
            S_OK);
  ASSERT_EQ(services_->TxGetNaturalSize(DVASPECT_CONTENT, nullptr, nullptr, nullptr,
                                        TXTNS_FITTOCONTENT, &extent, &narrow_w, &narrow_h),
            S_OK);
  EXPECT_EQ(narrow_w, 120);
  EXPECT_GT(wide_h, 10);
  // At 2000 pixels the text fits on one line, so more than twice that height means it wrapped over
  // at least three.
  EXPECT_GT(narrow_h, 2 * wide_h);
  // With a width of zero there is nothing to wrap within, and the call has to fail instead of
  // returning a height.
  LONG none = 0;
  EXPECT_TRUE(FAILED(services_->TxGetNaturalSize(DVASPECT_CONTENT, nullptr, nullptr, nullptr,
                                                 TXTNS_FITTOCONTENT, &extent, &none, &wide_h)));
}

}  // namespace
}  // namespace rtx::testing

namespace rtx::testing {
namespace {

TEST(TextLayoutWidth, ANarrowerWrapWidthLaysOutAgainOnlyWhatItCanChange) {
  // As when a scroll bar appears after a large paste: short lines stay as they were laid out,
  // a line that no longer fits wraps, and widening again lets it go back onto one line.
  TextDocument doc;
  Fragment text;
  text.text = L"ab\rcd\ref\r";
  const std::wstring long_line = L"alpha beta gamma delta epsilon";
  text.text += long_line;
  ParagraphChange change;
  doc.Replace(0, 0, text, &change);
  TextLayout layout(doc);
  LayoutParams params;
  params.base.height = 200;  // 10 points
  params.base.face = L"Sans";
  params.width = 1000;
  layout.SetParams(params);
  ASSERT_EQ(layout.line_count(), 4);
  // The counter grows as paragraphs are laid out, so the work of a later step is its difference
  // from this value.
  const long first = layout.layout_runs();
  params.width = 60;
  layout.SetParams(params);
  EXPECT_GT(layout.line_count(), 4);
  // The three short paragraphs fit within 60 pixels and keep their layouts, so the counter rises
  // by one.
  EXPECT_EQ(layout.layout_runs(), first + 1);  // the long line alone
  params.width = 1000;
  layout.SetParams(params);
  EXPECT_EQ(layout.line_count(), 4);
}

TEST(TextLayoutMemory, DrawingThroughALargeTextKeepsTheLayoutsOfFewParagraphs) {
  TextDocument doc;
  Fragment text;
  for (int i = 0; i < 3000; ++i) text.text += L"paragraph " + std::to_wstring(i) + L"\r";
  ParagraphChange change;
  doc.Replace(0, 0, text, &change);
  TextLayout layout(doc);
  LayoutParams params;
  params.base.height = 200;
  params.base.face = L"Sans";
  params.width = 300;
  layout.SetParams(params);
  gfx::CairoSurfacePtr surface = gfx::CreateArgbSurface(300, 200);
  gfx::CairoPtr cr(cairo_create(surface.get()));
  // Steps of 150 with a view of 200 overlap by 50 pixels, so the walk paints the text from top to
  // bottom without a gap.
  for (int top = 0; top < layout.height(); top += 150)
    layout.Draw(cr.get(), 0, -top, top, top + 200, 0, 0, Colors{}, nullptr);
  // Far below the 3001 paragraphs, so layouts have to be dropped along the way.
  EXPECT_LE(layout.kept_layouts(), 1100);
  // Dropping a layout must not lose the paragraph's lines. The 3000 marks leave an empty last
  // paragraph, hence 3001.
  EXPECT_EQ(layout.line_count(), 3001);
  // What shows is drawn again from the paragraphs' kept or remade layouts.
  const long runs = layout.layout_runs();
  layout.Draw(cr.get(), 0, 0, 0, 200, 0, 0, Colors{}, nullptr);
  // The walk ended at the bottom and the layouts of the first paragraphs were dropped, so painting
  // the top has to make them again, still within the limit.
  EXPECT_GT(layout.layout_runs(), runs);
  EXPECT_LE(layout.kept_layouts(), 1100);
}

}  // namespace
}  // namespace rtx::testing
