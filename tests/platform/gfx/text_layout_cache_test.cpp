/*
 * Checks that reusing shaped text never changes what is drawn or measured. `Draw` puts one text
 * through both the GDI+ and the GDI path and keeps the pixels and extents as a `Drawn`. The tests
 * take one `Drawn` with the stores emptied and another after other fonts or layouts have filled
 * them, and `ExpectSame` demands exact equality. The stores are shared by the whole process, so
 * each comparison depends on where `ForgetEverythingShaped` is called.
 */
#include "platform/gfx/text_layout_cache.h"

#include "platform/gfx/draw_text_flags.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/gdi_text.h"
#include "platform/gfx/gdiplus.h"
#include "platform/gfx/gdiplus_text.h"
#include "platform/gfx/text_measure_cache.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A negative height asks GDI for a character height, not a cell height. `wcsncpy` pads a short
// name with zeros, which also terminates it.
LOGFONTW Face(const wchar_t* face, int height, int weight = 400) {
  LOGFONTW f;
  f.lfHeight = height;
  f.lfWeight = weight;
  std::wcsncpy(f.lfFaceName, face, LF_FACESIZE - 1);
  return f;
}

// Shaped texts and measured extents are stored separately. Clearing only one could let the other
// still answer from an earlier case.
void ForgetEverythingShaped() {
  gfx::ClearShapedTexts();
  gfx::TextMeasureCache::Clear();
}

// Copies the pixels, so the result outlives the surface. The flush completes pending drawing
// before memory is read directly. Whole strides are taken, row padding included: 200 x 120 with a
// stride of 800 bytes gives 24000 values.
std::vector<uint32_t> Pixels(cairo_surface_t* s) {
  cairo_surface_flush(s);
  const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
  const size_t count = static_cast<size_t>(cairo_image_surface_get_stride(s) / 4) *
                       static_cast<size_t>(cairo_image_surface_get_height(s));
  return std::vector<uint32_t>(data, data + count);
}

// What a GDI+ DrawString and a GDI DrawTextW of `text` in `font` leave on a fresh surface, and
// the extents both report.
struct Drawn {
  std::vector<uint32_t> pixels;
  Gdiplus::RectF measured;
  // What DT_CALCRECT leaves in the rectangle, while `measured` comes from GDI+.
  RECT calc{};
};

// Callers pass a box at the top, at most 60 high, for GDI+, and GDI draws in the band from y = 60
// to 120. The two results therefore share one surface without covering each other.
Drawn Draw(const wchar_t* text, const LOGFONTW& logfont, const Gdiplus::StringFormat& format,
           const Gdiplus::RectF& box, unsigned gdiFlags) {
  Drawn out;
  gfx::CairoSurfacePtr surface = gfx::CreateArgbSurface(200, 120);
  {
    // The inner scope ends the GDI+ objects before a device context is opened on the same surface.
    Gdiplus::Graphics g(surface.get());
    Gdiplus::Font font(nullptr, &logfont);
    Gdiplus::SolidBrush brush(Gdiplus::Color(255, 20, 30, 40));
    EXPECT_EQ(Gdiplus::DrawString(&g, text, -1, &font, box, &format, &brush), Gdiplus::Ok);
    EXPECT_EQ(Gdiplus::MeasureString(&g, text, -1, &font, box, &format, &out.measured),
              Gdiplus::Ok);
  }
  HDC dc = CreateDCForSurface(surface.get());
  HFONT font = CreateFontIndirectW(&logfont);
  HFONT previous = static_cast<HFONT>(SelectObject(dc, font));
  RECT r{0, 60, static_cast<int>(box.Width), 120};
  EXPECT_GT(DrawTextW(dc, text, -1, &r, gdiFlags), 0);
  // DT_CALCRECT writes its result into the rectangle, so it gets its own copy and not the one used
  // for drawing.
  out.calc = RECT{0, 0, static_cast<int>(box.Width), 60};
  EXPECT_GT(DrawTextW(dc, text, -1, &out.calc, gdiFlags | DT_CALCRECT), 0);
  // The font has to be selected out of the device context before it is deleted.
  RestoreDCFont(dc, previous);
  DeleteObject(font);
  DeleteDC(dc);
  out.pixels = Pixels(surface.get());
  return out;
}

void ExpectSame(const Drawn& a, const Drawn& b, const std::string& what) {
  // Compared as a bool, so a failure prints `what` instead of thousands of pixel values.
  EXPECT_TRUE(a.pixels == b.pixels) << what;
  EXPECT_EQ(a.measured.Width, b.measured.Width) << what;
  EXPECT_EQ(a.measured.Height, b.measured.Height) << what;
  EXPECT_EQ(a.calc.right, b.calc.right) << what;
  EXPECT_EQ(a.calc.bottom, b.calc.bottom) << what;
}

