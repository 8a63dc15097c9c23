/*
 * Exercises text measurement and drawing on the GDI+, GDI, Direct3D 9 and Direct2D paths, then
 * simple text and the dump written when measuring fails. Tests build a canvas, usually put a font
 * into its context, run one call, and check either the returned rectangle or the pixels left on
 * the surface. Pixel checks stay loose, with ink bounds, minimum counts and colour tolerances,
 * while measurements are mostly compared with a second measurement instead of fixed sizes. The
 * context carries state between calls (font description, brush, string format), so several tests
 * also check what a call leaves behind there.
 */
#include "uilib/render/text_run.h"

#include "platform/gfx/gdi.h"
#include "platform/gfx/gdiplus_text.h"
#include "uilib/render/cx_font.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/markup_text.h"
#include "uilib/render/plain_text.h"
#include "uilib/render/text_dump.h"

#include "tests/platform/gfx/surface_probe.h"
#include "tests/uilib/render/render_fixtures.h"
#include "tests/uilib/render/text_fake_ops.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A DC-backed context over a surface filled with one colour.
struct DcCanvas {
  DcCanvas(int w, int h, uint32_t fill) : surface(gfx::CreateArgbSurface(w, h)) {
    // Cairo needs a flush before its pixels are touched directly and a mark-dirty afterwards;
    // without the pair, later drawing could work from stale contents.
    cairo_surface_flush(surface.get());
    auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface.get()));
    // One running index covers the whole surface, which relies on rows having no padding, that is,
    // a stride of exactly w * 4 bytes.
    for (int i = 0; i < w * h; ++i) px[i] = fill;
    cairo_surface_mark_dirty(surface.get());
    dc = CreateDCForSurface(surface.get());
    g = std::make_unique<CxGraphics>(dc, RECT{0, 0, w, h});
    LOGFONTW& f = g->GetFont();
    // Clearing the structure first also supplies the terminator for the face name: the copy below
    // writes at most LF_FACESIZE - 1 characters, so the last one stays zero.
    f = LOGFONTW();
    // A negative height asks for a character height of 20 units; a positive one would mean the
    // cell height, which includes internal leading.
    f.lfHeight = -20;
    f.lfWeight = 400;
    std::wcsncpy(f.lfFaceName, L"\u5fae\u8f6f\u96c5\u9ed1", LF_FACESIZE - 1);
  }
  // The context goes first because it draws through the DC, then the DC. The surface under both is
  // a member, so it is released only after this body has run.
  ~DcCanvas() {
    g.reset();
    DeleteDC(dc);
  }
  gfx::CairoSurfacePtr surface;
  HDC dc = nullptr;
  std::unique_ptr<CxGraphics> g;
};

TEST(TextRunTest, EmptyRunMeasuresZero) {
  TextCanvas canvas;
  CxFont font;
  font.Create(canvas.g);
  // Starts with non-zero values, so the zeros expected below prove that the call wrote all four
  // fields and did not just return early.
  Gdiplus::RectF out(1, 2, 3, 4);
  // The string itself has text; the count of 0 is what makes the run empty.
  MeasureTextRun(canvas.g, L"abc", 0, &font, Gdiplus::RectF(0, 0, 100000, 100),
                 canvas.g.GetStringFormat(), &out, DT_SINGLELINE);
  EXPECT_EQ(out.X, 0);
  EXPECT_EQ(out.Y, 0);
  EXPECT_EQ(out.Width, 0);
  EXPECT_EQ(out.Height, 0);
}

