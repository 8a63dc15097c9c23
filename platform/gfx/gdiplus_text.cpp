/*
 * Measures and draws strings by turning a GDI+ format and box into a pango layout specification.
 * Both entry points check their arguments, convert the text to UTF-8, fall back to the generic
 * default format when none is given, and share SpecOf for wrapping and trimming. Measuring leaves
 * ellipsis trimming out and can take the line cache instead of shaping. Drawing shapes the text
 * each time, works out the position, and paints inside a saved cairo state.
 */
#include "platform/gfx/gdiplus_text.h"

#include "platform/gfx/text_layout_cache.h"
#include "platform/gfx/text_measure_cache.h"
#include "platform/gfx/text_pango.h"
#include "platform/gfx/wide_text.h"

#include <pango/pangocairo.h>

#include <cwchar>
#include <string>

namespace Gdiplus {

namespace {

// A layout box at least this wide holds any one-line text the library measures.
constexpr REAL kOneLineWidth = 50000;

// Any negative length, not just -1, reads up to the first NUL, so the text must then be
// terminated.
std::string TextOf(const wchar_t* text, int length) {
  if (length < 0) return gfx::WideToUtf8Text(text, wcslen(text));
  return gfx::WideToUtf8Text(text, static_cast<size_t>(length));
}

gfx::TextDecoration DecorationOf(const Font& font) {
  return {(font.GetStyle() & FontStyleUnderline) != 0, (font.GetStyle() & FontStyleStrikeout) != 0};
}

// A width of 0 means an unbounded box, so there is no edge to wrap at even without NoWrap.
bool Wraps(const StringFormat& format, const RectF& layout) {
  return !(format.GetFormatFlags() & StringFormatFlagsNoWrap) && layout.Width > 0;
}

bool TrimsWithEllipsis(const StringFormat& format) {
  const StringTrimming t = format.GetTrimming();
  return t == StringTrimmingEllipsisCharacter || t == StringTrimmingEllipsisWord ||
         t == StringTrimmingEllipsisPath;
}

// How GDI+ would break and cut the text in the box.
gfx::LayoutSpec SpecOf(const StringFormat& format, const RectF& layout, bool trimming) {
  gfx::LayoutSpec spec;
  const bool wraps = Wraps(format, layout);
  const bool ellipsis = trimming && TrimsWithEllipsis(format) && layout.Width > 0;
  // Pango counts PANGO_SCALE (1024) units to the pixel, so a box 100 wide becomes 102400. The
  // width is set only for text that wraps or gets an ellipsis; DrawString tests it to decide who
  // aligns the lines.
  if (wraps || ellipsis) spec.width = static_cast<int>(layout.Width * PANGO_SCALE);
  if (wraps) {
    // The two character modes may break inside a word that is too long for a line; the others
    // break between words only.
    spec.wrap = format.GetTrimming() == StringTrimmingCharacter ||
                        format.GetTrimming() == StringTrimmingEllipsisCharacter
                    ? PANGO_WRAP_WORD_CHAR
                    : PANGO_WRAP_WORD;
    // Pango uses the height only together with ellipsizing, to decide how many wrapped lines stay
    // before the cut.
    if (ellipsis && layout.Height > 0) spec.height = static_cast<int>(layout.Height * PANGO_SCALE);
  }
  if (ellipsis)
    spec.ellipsize = format.GetTrimming() == StringTrimmingEllipsisPath ? PANGO_ELLIPSIZE_MIDDLE
                                                                        : PANGO_ELLIPSIZE_END;
  spec.trim_trailing_spaces = !(format.GetFormatFlags() & StringFormatFlagsMeasureTrailingSpaces);
  return spec;
}

const StringFormat& FormatOr(const StringFormat* format) {
  return format ? *format : *StringFormat::GenericDefault();
}

// With room 100 and used 40, centre gives 30 and far gives 60. Text larger than the room gives a
// negative offset: room 40 and used 60 centre at -10, so the text sticks out equally on both
// sides.
double Offset(StringAlignment align, double room, double used) {
  if (room <= 0) return 0;
  if (align == StringAlignmentCenter) return (room - used) / 2;
  if (align == StringAlignmentFar) return room - used;
  return 0;
}

}  // namespace

Status MeasureString(Graphics*, const wchar_t* text, int length, const Font* font,
                     const RectF& layout, const StringFormat* format, RectF* bounding) {
  // These checks come before the first write, so a refused call leaves the caller's box as it was.
  // Empty text is not an error: it yields a zero size at the layout origin.
  if (!text || !font || !bounding) return InvalidParameter;
  if (font->GetLastStatus() != Ok || !font->description()) return InvalidParameter;
  *bounding = RectF(layout.X, layout.Y, 0, 0);
  const std::string utf8 = TextOf(text, length);
  if (utf8.empty()) return Ok;
  const StringFormat& f = FormatOr(format);
  const bool trailing = (f.GetFormatFlags() & StringFormatFlagsMeasureTrailingSpaces) != 0;
  gfx::TextExtent extent;
  // Runs are measured as one line in a box far wider than any caption: the cache serves them.
  if ((!Wraps(f, layout) || layout.Width >= kOneLineWidth) &&
      gfx::TextMeasureCache::Accepts(utf8)) {
    // The trim flag is the inverse of the format flag, matching trim_trailing_spaces in SpecOf, so
    // the cached and the shaped path follow the same rule.
    extent = gfx::TextMeasureCache::MeasureLine(utf8, font->description(), DecorationOf(*font),
                                                !trailing);
  } else {
    // Trimming is off here, so the extent is that of the whole text even when drawing would cut it
    // with an ellipsis.
    extent =
        gfx::ShapeText(utf8, font->description(), DecorationOf(*font), SpecOf(f, layout, false))
            .extent;
  }
  bounding->Width = static_cast<REAL>(extent.width);
  bounding->Height = static_cast<REAL>(extent.height);
  return Ok;
}

Status DrawString(Graphics* graphics, const wchar_t* text, int length, const Font* font,
                  const RectF& layout, const StringFormat* format, const Brush* brush) {
  if (!graphics || !text || !font || !brush) return InvalidParameter;
  if (font->GetLastStatus() != Ok || !font->description()) return InvalidParameter;
  // This runs before the empty-text test, so a Graphics without a cairo context reports WrongState
  // even for an empty string.
  cairo_t* cr = graphics->PrepareCairo();
  if (!cr) return WrongState;
  const std::string utf8 = TextOf(text, length);
  if (utf8.empty()) return Ok;
  const StringFormat& f = FormatOr(format);
  gfx::LayoutSpec spec = SpecOf(f, layout, true);
  if (spec.width > 0) {
    spec.alignment = f.GetAlignment() == StringAlignmentCenter ? PANGO_ALIGN_CENTER
                     : f.GetAlignment() == StringAlignmentFar  ? PANGO_ALIGN_RIGHT
                                                               : PANGO_ALIGN_LEFT;
  }
  const gfx::ShapedText shaped =
      gfx::ShapeText(utf8, font->description(), DecorationOf(*font), spec);
  const gfx::TextExtent& extent = shaped.extent;
  double x = layout.X;
  // A layout with a width aligns its own lines.
  if (spec.width <= 0) x += Offset(f.GetAlignment(), layout.Width, extent.width);
  // Vertical placement is worked out here for both kinds of layout, as the spec carries only
  // horizontal alignment.
  const double y = layout.Y + Offset(f.GetLineAlignment(), layout.Height, extent.height);
  // The save and restore keep the clip and the source from leaking into later drawing on the same
  // context.
  cairo_save(cr);
  // Both sides must be positive: clipping to a box with a side of 0 would hide all the text
  // instead of leaving that side unbounded.
  if (!(f.GetFormatFlags() & StringFormatFlagsNoClip) && layout.Width > 0 && layout.Height > 0) {
    cairo_rectangle(cr, layout.X, layout.Y, layout.Width, layout.Height);
    cairo_clip(cr);
  }
  gfx::CairoPatternPtr pattern = brush->MakePattern();
  cairo_set_source(cr, pattern.get());
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, shaped.layout.get());
  cairo_restore(cr);
  return Ok;
}

}  // namespace Gdiplus