// A caption drawn and measured in one font, then in another: the second draws and measures as
// if the first had never been shaped.
TEST(TextLayoutCacheTest, FontChangeDrawsAndMeasuresInTheNewFont) {
  // Each later font differs from the first in one respect: size, weight or face. A lookup that
  // ignored that property would return the first font's layout.
  const LOGFONTW fonts[] = {Face(L"NSimSun", -14), Face(L"NSimSun", -20),
                            Face(L"NSimSun", -14, 700), Face(L"sans-serif", -14)};
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentCenter);
  const Gdiplus::RectF box(0, 0, 200, 60);
  const unsigned gdiFlags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  for (size_t i = 1; i < std::size(fonts); ++i) {
    ForgetEverythingShaped();
    // Fills the stores with the first font; `after` then runs without clearing, while `fresh`
    // starts from empty stores.
    const Drawn before = Draw(L"按钮 12", fonts[0], format, box, gdiFlags);
    const Drawn after = Draw(L"按钮 12", fonts[i], format, box, gdiFlags);
    ForgetEverythingShaped();
    const Drawn fresh = Draw(L"按钮 12", fonts[i], format, box, gdiFlags);
    ExpectSame(after, fresh, "font " + std::to_string(i));
    // Guards the test itself: if both fonts drew alike, a wrongly reused layout would go
    // unnoticed.
    EXPECT_FALSE(after.pixels == before.pixels) << "font " << i;
  }
}

struct SpecCase {
  const char* name;
  const wchar_t* text;
  // Goes to the GDI+ format, while `gdiFlags` goes to `DrawTextW`; each case sets both to ask for
  // a similar layout.
  int flags;
  Gdiplus::StringAlignment alignment;
  Gdiplus::StringTrimming trimming;
  float width;
  unsigned gdiFlags;
};

// The same text laid out every way in turn: each way draws and measures as it does alone.
TEST(TextLayoutCacheTest, EveryWayOfLayingATextOutKeepsItsOwnLayout) {
  // Neighbouring cases differ in little, so that mixing them up shows. The two ellipsis cases
  // differ only in width, and the two prefix cases only in DT_NOPREFIX, which makes GDI draw the
  // '&' instead of treating it as a mnemonic mark.
  const SpecCase cases[] = {
      {"near", L"Living room TV 已连接", 0, Gdiplus::StringAlignmentNear,
       Gdiplus::StringTrimmingNone, 200, DT_SINGLELINE},
      {"centre", L"Living room TV 已连接", 0, Gdiplus::StringAlignmentCenter,
       Gdiplus::StringTrimmingNone, 200, DT_SINGLELINE | DT_CENTER},
      {"far", L"Living room TV 已连接", 0, Gdiplus::StringAlignmentFar, Gdiplus::StringTrimmingNone,
       200, DT_SINGLELINE | DT_RIGHT},
      {"wrapped", L"Living room TV 已连接", 0, Gdiplus::StringAlignmentNear,
       Gdiplus::StringTrimmingNone, 70, DT_WORDBREAK},
      {"wrappedCentre", L"Living room TV 已连接", 0, Gdiplus::StringAlignmentCenter,
       Gdiplus::StringTrimmingNone, 70, DT_WORDBREAK | DT_CENTER},
      {"ellipsis", L"Living room TV 已连接", Gdiplus::StringFormatFlagsNoWrap,
       Gdiplus::StringAlignmentNear, Gdiplus::StringTrimmingEllipsisCharacter, 70,
       DT_SINGLELINE | DT_END_ELLIPSIS},
      {"narrowerEllipsis", L"Living room TV 已连接", Gdiplus::StringFormatFlagsNoWrap,
       Gdiplus::StringAlignmentNear, Gdiplus::StringTrimmingEllipsisCharacter, 50,
       DT_SINGLELINE | DT_END_ELLIPSIS},
      {"prefix", L"&Living room", 0, Gdiplus::StringAlignmentNear, Gdiplus::StringTrimmingNone, 200,
       DT_SINGLELINE},
      {"noPrefix", L"&Living room", 0, Gdiplus::StringAlignmentNear, Gdiplus::StringTrimmingNone,
       200, DT_SINGLELINE | DT_NOPREFIX},
  };
  const LOGFONTW font = Face(L"NSimSun", -14);
  auto draw = [&](const SpecCase& c) {
    Gdiplus::StringFormat format(c.flags);
    format.SetAlignment(c.alignment);
    format.SetTrimming(c.trimming);
    return Draw(c.text, font, format, Gdiplus::RectF(0, 0, c.width, 60), c.gdiFlags);
  };
  std::vector<Drawn> alone;
  for (const SpecCase& c : cases) {
    ForgetEverythingShaped();
    alone.push_back(draw(c));
  }
  ForgetEverythingShaped();
  // In the first round the stores fill up case by case; in the second every case has already been
  // laid out among the others.
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < std::size(cases); ++i)
      ExpectSame(draw(cases[i]), alone[i], cases[i].name);
  }
}

// Fonts installed or removed: what was shaped before is laid out again, not served.
TEST(TextLayoutCacheTest, FontsChangingOnTheSystemDropWhatWasShaped) {
  ForgetEverythingShaped();
  const LOGFONTW logfont = Face(L"NSimSun", -14);
  Gdiplus::Font font(nullptr, &logfont);
  const gfx::LayoutSpec spec;
  const gfx::ShapedText first = gfx::ShapeText("按钮 1", font.description(), {}, spec);
  const gfx::ShapedText again = gfx::ShapeText("按钮 1", font.description(), {}, spec);
  EXPECT_EQ(again.layout.get(), first.layout.get());  // shaped once
  // Announces a change without altering any font. The layout must therefore be a new object, yet
  // its width stays the same.
  pango_font_map_changed(pango_cairo_font_map_get_default());
  const gfx::ShapedText after = gfx::ShapeText("按钮 1", font.description(), {}, spec);
  EXPECT_NE(after.layout.get(), first.layout.get());
  EXPECT_EQ(after.extent.width, first.extent.width);
}

}  // namespace