TEST(TextRunTest, GdiplusWidthIsCeilingPlusOne) {
  TextCanvas canvas;
  CxFont font;
  font.Create(canvas.g);
  const Gdiplus::RectF box(0, 0, 100000, 100);
  Gdiplus::RectF raw, run;
  ASSERT_EQ(Gdiplus::MeasureString(&canvas.g, L"Hello 测试", -1, font.GetGdiplusFont(), box,
                                   canvas.g.GetStringFormat(), &raw),
            Gdiplus::Ok);
  MeasureTextRun(canvas.g, L"Hello 测试", 8, &font, box, canvas.g.GetStringFormat(), &run,
                 DT_SINGLELINE);
  // A raw width of 83.2, say, must come back as 84 + 1 = 85. The height is rounded up too, but
  // gets no extra unit.
  EXPECT_EQ(run.Width, std::ceil(raw.Width) + 1);
  EXPECT_EQ(run.Height, std::ceil(raw.Height));
  // Ten characters here are the eight measured above plus CR and LF. The equal width shows that
  // the line break adds nothing to the result.
  const CxSize size =
      MeasureRunSize(canvas.g, L"Hel\r\nlo 测试", 10, &font, canvas.g.GetStringFormat(), true);
  EXPECT_EQ(size.cx, static_cast<int>(run.Width));
}

// Pixel checks: coarse facts only, since rasterisation varies.
TEST(TextRunTest, MarkupColourRunIsDrawnInItsColourInsideTheRectangle) {
  DcCanvas c(240, 40, 0xFFFFFFFFu);
  CxRect rect(10, 5, 230, 35);
  int none = 0;
  DrawMarkupText(*c.g, nullptr, nullptr, rect, L"{c #00ff00}(正在投屏){/c}", nullptr, &none,
                 DT_SINGLELINE, false, nullptr);
  int green = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 240; ++x) {
      const uint32_t p = probe::Pixel(c.surface.get(), x, y);
      if (p == 0xFFFFFFFFu) continue;
      // One row above the rectangle's top of 5 is tolerated; the other three sides are strict.
      EXPECT_TRUE(x >= 10 && x < 230 && y >= 4 && y < 35) << x << "," << y;
      // Counts only strongly green pixels. An edge pixel half blended with the white background
      // has red near 128 and is left out.
      if (((p >> 8) & 0xFF) > 200 && ((p >> 16) & 0xFF) < 100) ++green;
    }
  EXPECT_GT(green, 20);
  // The markup run needed a green brush, so this checks that the brush is back at the context's
  // text colour once drawing ends.
  Gdiplus::Color after;
  c.g->GetTextBrush().GetColor(&after);
  EXPECT_EQ(after, c.g->GetTextColor());
}

TEST(TextRunTest, GdiFallbackOnLayeredWindowIsOpaqueAndKeepsSurroundings) {
  DcCanvas c(120, 40, 0xFF0000FFu);  // opaque blue
  FakeTextWindow window;
  window.layered = true;
  c.g->GetTextBrush().SetColor(Gdiplus::Color(254, 255, 0, 0));
  CxFont noGdiplusFont;  // sends the run to GDI
  DrawTextRun(*c.g, &window, L"WW", 2, &noGdiplusFont, Gdiplus::RectF(10, 5, 100, 30), 0);
  // The fallback writes to the context's own font description: DcCanvas had set a different face,
  // and the new name is still there after the call.
  EXPECT_EQ(std::wstring(c.g->GetFont().lfFaceName), L"NSimSun");
  int red = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) {
      const uint32_t p = probe::Raw(c.surface.get(), x, y);
      // The brush alpha is 254, so no pixel may fall below that, whether drawn or not. The count
      // below accepts only fully opaque red, which means glyph interiors must end up at 255.
      EXPECT_GE(p >> 24, 254u) << x << "," << y;
      if (p == 0xFFFF0000u) ++red;
    }
  EXPECT_GT(red, 10);
  // This point lies just inside the corner of the text box, where a filled background would show.
  // It must still be the original blue, give or take 2 per channel.
  EXPECT_TRUE(probe::Near(probe::Raw(c.surface.get(), 11, 6), 0xFF0000FFu, 2));
}

