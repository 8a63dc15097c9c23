#pragma once

#include "platform/gfx/cairo_handles.h"
#include "platform/gfx/gdi_types.h"
#include "platform/gfx/gdiplus_types.h"

#include <memory>
#include <string>

namespace Gdiplus {

// A font family by name; faces resolve through fontconfig.
class FontFamily {
 public:
  FontFamily() = default;
  explicit FontFamily(const std::wstring& name) : name_(name) {}
  static const FontFamily* GenericSansSerif();
  static const FontFamily* GenericSerif();
  const std::wstring& name() const { return name_; }
  Status GetFamilyName(std::wstring* out) const {
    *out = name_;
    return Ok;
  }
  Status GetLastStatus() const { return name_.empty() ? FontFamilyNotFound : Ok; }

 private:
  std::wstring name_;
};

// A font as a pango description at a pixel size. Text measuring and drawing with it belong to
// the text layer, which reads description().
class Font {
 public:
  Font(const FontFamily* family, REAL em_size, int style = FontStyleRegular, Unit unit = UnitPoint);
  // From a LOGFONTW as GDI+ makes one on a DC: the face name, |lfHeight| pixels, weight,
  // italic, underline and strike-out. An empty face name fails (GetLastStatus not Ok).
  Font(HDC dc, const LOGFONTW* logfont);

  Status GetLastStatus() const { return status_; }
  REAL GetSize() const { return size_; }
  Unit GetUnit() const { return unit_; }
  int GetStyle() const { return style_; }
  Status GetFamily(FontFamily* out) const {
    *out = family_;
    return Ok;
  }
  REAL GetPixelSize() const { return pixel_size_; }
  // The pango description (pixel size set); owned by the font.
  const PangoFontDescription* description() const { return desc_.get(); }

 private:
  void Build();
  FontFamily family_;
  REAL size_ = 0;
  REAL pixel_size_ = 0;
  int style_ = FontStyleRegular;
  int weight_ = 400;
  Unit unit_ = UnitPixel;
  Status status_ = Ok;
  gfx::FontDescriptionPtr desc_;
};

// Layout options of a string: alignment, line alignment, flags and trimming.
class StringFormat {
 public:
  explicit StringFormat(int flags = 0, uint16_t language = 0)
      : flags_(flags), language_(language) {}
  static const StringFormat* GenericTypographic();
  static const StringFormat* GenericDefault();
  // A copy the caller deletes.
  StringFormat* Clone() const { return new StringFormat(*this); }

  Status SetAlignment(StringAlignment a) {
    align_ = a;
    return Ok;
  }
  StringAlignment GetAlignment() const { return align_; }
  Status SetLineAlignment(StringAlignment a) {
    line_align_ = a;
    return Ok;
  }
  StringAlignment GetLineAlignment() const { return line_align_; }
  Status SetFormatFlags(int flags) {
    flags_ = flags;
    return Ok;
  }
  int GetFormatFlags() const { return flags_; }
  Status SetTrimming(StringTrimming t) {
    trimming_ = t;
    return Ok;
  }
  StringTrimming GetTrimming() const { return trimming_; }
  uint16_t GetLanguage() const { return language_; }
  Status GetLastStatus() const { return Ok; }

 private:
  int flags_;
  uint16_t language_;
  StringAlignment align_ = StringAlignmentNear;
  StringAlignment line_align_ = StringAlignmentNear;
  StringTrimming trimming_ = StringTrimmingCharacter;
};

}  // namespace Gdiplus
