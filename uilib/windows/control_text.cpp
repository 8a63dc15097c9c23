/*
 * Measures text without drawing it to a window, through a throwaway memory DC that lives for one
 * call. MeasureTextSize asks GDI for a single-line extent. MeasureControlText picks one of three
 * layout routes from the request, namely markup, plain text or a GDI+ run, and returns the
 * rectangle that route reports. CxAncestor::MeasureText is a thin front for the markup route that
 * keeps just the size.
 */
#include "uilib/windows/control_text.h"

#include <cmath>
#include <memory>

#include "platform/gfx/draw_text_flags.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/gdi_text.h"
#include "platform/gfx/gdiplus.h"
#include "uilib/base/monitor.h"
#include "uilib/windows/ancestor.h"
#include "uilib/render/cx_font.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/markup_text.h"
#include "uilib/render/plain_text.h"
#include "uilib/render/text_run.h"

namespace {

struct DcDeleter {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
using DcPtr = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;

struct ObjectDeleter {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using ObjectPtr = std::unique_ptr<std::remove_pointer_t<HGDIOBJ>, ObjectDeleter>;

// A measuring DC: a memory DC with a 1x1 bitmap, so text layout has a surface to work on.
struct MeasureDc {
  MeasureDc() : dc(CreateCompatibleDC(nullptr)), bitmap(CreateCompatibleBitmap(dc.get(), 1, 1)) {
    if (dc && bitmap) previous = SelectObject(dc.get(), bitmap.get());
  }
  // The bitmap has to leave the DC before the members free it, because GDI does not delete a
  // bitmap that is still selected.
  ~MeasureDc() {
    if (dc && bitmap) SelectObject(dc.get(), previous);
  }
  bool ok() const { return dc && bitmap; }

  // Order matters: bitmap is created from dc, so dc is declared first, and it is therefore
  // destroyed last.
  DcPtr dc;
  ObjectPtr bitmap;
  HGDIOBJ previous = nullptr;
};

}  // namespace

CxSize MeasureTextSize(HWND, const std::wstring& text, LOGFONTW font) {
  MeasureDc measure;
  if (!measure.ok() || text.empty()) return CxSize();
  // Declared after measure, so the font is freed while the DC still exists; RestoreDCFont has
  // taken it out of the DC by then.
  ObjectPtr handle(CreateFontIndirectW(&font));
  HFONT previous = static_cast<HFONT>(SelectObject(measure.dc.get(), handle.get()));
  RECT rect{0, 0, 0, 0};
  DrawTextW(measure.dc.get(), text.c_str(), static_cast<int>(text.size()), &rect,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  RestoreDCFont(measure.dc.get(), previous);
  return CxSize(rect.right - rect.left, rect.bottom - rect.top);
}

CxRect MeasureControlText(const StTextMeasureRequest& request) {
  CxRect result;
  if (!request.text.empty()) {
    MeasureDc measure;
    if (measure.ok()) {
      const CxRect desktop = GetVirtualScreenRect();
      HDC dc = measure.dc.get();
      CxGraphics g(dc, desktop.ToRect());
      // The desktop stands in for a missing or single-line box, so the width given by the caller
      // does not limit a single line.
      CxRect layout(request.rect, false);
      if ((request.format & DT_SINGLELINE) != 0 || layout.IsEmpty()) {
        layout = CxRect(desktop.left, desktop.top, desktop.right, desktop.bottom);
      }
      if (request.style != nullptr) {
        g.SetFont(request.font);
        // DT_CALCRECT turns the draw calls into measuring calls: they rewrite layout, which is
        // then read back as the result.
        const unsigned flags = request.format | DT_CALCRECT;
        if (request.markup) {
          int linkCount = 0;  // no link table: room for none
          DrawMarkupText(g, request.style, nullptr, layout, request.text.c_str(), nullptr,
                         &linkCount, flags, false, nullptr);
        } else {
          DrawPlainText(g, request.style, nullptr, layout, request.text.c_str(), nullptr, flags,
                        false, nullptr);
        }
        result = layout;
      } else {
        CxFont font;
        font.CreateGdiplusFont(dc, &request.font);
        Gdiplus::StringFormat format;
        Gdiplus::RectF box(static_cast<float>(layout.left), static_cast<float>(layout.top),
                           static_cast<float>(layout.Width()), static_cast<float>(layout.Height()));
        Gdiplus::RectF measured;
        MeasureTextRun(g, request.text.c_str(), static_cast<int>(request.text.size()), &font, box,
                       &format, &measured, request.format);
        // Each edge is truncated by itself, not the width: X 10.6 with width 20.5 gives edges 10
        // and 31, so 21 pixels.
        result = CxRect(static_cast<int>(measured.X), static_cast<int>(measured.Y),
                        static_cast<int>(measured.X + measured.Width),
                        static_cast<int>(measured.Y + measured.Height));
      }
    }
  }
  // Written on every path, so the caller's rectangle is also reset when the text is empty or no DC
  // could be made.
  if (request.out != nullptr) *request.out = result;
  return result;
}

CxSize CxAncestor::MeasureText(const std::wstring& text, const CxRect& rect, const LOGFONTW& font,
                               CxWndCore*, UINT format) {
  StTextMeasureRequest request;
  request.text = text;
  request.rect = rect.ToRect();
  request.font = font;
  const StTextSpacing spacing;
  // The request keeps a bare pointer, so spacing has to outlive the MeasureControlText call below.
  request.style = &spacing;
  request.format = format;
  request.markup = true;
  const CxRect measured = MeasureControlText(request);
  return CxSize(measured.Width(), measured.Height());
}