TEST(TextRunTest, GdiFallbackOnTransparentLayeredWindowLeavesEmptyPixelsTransparent) {
  DcCanvas c(120, 40, 0x00000000u);
  FakeTextWindow window;
  window.layered = true;
  CxFont noGdiplusFont;
  DrawTextRun(*c.g, &window, L"WW", 2, &noGdiplusFont, Gdiplus::RectF(10, 5, 100, 30), 0);
  // Anything short of full alpha counts as clear, including partly covered edge pixels.
  int opaque = 0, clear = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) (probe::Alpha(c.surface.get(), x, y) == 255 ? opaque : clear)++;
  EXPECT_GT(opaque, 10);
  // Outside the box there are 4800 - 3000 = 1800 pixels. Requiring more than that means some
  // pixels inside the box stayed clear as well, so the box was not filled.
  EXPECT_GT(clear, 120 * 40 - 30 * 100);
}

TEST(TextRunTest, ShadowedTextDrawsBothLayersAndNothingForEmptyText) {
  DcCanvas c(120, 40, 0x00000000u);
  DrawTextShadowed(*c.g, nullptr, CxRect(10, 5, 110, 35), L"");
  // The empty string is drawn first on the untouched surface, so any ink found here could only
  // come from that call.
  EXPECT_TRUE(probe::Ink(c.surface.get()).empty());
  DrawTextShadowed(*c.g, nullptr, CxRect(10, 5, 110, 35), L"Ab");
  const probe::Box ink = probe::Ink(c.surface.get());
  ASSERT_FALSE(ink.empty());
  EXPECT_GE(ink.left, 10);
}

// Both callers run this before CxFont::Create, which receives nothing but the context and so has
// to find the face there.
void UseFace(CxGraphics& g) {
  LOGFONTW& f = g.GetFont();
  f = LOGFONTW();
  f.lfHeight = -20;
  f.lfWeight = 400;
  std::wcsncpy(f.lfFaceName, L"NSimSun", LF_FACESIZE - 1);
}

// The ink drawn in the box, and that some of it has the run colour (straight red here).
void ExpectRedInkInside(cairo_surface_t* s, int l, int t, int r, int b) {
  const probe::Box ink = probe::Ink(s, 128);
  // A fatal assertion in a helper returns only from the helper; the calling test carries on after
  // it.
  ASSERT_FALSE(ink.empty());
  EXPECT_GE(ink.left, l);
  EXPECT_GE(ink.top, t);
  // The ink box's right and bottom are exclusive, as the loops below use them, so equality with
  // the limit still means the ink is inside.
  EXPECT_LE(ink.right, r);
  EXPECT_LE(ink.bottom, b);
  int red = 0;
  for (int y = ink.top; y < ink.bottom; ++y)
    for (int x = ink.left; x < ink.right; ++x)
      if (probe::Near(probe::Pixel(s, x, y), 0xFFFF0000u, 60)) ++red;
  EXPECT_GT(red, 3);
}

TEST(TextRunTest, Direct3D9BranchMeasuresAndDrawsWithTheDeviceFont) {
  render_testing::D3D9Canvas c(120, 40);
  ASSERT_TRUE(c.created);
  UseFace(*c.g);
  c.g->SetTextColor(Gdiplus::Color(255, 255, 0, 0));
  CxFont font;
  font.Create(*c.g);
  ASSERT_NE(font.GetD3DXFont(), nullptr);
  Gdiplus::RectF out;
  MeasureTextRun(*c.g, L"ab ", 3, &font, Gdiplus::RectF(0, 0, 100000, 100), c.g->GetStringFormat(),
                 &out, DT_SINGLELINE);
  Gdiplus::RectF noSpace;
  MeasureTextRun(*c.g, L"ab", 2, &font, Gdiplus::RectF(0, 0, 100000, 100), c.g->GetStringFormat(),
                 &noSpace, DT_SINGLELINE);
  EXPECT_GT(out.Width, noSpace.Width);  // the trailing space counts
  EXPECT_GT(noSpace.Height, 15);
  DrawTextRun(*c.g, nullptr, L"WW", 2, &font, Gdiplus::RectF(10, 5, 100, 30), DT_SINGLELINE);
  ExpectRedInkInside(c.surface(), 10, 5, 110, 35);
}

