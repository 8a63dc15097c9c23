/*
 * Maps DirectWrite-style text formats onto pango. A format turns its family, weight, style and
 * size into a font description once, at construction; CreateDWriteLayout later joins that
 * description with a text and a box. Alignment, wrapping and trimming are read at layout time, so
 * changing them affects later layouts, not existing ones. The paragraph alignment is not applied
 * here.
 */
#include "platform/gfx/dwrite.h"

#include "platform/gfx/wide_text.h"

#include <pango/pangocairo.h>

#include <cmath>

IDWriteTextFormat::IDWriteTextFormat(const std::wstring& family, DWRITE_FONT_WEIGHT weight,
                                     DWRITE_FONT_STYLE style, float size)
    : family_(family), weight_(weight), size_(size), desc_(pango_font_description_new()) {
  std::string name = gfx::WideToUtf8Text(family);
  pango_font_description_set_family(desc_.get(), name.c_str());
  pango_font_description_set_weight(desc_.get(), static_cast<PangoWeight>(weight));
  // Oblique and italic both become pango's italic.
  pango_font_description_set_style(
      desc_.get(), style == DWRITE_FONT_STYLE_NORMAL ? PANGO_STYLE_NORMAL : PANGO_STYLE_ITALIC);
  // An absolute size is in device units rather than points, so the resolution does not change it.
  // Pango counts 1024 units to one, so 12 becomes 12288.
  pango_font_description_set_absolute_size(desc_.get(), size * PANGO_SCALE);
}

HRESULT IDWriteFactory::CreateTextFormat(const wchar_t* family, void*, DWRITE_FONT_WEIGHT weight,
                                         DWRITE_FONT_STYLE style, DWRITE_FONT_STRETCH, float size,
                                         const wchar_t*, IDWriteTextFormat** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Written as !(size > 0) so that NaN fails too; infinity passes that test and needs isfinite.
  if (!family || family[0] == L'\0' || !(size > 0) || !std::isfinite(size)) return E_INVALIDARG;
  *out = new IDWriteTextFormat(family, weight, style, size);
  return S_OK;
}

HRESULT DWriteCreateFactory(DWRITE_FACTORY_TYPE, IDWriteFactory** out) {
  if (!out) return E_POINTER;
  *out = new IDWriteFactory;
  return S_OK;
}

namespace gfx {

GObjectPtr<PangoLayout> CreateDWriteLayout(cairo_t* cr, const std::wstring& text,
                                           const IDWriteTextFormat* format, float width,
                                           float height) {
  GObjectPtr<PangoLayout> layout(pango_cairo_create_layout(cr));
  pango_layout_set_font_description(layout.get(), format->description());
  std::string utf8 = WideToUtf8Text(text);
  pango_layout_set_text(layout.get(), utf8.c_str(), static_cast<int>(utf8.size()));
  const bool wrap = format->GetWordWrapping() == DWRITE_WORD_WRAPPING_WRAP;
  const bool trim = format->trims_with_ellipsis();
  // Without a width pango neither wraps nor aligns; the caller places such a layout itself.
  if (width > 0 && (wrap || trim)) {
    pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
    if (format->GetTextAlignment() == DWRITE_TEXT_ALIGNMENT_CENTER)
      pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
    else if (format->GetTextAlignment() == DWRITE_TEXT_ALIGNMENT_TRAILING)
      pango_layout_set_alignment(layout.get(), PANGO_ALIGN_RIGHT);
    if (wrap) {
      // Breaks between words, and inside a word that is too long for a line of its own.
      pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
      // The height lets text wrap over as many lines as fit before it is cut. At pango's default
      // height the ellipsis would already fall on the first line of each paragraph.
      if (trim && height > 0)
        pango_layout_set_height(layout.get(), static_cast<int>(height * PANGO_SCALE));
    }
    if (trim) pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
  }
  return layout;
}

}  // namespace gfx
