/*
 * Checks text measuring and drawing through the GDI+ and GDI entry points, and the rule for where
 * a string may be cut. Drawing tests paint on a small surface and read it back with the probe
 * helpers, testing bounds and colour rather than exact glyph shapes, which depend on the installed
 * fonts. The cutting tests compare `ClusterBoundaries` first with hand-written answers and then
 * with Pango's own break algorithm over large character ranges.
 */
#include "platform/gfx/draw_text_flags.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/gdi_text.h"
#include "platform/gfx/gdiplus.h"
#include "platform/gfx/gdiplus_text.h"
#include "platform/gfx/text_pango.h"
#include "platform/gfx/wide_text.h"

#include "tests/platform/gfx/surface_probe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

LOGFONTW Face(int height) {
  LOGFONTW f;
  f.lfHeight = height;
  f.lfWeight = 400;
  std::wcsncpy(f.lfFaceName, L"NSimSun", LF_FACESIZE - 1);
  return f;
}

// Needs no graphics object. The box is 100000 wide so that these short texts never wrap, and the
// result is their natural size.
Gdiplus::RectF Measure(const wchar_t* text, int flags) {
  const LOGFONTW lf = Face(-16);
  Gdiplus::Font font(nullptr, &lf);
  Gdiplus::StringFormat format(flags);
  Gdiplus::RectF out;
  EXPECT_EQ(Gdiplus::MeasureString(nullptr, text, -1, &font, Gdiplus::RectF(0, 0, 100000, 100),
                                   &format, &out),
            Gdiplus::Ok);
  return out;
}

TEST(GdiplusTextTest, MeasuresWidthGrowingWithTextAndOneLineHigh) {
  // The bounds are loose on purpose of font choice: twice the letters must be over 1.5 times as
  // wide, and a 16 pixel font must give a height from 16 to below 32, which rules out a second
  // line.
  const Gdiplus::RectF a = Measure(L"ab", 0), b = Measure(L"abcd", 0), cjk = Measure(L"测试", 0);
  EXPECT_GT(a.Width, 0);
  EXPECT_GT(b.Width, a.Width * 1.5f);
  EXPECT_GT(cjk.Width, a.Width);
  EXPECT_GE(a.Height, 16);
  EXPECT_LT(a.Height, 32);
  // Empty text still has to succeed, since `Measure` checks the status.
  EXPECT_EQ(Measure(L"", 0).Width, 0);
}

TEST(GdiplusTextTest, TrailingSpacesCountOnlyWhenAsked) {
  const float plain = Measure(L"ab", 0).Width;
  EXPECT_FLOAT_EQ(Measure(L"ab  ", 0).Width, plain);
  EXPECT_GT(Measure(L"ab  ", Gdiplus::StringFormatFlagsMeasureTrailingSpaces).Width, plain);
  // A run of spaces alone keeps its width, so a space token advances the line.
  EXPECT_GT(Measure(L" ", Gdiplus::StringFormatFlagsNoWrap).Width, 0);
}

// The logfont gets neither a face nor a height here, and the failure has to come back as the
// status of the measuring call.
TEST(GdiplusTextTest, FailedFontIsInvalidParameter) {
  LOGFONTW empty;
  Gdiplus::Font font(nullptr, &empty);
  Gdiplus::RectF out;
  EXPECT_EQ(Gdiplus::MeasureString(nullptr, L"a", 1, &font, Gdiplus::RectF(), nullptr, &out),
            Gdiplus::InvalidParameter);
}

TEST(GdiplusTextTest, DrawsInBrushColourInsideTheBox) {
  gfx::CairoSurfacePtr surface = gfx::CreateArgbSurface(120, 60);
  Gdiplus::Graphics g(surface.get());
  const LOGFONTW lf = Face(-20);
  Gdiplus::Font font(nullptr, &lf);
  Gdiplus::StringFormat format;
  Gdiplus::SolidBrush brush(Gdiplus::Color(255, 255, 0, 0));
  // The text is wider than the box: what passes the box is clipped away.
  ASSERT_EQ(Gdiplus::DrawString(&g, L"WWWWWWWWWW", -1, &font, Gdiplus::RectF(10, 10, 50, 30),
                                &format, &brush),
            Gdiplus::Ok);
  const probe::Box ink = probe::Ink(surface.get());
  // Stops here if nothing was drawn, because the bounds of an empty box say nothing about
  // clipping.
  ASSERT_FALSE(ink.empty());
  EXPECT_GE(ink.left, 10);
  EXPECT_GE(ink.top, 10);
  // The box starts at 10 and is 50 wide and 30 high. The probe's right and bottom are exclusive,
  // so 60 and 40 are the largest values allowed.
  EXPECT_LE(ink.right, 60);
  EXPECT_LE(ink.bottom, 40);
  // Edge pixels are only partly covered, so it is enough that one fully covered pixel has the
  // exact brush colour.
  bool red = false;
  for (int y = ink.top; y < ink.bottom; ++y)
    for (int x = ink.left; x < ink.right; ++x)
      if (probe::Pixel(surface.get(), x, y) == 0xFFFF0000u) red = true;
  EXPECT_TRUE(red);
}