TEST(TextRunTest, Direct2DBranchMeasuresAndDrawsWithTheTextFormat) {
  render_testing::D2DCanvas c(120, 40);
  UseFace(*c.g);
  c.g->SetTextColor(Gdiplus::Color(255, 255, 0, 0));
  CxFont font;
  font.Create(*c.g);
  ASSERT_NE(font.GetTextFormat(), nullptr);
  Gdiplus::RectF out;
  MeasureTextRun(*c.g, L"ab", 2, &font, Gdiplus::RectF(0, 0, 100000, 100), c.g->GetStringFormat(),
                 &out, DT_SINGLELINE);
  EXPECT_GT(out.Width, 1);
  // A value equal to its own ceiling is a whole number, which tests the rounding without depending
  // on the font's metrics.
  EXPECT_EQ(out.Width, std::ceil(out.Width));
  EXPECT_TRUE(DrawTextRunD2D(*c.g, nullptr, L"WW", 2, &font, Gdiplus::RectF(10, 5, 100, 30),
                             DT_SINGLELINE | DT_VCENTER));
  // Direct2D may hold drawing commands back until the drawing is ended, so this must come before
  // the pixels are read.
  c.End();
  ExpectRedInkInside(c.surface(), 10, 5, 110, 35);
}

TEST(TextRunTest, AcceleratedBranchesDrawNothingWithoutTheirBackEnd) {
  TextCanvas canvas;
  CxFont font;
  font.Create(canvas.g);
  // Called directly on a GDI+ canvas, both functions must report failure through their return
  // value and leave the bitmap blank, without drawing by another route.
  EXPECT_EQ(DrawTextRunD3D9(canvas.g, nullptr, L"a", 1, &font, Gdiplus::RectF(0, 0, 10, 10), 0), 0);
  EXPECT_FALSE(DrawTextRunD2D(canvas.g, nullptr, L"a", 1, &font, Gdiplus::RectF(0, 0, 10, 10), 0));
  EXPECT_TRUE(probe::Ink(canvas.bitmap.surface()).empty());
}

TEST(SimpleTextTest, MeasuresOneStringAndRestoresTheFormat) {
  TextCanvas canvas;
  CxFont font;
  font.Create(canvas.g);
  CxRect rect(10, 20, 300, 100);
  EXPECT_EQ(DrawSimpleText(canvas.g, nullptr, nullptr, rect, L"abc 测试", DT_CALCRECT, &font), 0);
  Gdiplus::RectF raw;
  // Works on a clone, so the context's own format keeps its flags for the restore checks further
  // down.
  std::unique_ptr<Gdiplus::StringFormat> noWrap(canvas.g.GetStringFormat()->Clone());
  noWrap->SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
  // The width of 290 is the rectangle's 300 - 10. The measured size is then added to the left and
  // top, 10 and 20, to give the expected right and bottom.
  MeasureTextRun(canvas.g, L"abc 测试", 6, &font, Gdiplus::RectF(0, 0, 290, 100), noWrap.get(),
                 &raw, 0);
  EXPECT_EQ(rect.right, 10 + static_cast<int>(raw.Width));
  EXPECT_EQ(rect.bottom, 20 + static_cast<int>(raw.Height));

  CxRect box(0, 0, 200, 200);
  DrawSimpleText(canvas.g, nullptr, nullptr, box, L"WW", DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                 &font);
  const probe::Box ink = probe::Ink(canvas.bitmap.surface());
  ASSERT_FALSE(ink.empty());
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 6);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 100, 8);
  // The call above asked for centring both ways and a single line, so these values show that the
  // shared format was put back afterwards.
  EXPECT_EQ(canvas.g.GetStringFormat()->GetAlignment(), Gdiplus::StringAlignmentNear);
  EXPECT_EQ(canvas.g.GetStringFormat()->GetLineAlignment(), Gdiplus::StringAlignmentFar);
  EXPECT_EQ(canvas.g.GetStringFormat()->GetFormatFlags(),
            Gdiplus::StringFormatFlagsMeasureTrailingSpaces);

  CxRect none(5, 6, 50, 50);
  DrawSimpleText(canvas.g, nullptr, nullptr, none, L"x", DT_CALCRECT, nullptr);
  // Without a font the measured size is zero, so the rectangle collapses onto its own top left
  // corner.
  EXPECT_EQ(none.right, 5);
  EXPECT_EQ(none.bottom, 6);
}

