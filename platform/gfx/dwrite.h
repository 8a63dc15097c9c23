#pragma once

#include "platform/gfx/cairo_handles.h"
#include "platform/gfx/hresult.h"
#include "platform/gfx/ref_counted.h"

#include <cstdint>
#include <string>

// DirectWrite-shaped text formats as pango font descriptions with layout options. UI thread.

enum DWRITE_FACTORY_TYPE : uint32_t {
  DWRITE_FACTORY_TYPE_SHARED = 0,
  DWRITE_FACTORY_TYPE_ISOLATED = 1
};
enum DWRITE_FONT_WEIGHT : uint32_t {
  DWRITE_FONT_WEIGHT_NORMAL = 400,
  DWRITE_FONT_WEIGHT_BOLD = 700
};
enum DWRITE_FONT_STYLE : uint32_t {
  DWRITE_FONT_STYLE_NORMAL = 0,
  DWRITE_FONT_STYLE_OBLIQUE = 1,
  DWRITE_FONT_STYLE_ITALIC = 2,
};
enum DWRITE_FONT_STRETCH : uint32_t { DWRITE_FONT_STRETCH_NORMAL = 5 };
enum DWRITE_TEXT_ALIGNMENT : uint32_t {
  DWRITE_TEXT_ALIGNMENT_LEADING = 0,
  DWRITE_TEXT_ALIGNMENT_TRAILING = 1,
  DWRITE_TEXT_ALIGNMENT_CENTER = 2,
};
enum DWRITE_PARAGRAPH_ALIGNMENT : uint32_t {
  DWRITE_PARAGRAPH_ALIGNMENT_NEAR = 0,
  DWRITE_PARAGRAPH_ALIGNMENT_FAR = 1,
  DWRITE_PARAGRAPH_ALIGNMENT_CENTER = 2,
};
enum DWRITE_WORD_WRAPPING : uint32_t {
  DWRITE_WORD_WRAPPING_WRAP = 0,
  DWRITE_WORD_WRAPPING_NO_WRAP = 1
};
enum DWRITE_TRIMMING_GRANULARITY : uint32_t {
  DWRITE_TRIMMING_GRANULARITY_NONE = 0,
  DWRITE_TRIMMING_GRANULARITY_CHARACTER = 1,
  DWRITE_TRIMMING_GRANULARITY_WORD = 2,
};
struct DWRITE_TRIMMING {
  DWRITE_TRIMMING_GRANULARITY granularity = DWRITE_TRIMMING_GRANULARITY_NONE;
  uint32_t delimiter = 0;
  uint32_t delimiterCount = 0;
};

class IDWriteTextFormat : public gfx::RefCounted {
 public:
  HRESULT SetTextAlignment(DWRITE_TEXT_ALIGNMENT a) {
    text_alignment_ = a;
    return S_OK;
  }
  HRESULT SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT a) {
    paragraph_alignment_ = a;
    return S_OK;
  }
  HRESULT SetWordWrapping(DWRITE_WORD_WRAPPING w) {
    wrapping_ = w;
    return S_OK;
  }
  // A granularity other than none trims the last line with an ellipsis.
  HRESULT SetTrimming(const DWRITE_TRIMMING* trimming, void* sign) {
    if (!trimming) return E_INVALIDARG;
    trimming_ = *trimming;
    ellipsis_ = sign != nullptr;
    return S_OK;
  }
  DWRITE_TEXT_ALIGNMENT GetTextAlignment() const { return text_alignment_; }
  DWRITE_PARAGRAPH_ALIGNMENT GetParagraphAlignment() const { return paragraph_alignment_; }
  DWRITE_WORD_WRAPPING GetWordWrapping() const { return wrapping_; }
  bool trims_with_ellipsis() const {
    return ellipsis_ && trimming_.granularity != DWRITE_TRIMMING_GRANULARITY_NONE;
  }
  float GetFontSize() const { return size_; }
  DWRITE_FONT_WEIGHT GetFontWeight() const { return weight_; }
  const std::wstring& family() const { return family_; }
  const PangoFontDescription* description() const { return desc_.get(); }

 private:
  friend class IDWriteFactory;
  IDWriteTextFormat(const std::wstring& family, DWRITE_FONT_WEIGHT weight, DWRITE_FONT_STYLE style,
                    float size);
  std::wstring family_;
  DWRITE_FONT_WEIGHT weight_;
  float size_;
  gfx::FontDescriptionPtr desc_;
  DWRITE_TEXT_ALIGNMENT text_alignment_ = DWRITE_TEXT_ALIGNMENT_LEADING;
  DWRITE_PARAGRAPH_ALIGNMENT paragraph_alignment_ = DWRITE_PARAGRAPH_ALIGNMENT_NEAR;
  DWRITE_WORD_WRAPPING wrapping_ = DWRITE_WORD_WRAPPING_WRAP;
  DWRITE_TRIMMING trimming_;
  bool ellipsis_ = false;
};

class IDWriteFactory : public gfx::RefCounted {
 public:
  // A format of `size` pixels; E_INVALIDARG for an empty family or a size that is not positive.
  HRESULT CreateTextFormat(const wchar_t* family, void* collection, DWRITE_FONT_WEIGHT weight,
                           DWRITE_FONT_STYLE style, DWRITE_FONT_STRETCH stretch, float size,
                           const wchar_t* locale, IDWriteTextFormat** out);
};

HRESULT DWriteCreateFactory(DWRITE_FACTORY_TYPE type, IDWriteFactory** out);

namespace gfx {
// A pango layout of `text` in `format` for a box of width x height pixels (0 = unbounded),
// wrapping and trimming applied. The layout has a width (and aligns itself) only when it wraps
// or trims; otherwise the caller aligns it in the box.
GObjectPtr<PangoLayout> CreateDWriteLayout(cairo_t* cr, const std::wstring& text,
                                           const IDWriteTextFormat* format, float width,
                                           float height);
}  // namespace gfx