TEST(GdiTextTest, CalcRectMeasuresAndDrawingWritesLikeGdi) {
  gfx::CairoSurfacePtr surface = gfx::CreateArgbSurface(100, 40);
  HDC dc = CreateDCForSurface(surface.get());
  const LOGFONTW lf = Face(-20);
  HFONT font = CreateFontIndirectW(&lf);
  HFONT previous = static_cast<HFONT>(SelectObject(dc, font));
  RECT r{5, 5, 95, 35};
  ASSERT_GT(DrawTextW(dc, L"Ab", -1, &r, DT_CALCRECT | DT_SINGLELINE), 0);
  EXPECT_GT(r.right, 5);
  // The rectangle came in with right = 95; a smaller value shows it was shrunk to the text.
  EXPECT_LT(r.right, 95);
  EXPECT_GE(r.bottom - r.top, 20);
  SetTextColor(dc, RGB(0, 0, 255));
  SetBkMode(dc, TRANSPARENT);
  // DT_CALCRECT overwrote the rectangle, so the full box is set again before drawing.
  r = RECT{5, 5, 95, 35};
  ASSERT_GT(DrawTextW(dc, L"Ab", -1, &r, DT_SINGLELINE | DT_VCENTER), 0);
  // GDI leaves the alpha of the pixels it writes at 0; the colour is the text colour.
  bool blue = false;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x) {
      // Reads the raw value because `probe::Pixel` returns 0 for any pixel whose alpha is 0, which
      // would hide the colour GDI wrote.
      const uint32_t p = probe::Raw(surface.get(), x, y);
      if (p == 0x000000FFu) blue = true;
      EXPECT_EQ(p >> 24, 0u);
    }
  EXPECT_TRUE(blue);
  // The font leaves the device context first; the deletion after it is checked for success.
  RestoreDCFont(dc, previous);
  EXPECT_TRUE(DeleteObject(font));
  DeleteDC(dc);
}

TEST(GdiTextTest, FailuresReportTheirReason) {
  RECT r{0, 0, 10, 10};
  EXPECT_EQ(DrawTextW(nullptr, L"a", 1, &r, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  HDC memory = CreateCompatibleDC(nullptr);  // no bitmap: nothing to draw on
  EXPECT_EQ(DrawTextW(memory, L"a", 1, &r, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // Measuring needs no bitmap, so the same device context that cannot draw still gives a height.
  EXPECT_GT(DrawTextW(memory, L"a", 1, &r, DT_CALCRECT), 0);
  DeleteDC(memory);
}

struct ClusterCase {
  const char* name;
  std::wstring text;
  // One entry more than `text` has units: entry i tells whether a cut before unit i is allowed,
  // and the last stands for the end. For 'a', a surrogate pair and 'b' that is five entries, with
  // only entry 2, between the halves, false.
  std::vector<bool> allowed;
};

class ClusterBoundariesTest : public ::testing::TestWithParam<ClusterCase> {};

TEST_P(ClusterBoundariesTest, NeverSplitsACharacter) {
  const ClusterCase& c = GetParam();
  EXPECT_EQ(gfx::ClusterBoundaries(c.text.data(), c.text.size()), c.allowed);
}

// Literals are split after a hex escape because a following 'a' or 'b' would be read as another
// hex digit. Case names use only letters, as gtest test names may not contain spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClusterBoundariesTest,
    ::testing::Values(ClusterCase{"Ascii", L"ab", {true, true, true}},
                      ClusterCase{"SurrogatePair",
                                  L"a\xD83D\xDE00"
                                  L"b",
                                  {true, true, false, true, true}},
                      ClusterCase{"LoneSurrogate",
                                  L"\xD83D"
                                  L"a",
                                  {true, true, true}},
                      ClusterCase{"CombiningMark", L"e\u0301x", {true, false, true, true}},
                      ClusterCase{"Cjk", L"测试", {true, true, true}},
                      ClusterCase{"CjkThenCombiningMark", L"测e\u0301", {true, true, false, true}},
                      ClusterCase{
                          "CarriageReturnLineFeed", L"a\r\nb", {true, true, false, true, true}},
                      ClusterCase{"Empty", L"", {true}}),
    [](const auto& info) { return std::string(info.param.name); });

// Captions made only of characters that always stand alone may be cut anywhere: the break
// algorithm agrees for every such character, in any order.
TEST(ClusterBoundariesTest, CharactersStandingAloneMayBeCutAnywhere) {
  std::wstring text;
  const std::pair<wchar_t, wchar_t> ranges[] = {{0x20, 0x7E},     {0xA0, 0x24F},
                                                {0x3000, 0x3029}, {0x3400, 0x4DBF},
                                                {0x4E00, 0x9FFF}, {0xFF01, 0xFF60}};
  // Both ends are included, which gives 28249 characters in all.
  for (const auto& [first, last] : ranges)
    for (wchar_t c = first; c <= last; ++c) text += c;
  std::wstring shuffled = text;
  // A fixed reordering, so every run tests the same string. Swapping keeps all characters and only
  // changes their neighbours: position 4 trades with 31676 % 28249 = 3427.
  for (size_t i = 0; i < shuffled.size(); ++i)
    std::swap(shuffled[i], shuffled[(i * 7919) % shuffled.size()]);
  for (const std::wstring& t : {text, shuffled}) {
    const std::string utf8 = gfx::WideToUtf8Text(t);
    // Pango fills one entry per character plus one for the end. No character here needs a
    // surrogate pair, so its indices match those of the wide string.
    std::vector<PangoLogAttr> attrs(t.size() + 1);
    pango_get_log_attrs(utf8.data(), static_cast<int>(utf8.size()), -1,
                        pango_language_get_default(), attrs.data(), static_cast<int>(attrs.size()));
    std::vector<bool> pango(t.size() + 1);
    for (size_t i = 0; i < attrs.size(); ++i) pango[i] = attrs[i].is_cursor_position;
    // Checks the claim about Pango itself, before `ClusterBoundaries` is held to the same answer.
    EXPECT_EQ(pango, std::vector<bool>(t.size() + 1, true));
    EXPECT_EQ(gfx::ClusterBoundaries(t.data(), t.size()), pango);
  }
}

}  // namespace