TEST(SimpleTextTest, SimpleStyleExcludesTheLayoutPairs) {
  EXPECT_TRUE(IsSimpleTextStyle(DT_CENTER | DT_WORDBREAK | DTX_TRIMEDGESPACES | DTX_DROPSPACES));
  // Each bit is tried alone, so a single one is enough to rule the style out. The pairs are 0x100
  // apart, as in 0x80000 and 0x8000000.
  for (unsigned bit : {0x80000u, 0x8000000u, 0x20000u, 0x2000000u, 0x40000u, 0x4000000u})
    EXPECT_FALSE(IsSimpleTextStyle(bit)) << std::hex << bit;
}

// Points XDG_DATA_HOME at a fresh folder for each test, so the dump lands there, and puts the
// variable back afterwards.
class DumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/text-dump-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied before setenv runs, since that call may invalidate the pointer getenv returned. The
    // separate flag tells an unset variable from an empty one.
    if (old) saved_ = old;
    had_ = old != nullptr;
    setenv("XDG_DATA_HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    if (had_)
      setenv("XDG_DATA_HOME", saved_.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  // A measurement that neither GDI+ (no font) nor GDI (no DC) can make.
  static void FailMeasurement() {
    Gdiplus::Bitmap* none = nullptr;
    CxGraphics g = CxGraphics::CxGraphicsOnBitmap(none, RECT{0, 0, 10, 10});
    CxFont font;
    Gdiplus::RectF out;
    MeasureTextRun(g, L"abc", 3, &font, Gdiplus::RectF(1, 2, 30, 40), g.GetStringFormat(), &out, 0);
    EXPECT_EQ(out.Width, 0);
  }
  std::string dir_, saved_;
  bool had_ = false;
};

TEST_F(DumpTest, FailedMeasurementAppendsTwoPrivateLines) {
  FailMeasurement();
  FailMeasurement();
  const std::string path = dir_ + "/UiLib.Dump";
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  // Position 0 means the file starts with this line. The box is printed as edges: 1 + 30 = 31 and
  // 2 + 40 = 42.
  EXPECT_EQ(text.find("Text=abc length=3 left=1,top=2,right=31,bottom=42 error code=6\r\n"), 0u);
  EXPECT_NE(text.find("lfFaceName="), std::string::npos);
  EXPECT_NE(text.find("lstState=2\r\n"), std::string::npos);
  size_t lines = 0;
  for (char ch : text) lines += ch == '\n';
  // Two failures at two lines each; fewer would mean that the second one overwrote the first.
  EXPECT_EQ(lines, 4u);
}

TEST_F(DumpTest, PlantedLinkIsNotFollowed) {
  const std::string target = dir_ + "/victim";
  { std::ofstream(target) << "keep"; }
  ASSERT_EQ(symlink(target.c_str(), (dir_ + "/UiLib.Dump").c_str()), 0);
  FailMeasurement();
  std::ifstream in(target);
  std::string content;
  // The target has no line end, so text appended through the link would join "keep" on this first
  // line and break the comparison, just as truncation would.
  std::getline(in, content);
  EXPECT_EQ(content, "keep");
}

}  // namespace
