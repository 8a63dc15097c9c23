/*
 * Draws an image through the context's Direct2D target, fetching the bitmap cached for that target
 * or having it made on first use; each missing piece ends the draw quietly.
 */
#include "uilib/render/img_draw_d2d.h"

#include "uilib/render/cx_d2d.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/img_data.h"

#include <algorithm>

namespace {

D2D1_RECT_F ToRectF(const CxRect& rect) {
  return {static_cast<float>(rect.left), static_cast<float>(rect.top),
          static_cast<float>(rect.right), static_cast<float>(rect.bottom)};
}

}  // namespace

void DrawImageD2D(CxGraphics& g, CxImgData& image, const CxRect& dest, const CxRect* source,
                  const gfx::ColorMatrix* matrix) {
  CxD2DTarget* target = g.GetD2DTarget();
  ID2D1RenderTarget* render_target = target ? target->GetRenderTarget() : nullptr;
  if (!render_target) return;
  const StD2DBitmapInfo info =
      image.GetD2DBitmapAny(render_target, CxD2DFactory::Instance().GetImagingFactory());
  if (!info.texture) return;
  const D2D1_RECT_F to = ToRectF(dest);
  const D2D1_RECT_F from = source ? ToRectF(*source) : D2D1_RECT_F{};
  // Opacity must lie within 0 to 1, so a matrix scale of 1.5 draws as 1 and -0.2 as 0.
  const float opacity = matrix ? std::clamp(matrix->m[3][3], 0.0f, 1.0f) : 1.0f;
  render_target->DrawBitmap(info.texture, &to, opacity, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
                            source ? &from : nullptr);
}
