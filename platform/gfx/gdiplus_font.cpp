/*
 * Fonts are built here from a family and size or from a logical font, and end as a pango
 * description with an absolute pixel size. Both constructors work out the size, weight and style
 * first and then call Build, which validates them and makes the description. When anything is
 * refused, the status is set and the description stays null. The shared families and string
 * formats are also created here.
 */
#include "platform/gfx/gdiplus_font.h"

#include "platform/gfx/wide_text.h"

#include <cmath>

namespace Gdiplus {

const FontFamily* FontFamily::GenericSansSerif() {
  // The static is made on first use and shared by all callers, so it must not be deleted.
  static const FontFamily family(L"sans-serif");
  return &family;
}

const FontFamily* FontFamily::GenericSerif() {
  static const FontFamily family(L"serif");
  return &family;
}

Font::Font(const FontFamily* family, REAL em_size, int style, Unit unit)
    : family_(family ? *family : FontFamily()), size_(em_size), style_(style), unit_(unit) {
  weight_ = (style & FontStyleBold) ? 700 : 400;
  // Sizes convert at 96 pixels per inch: 12 points give 12 * 96 / 72 = 16 pixels. Units not listed
  // are taken as pixels.
  switch (unit) {
    case UnitPoint:
      pixel_size_ = em_size * 96.0f / 72.0f;
      break;
    case UnitInch:
      pixel_size_ = em_size * 96.0f;
      break;
    case UnitMillimeter:
      pixel_size_ = em_size * 96.0f / 25.4f;
      break;
    default:
      pixel_size_ = em_size;
      break;
  }
  Build();
}

Font::Font(HDC, const LOGFONTW* logfont) {
  if (!logfont || logfont->lfFaceName[0] == L'\0') {
    status_ = InvalidParameter;
    return;
  }
  // The name may fill the array without a NUL, so the length is capped at LF_FACESIZE.
  std::wstring face(logfont->lfFaceName, wcsnlen(logfont->lfFaceName, LF_FACESIZE));
  family_ = FontFamily(face);
  // The sign of the height is dropped, so -16 and 16 both give 16 pixels, and 0 falls back to 12.
  pixel_size_ = size_ = static_cast<REAL>(std::abs(logfont->lfHeight ? logfont->lfHeight : 12));
  weight_ = logfont->lfWeight > 0 ? logfont->lfWeight : 400;
  // The bold flag starts at weight 600, but the description gets the exact weight: 500 is drawn as
  // 500 and reported as not bold.
  style_ = (weight_ >= 600 ? FontStyleBold : 0) | (logfont->lfItalic ? FontStyleItalic : 0) |
           (logfont->lfUnderline ? FontStyleUnderline : 0) |
           (logfont->lfStrikeOut ? FontStyleStrikeout : 0);
  unit_ = UnitPixel;
  Build();
}

void Font::Build() {
  // The negated comparison also catches NaN, which a plain <= 0 test would let through.
  if (family_.name().empty() || !(pixel_size_ > 0) || !std::isfinite(pixel_size_)) {
    status_ = family_.name().empty() ? FontFamilyNotFound : InvalidParameter;
    return;
  }
  desc_.reset(pango_font_description_new());
  std::string name = gfx::WideToUtf8Text(family_.name());
  pango_font_description_set_family(desc_.get(), name.c_str());
  pango_font_description_set_weight(desc_.get(), static_cast<PangoWeight>(weight_));
  pango_font_description_set_style(
      desc_.get(), (style_ & FontStyleItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // Pango takes sizes in units of 1/PANGO_SCALE, and an absolute size keeps its own resolution
  // setting from scaling it again. Underline and strike-out aren't part of the description; they
  // live on in style_.
  pango_font_description_set_absolute_size(desc_.get(), pixel_size_ * PANGO_SCALE);
}

const StringFormat* StringFormat::GenericTypographic() {
  static const StringFormat format = [] {
    StringFormat f(StringFormatFlagsNoFitBlackBox | StringFormatFlagsLineLimit |
                   StringFormatFlagsNoClip);
    f.SetTrimming(StringTrimmingNone);
    return f;
  }();
  return &format;
}

const StringFormat* StringFormat::GenericDefault() {
  static const StringFormat format;
  return &format;
}

}  // namespace Gdiplus
