#pragma once

#include "platform/gfx/cairo_handles.h"
#include "platform/gfx/gdi_types.h"
#include "platform/gfx/gdiplus_brush.h"
#include "platform/gfx/gdiplus_matrix.h"
#include "platform/gfx/gdiplus_path.h"
#include "platform/gfx/gdiplus_region.h"
#include "platform/gfx/gdiplus_types.h"

namespace Gdiplus {

class Image;

// A GDI+-shaped drawing context over a cairo context. A Graphics made on nothing (default
// constructor, null image, DC without a surface) is empty: every drawing call returns
// WrongState and draws nothing. The clip is kept in device pixels; smoothing off draws the
// pixels whose centres are covered. UI thread only.
class Graphics {
 public:
  Graphics() = default;
  explicit Graphics(HDC dc);
  explicit Graphics(Image* image);
  explicit Graphics(cairo_surface_t* surface);
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  ~Graphics();

  static Graphics* FromHDC(HDC dc) { return new Graphics(dc); }
  static Graphics* FromImage(Image* image) { return new Graphics(image); }

  bool IsEmpty() const { return !cr_; }
  Status GetLastStatus();

  Status SetSmoothingMode(SmoothingMode mode);
  SmoothingMode GetSmoothingMode() const { return smoothing_; }
  Status SetCompositingQuality(CompositingQuality q);
  CompositingQuality GetCompositingQuality() const { return compositing_quality_; }
  Status SetCompositingMode(CompositingMode mode);
  CompositingMode GetCompositingMode() const { return compositing_mode_; }
  Status SetPixelOffsetMode(PixelOffsetMode mode);
  PixelOffsetMode GetPixelOffsetMode() const { return pixel_offset_; }
  Status SetTextRenderingHint(TextRenderingHint hint);
  TextRenderingHint GetTextRenderingHint() const { return text_hint_; }
  Status SetInterpolationMode(InterpolationMode mode);
  InterpolationMode GetInterpolationMode() const { return interpolation_; }

  Status SetClip(const Region* region, CombineMode mode = CombineModeReplace);
  Status SetClip(const Rect& rect, CombineMode mode = CombineModeReplace);
  Status SetClip(const RectF& rect, CombineMode mode = CombineModeReplace);
  Status SetClip(const GraphicsPath* path, CombineMode mode = CombineModeReplace);
  Status SetClip(HRGN rgn, CombineMode mode = CombineModeReplace);
  Status IntersectClip(const Rect& rect);
  Status ResetClip();
  Status GetClip(Region* out) const;
  Status GetClipBounds(Rect* out) const;

  Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
  Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
  Status RotateTransform(REAL degrees, MatrixOrder order = MatrixOrderPrepend);
  Status SetTransform(const Matrix* matrix);
  Status GetTransform(Matrix* matrix) const;
  Status ResetTransform();

  Status Clear(const Color& colour);
  Status FillRectangle(const Brush* brush, const RectF& rect);
  Status FillRectangle(const Brush* brush, const Rect& rect);
  Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL w, REAL h) {
    return FillRectangle(brush, RectF(x, y, w, h));
  }
  Status FillRegion(const Brush* brush, const Region* region);
  Status FillPath(const Brush* brush, const GraphicsPath* path);
  Status FillEllipse(const Brush* brush, const RectF& rect);
  Status DrawPath(const Pen* pen, const GraphicsPath* path);
  Status DrawLine(const Pen* pen, const PointF& a, const PointF& b);
  Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
    return DrawLine(pen, PointF(x1, y1), PointF(x2, y2));
  }
  Status DrawRectangle(const Pen* pen, const RectF& rect);
  Status DrawEllipse(const Pen* pen, const RectF& rect);

  // Whole image into the destination, stretched.
  Status DrawImage(Image* image, const RectF& dest);
  Status DrawImage(Image* image, REAL x, REAL y, REAL w, REAL h) {
    return DrawImage(image, RectF(x, y, w, h));
  }
  // At natural size.
  Status DrawImage(Image* image, REAL x, REAL y);
  // A source rectangle (pixels) into the destination, stretched.
  Status DrawImage(Image* image, const RectF& dest, REAL sx, REAL sy, REAL sw, REAL sh,
                   Unit unit = UnitPixel);

  // A DC drawing on the same pixels; null for an empty Graphics. Drawing through the Graphics
  // is not allowed until ReleaseHDC. The Graphics owns the DC.
  HDC GetHDC();
  void ReleaseHDC(HDC dc);
  void Flush();

  // For the platform's text and image code: the cairo context with this Graphics' transform,
  // clip and antialias applied (null when empty), and its surface.
  cairo_t* PrepareCairo();
  cairo_surface_t* surface() const { return cr_ ? cairo_get_target(cr_.get()) : nullptr; }

 private:
  void Init(cairo_surface_t* surface);
  void ApplyClip();
  void ApplyTransform();
  void SetupFill(const Brush* brush);
  void SetupStroke(const Pen* pen);
  // Straight into the pixels when the path is only horizontal and vertical lines that can be
  // drawn so exactly as cairo strokes them; false (nothing drawn) otherwise.
  bool DrawAxisLines(const Pen* pen, const GraphicsPath* path);
  Status CombineClip(const Region& region, CombineMode mode);
  Status Paint(Image* image, const RectF& dest, REAL sx, REAL sy, REAL sw, REAL sh);

  gfx::CairoPtr cr_;
  Region clip_;
  Matrix transform_;
  SmoothingMode smoothing_ = SmoothingModeDefault;
  CompositingQuality compositing_quality_ = CompositingQualityDefault;
  CompositingMode compositing_mode_ = CompositingModeSourceOver;
  PixelOffsetMode pixel_offset_ = PixelOffsetModeDefault;
  TextRenderingHint text_hint_ = TextRenderingHintSystemDefault;
  InterpolationMode interpolation_ = InterpolationModeDefault;
  Status last_status_ = Ok;
  HDC hdc_ = nullptr;
};

}  // namespace Gdiplus
