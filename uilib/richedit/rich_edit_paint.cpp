// The rich edit's paint: bubbles, background, text, caret, pictures, vertical scroll bar and
// border.

#include <cairo.h>

#include <algorithm>

#include "platform/gfx/gdi_dc.h"
#include "uilib/windows/wnd_core.h"
#include "uilib/render/clip_guard.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/richedit/rich_edit.h"
#include "uilib/richedit/rich_ex.h"
#include "uilib/richedit/rich_surface.h"
#include "uilib/richedit/txt_win_host.h"

namespace {

// A filled column of the caret's width, in the paint's own surface.
void DrawCaret(CxGraphics* graphics, const StRichCaret& caret, const CxRect& clip) {
  HDC dc = graphics->GetHdc();
  if (dc == nullptr) return;
  if (cairo_surface_t* surface = GetDCSurface(dc)) {
    cairo_t* cr = cairo_create(surface);
    cairo_rectangle(cr, clip.left, clip.top, clip.Width(), clip.Height());
    cairo_clip(cr);
    const uint32_t argb = caret.color;
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                          (argb & 0xFF) / 255.0, ((argb >> 24) & 0xFF) / 255.0);
    cairo_rectangle(cr, caret.x, caret.y, std::max(caret.width, 1), caret.height);
    cairo_fill(cr);
    cairo_destroy(cr);
  }
  graphics->ReleaseHdc(dc);
}

}  // namespace

int CxRichEdit::Paint(CxGraphics* graphics, const CxRect& paintRect, const RECT& dirty,
                      CxSize* size) {
  if (size != nullptr || graphics == nullptr || !IsVisible()) return 0;
  CxWndCore* core = GetWndCore();
  if (core == nullptr) return 0;
  CxClipGuard guard(*graphics);
  const CxRect rect = *CalcLayout(&paintRect);
  CxRect visible = rect;
  if (!core->ClipRect(rect, &visible, core->IsLayered())) return 0;
  CxRect clip = visible.Intersect(CxRect(dirty, true));
  // A window that paints only its update region clips the context: the text outside it is
  // neither laid out nor drawn.
  Gdiplus::Rect bounds;
  if (graphics->GetClipBounds(&bounds) == Gdiplus::Ok) {
    clip = clip.Intersect(
        CxRect(bounds.X, bounds.Y, bounds.X + bounds.Width, bounds.Y + bounds.Height, true));
  }
  if (!clip.HasArea()) return 0;
  ClipToShape(clip.ToRect(), rect.ToRect(), 0, 0, guard, false);

  if (scrollToEndPending_) {
    vScroll_.CalcLayout(&rect);
    SendTextMessage(WM_VSCROLL, rtx::SB_BOTTOM, 0);
    scrollToEndPending_ = false;
  }
  // Bubbles lie behind the text.
  if (richEx_) richEx_->PaintItems(graphics, GetHostRect(), clip.ToRect());
  PaintStateBk(graphics, rect, GetState());
  PaintStateImage(graphics, GetState());
  const bool layered = core->IsLayered();
  if (layered) ClearObjectRects();
  if (host_ != nullptr && GetTextServices() != nullptr) {
    GetSurface()->Draw(graphics, host_, core, clip.ToRect());
    if (host_->IsSunken()) {
      const HDC dc = graphics->GetHdc();
      host_->DrawSunkenBorder(dc);
      graphics->ReleaseHdc(dc);
    }
    if (caret_.enabled && caret_.visible && caret_.height > 0) DrawCaret(graphics, caret_, clip);
  }
  // In a layered frame the pictures only note their places while the text is drawn.
  if (layered) DrawObjects(graphics, clip.ToRect());
  vScroll_.Paint(graphics, rect, clip.ToRect(), nullptr);
  PaintBorder(graphics, rect);
  return 0;
}
