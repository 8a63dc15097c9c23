#pragma once

#include "platform/gfx/cairo_handles.h"
#include "platform/gfx/d2d1_types.h"
#include "platform/gfx/dwrite.h"
#include "platform/gfx/gdi_types.h"
#include "platform/gfx/ref_counted.h"
#include "platform/gfx/wic.h"

#include <vector>

// A Direct2D-shaped software renderer: a render target is a cairo context on the pixels of the
// DC it is bound to; geometries are cairo paths. UI thread only (single-threaded factory);
// objects are reference counted.

class ID2D1Brush : public gfx::RefCounted {
 public:
  virtual void SetSource(cairo_t* cr) const = 0;
  void SetOpacity(float opacity) { opacity_ = opacity; }
  float GetOpacity() const { return opacity_; }

 protected:
  float opacity_ = 1.0f;
};

class ID2D1SolidColorBrush : public ID2D1Brush {
 public:
  explicit ID2D1SolidColorBrush(const D2D1_COLOR_F& colour) : colour_(colour) {}
  void SetColor(const D2D1_COLOR_F& colour) { colour_ = colour; }
  D2D1_COLOR_F GetColor() const { return colour_; }
  void SetSource(cairo_t* cr) const override;

 private:
  D2D1_COLOR_F colour_;
};

class ID2D1Bitmap : public gfx::RefCounted {
 public:
  D2D1_SIZE_F GetSize() const;
  D2D1_SIZE_U GetPixelSize() const;
  cairo_surface_t* surface() const { return surface_.get(); }

 private:
  friend class ID2D1RenderTarget;
  gfx::CairoSurfacePtr surface_;
};

// Receives the figures of a path geometry (Open ... Close).
class ID2D1GeometrySink : public gfx::RefCounted {
 public:
  void BeginFigure(D2D1_POINT_2F start, D2D1_FIGURE_BEGIN begin);
  void AddLine(D2D1_POINT_2F point);
  void AddBezier(D2D1_POINT_2F p1, D2D1_POINT_2F p2, D2D1_POINT_2F p3);
  // An elliptical arc from the current point, as SVG's arc command.
  void AddArc(const D2D1_ARC_SEGMENT& arc);
  void EndFigure(D2D1_FIGURE_END end);
  HRESULT Close();

 private:
  friend class ID2D1PathGeometry;
  explicit ID2D1GeometrySink(class ID2D1PathGeometry* owner);
  ~ID2D1GeometrySink() override;
  class ID2D1PathGeometry* owner_;
  D2D1_POINT_2F current_;
  bool in_figure_ = false;
  bool closed_ = false;
};

class ID2D1PathGeometry : public gfx::RefCounted {
 public:
  // One sink per geometry; D2DERR_WRONG_STATE when opened before.
  HRESULT Open(ID2D1GeometrySink** sink);
  // Replays the figures as the current path of `cr`. `filled_only` skips hollow figures.
  void AppendTo(cairo_t* cr, bool filled_only) const;

 private:
  friend class ID2D1GeometrySink;
  struct Figure {
    bool filled = true;
    bool closed = false;
    cairo_path_t* path = nullptr;
  };
  ~ID2D1PathGeometry() override;
  std::vector<Figure> figures_;
  gfx::CairoPtr recorder_;  // records the figure being built
  bool opened_ = false;
};

class ID2D1RenderTarget : public gfx::RefCounted {
 public:
  void BeginDraw();
  // D2DERR_WRONG_STATE without a BeginDraw, or when not bound to pixels.
  HRESULT EndDraw();
  void Clear(const D2D1_COLOR_F* colour);
  HRESULT CreateSolidColorBrush(const D2D1_COLOR_F& colour, ID2D1SolidColorBrush** out);
  // Premultiplied B8G8R8A8 pixels, rows `pitch` bytes apart.
  HRESULT CreateBitmap(D2D1_SIZE_U size, const void* pixels, uint32_t pitch,
                       const D2D1_BITMAP_PROPERTIES& props, ID2D1Bitmap** out);
  HRESULT CreateBitmapFromWicBitmap(IWICBitmap* source, const D2D1_BITMAP_PROPERTIES* props,
                                    ID2D1Bitmap** out);
  void FillRectangle(const D2D1_RECT_F& rect, ID2D1Brush* brush);
  void DrawRectangle(const D2D1_RECT_F& rect, ID2D1Brush* brush, float width = 1.0f,
                     const void* style = nullptr);
  void FillRoundedRectangle(const D2D1_ROUNDED_RECT& rect, ID2D1Brush* brush);
  void DrawRoundedRectangle(const D2D1_ROUNDED_RECT& rect, ID2D1Brush* brush, float width = 1.0f,
                            const void* style = nullptr);
  void FillEllipse(const D2D1_ELLIPSE& ellipse, ID2D1Brush* brush);
  void DrawLine(D2D1_POINT_2F a, D2D1_POINT_2F b, ID2D1Brush* brush, float width = 1.0f,
                const void* style = nullptr);
  void FillGeometry(ID2D1PathGeometry* geometry, ID2D1Brush* brush, ID2D1Brush* opacity = nullptr);
  void DrawGeometry(ID2D1PathGeometry* geometry, ID2D1Brush* brush, float width = 1.0f,
                    const void* style = nullptr);
  void DrawBitmap(ID2D1Bitmap* bitmap, const D2D1_RECT_F* dest = nullptr, float opacity = 1.0f,
                  D2D1_BITMAP_INTERPOLATION_MODE mode = D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
                  const D2D1_RECT_F* source = nullptr);
  // Text laid out by the format (alignments, wrapping, trimming) in the rectangle.
  void DrawTextW(const wchar_t* text, uint32_t length, IDWriteTextFormat* format,
                 const D2D1_RECT_F& rect, ID2D1Brush* brush);
  void PushAxisAlignedClip(const D2D1_RECT_F& rect, D2D1_ANTIALIAS_MODE mode);
  void PopAxisAlignedClip();
  void SetAntialiasMode(D2D1_ANTIALIAS_MODE mode) { antialias_ = mode; }
  D2D1_ANTIALIAS_MODE GetAntialiasMode() const { return antialias_; }
  void SetTransform(const D2D1_MATRIX_3X2_F& m) { transform_ = m; }
  void GetTransform(D2D1_MATRIX_3X2_F* m) const { *m = transform_; }
  D2D1_SIZE_F GetSize() const;
  bool IsDrawing() const { return cr_ != nullptr; }

 protected:
  ID2D1RenderTarget() = default;
  // Platform side: the pixels drawn on and the origin of the target inside them.
  gfx::CairoSurfacePtr pixels_;
  RECT bounds_{};

 private:
  cairo_t* Prepare(bool aliased_ok = true);
  void Stroke(ID2D1Brush* brush, float width);
  void Fill(ID2D1Brush* brush);

  gfx::CairoPtr cr_;
  int clip_depth_ = 0;
  bool error_ = false;
  D2D1_ANTIALIAS_MODE antialias_ = D2D1_ANTIALIAS_MODE_PER_PRIMITIVE;
  D2D1_MATRIX_3X2_F transform_;
};

class ID2D1DCRenderTarget : public ID2D1RenderTarget {
 public:
  explicit ID2D1DCRenderTarget(const D2D1_RENDER_TARGET_PROPERTIES& props) : props_(props) {}
  // Draws on the DC's pixels inside `rect` (target coordinates start at its top-left).
  HRESULT BindDC(HDC dc, const RECT* rect);
  const D2D1_RENDER_TARGET_PROPERTIES& properties() const { return props_; }

 private:
  D2D1_RENDER_TARGET_PROPERTIES props_;
};

// What a window's own render target is made for: the window and its client size in pixels.
struct D2D1_HWND_RENDER_TARGET_PROPERTIES {
  HWND hwnd = nullptr;
  D2D1_SIZE_U pixelSize;
};

// A render target of one window with pixels of its own, as large as the window's client area
// (target coordinates are the window's). The window layer shows the pixels after EndDraw.
class ID2D1HwndRenderTarget : public ID2D1RenderTarget {
 public:
  // The largest side a window target takes.
  static constexpr uint32_t kMaxSide = 16384;

  ID2D1HwndRenderTarget(const D2D1_RENDER_TARGET_PROPERTIES& props, HWND window);
  // New transparent pixels of that size; what was drawn goes. E_INVALIDARG for no size or a side
  // above kMaxSide, D2DERR_WRONG_STATE between BeginDraw and EndDraw.
  HRESULT Resize(const D2D1_SIZE_U* size);
  D2D1_SIZE_U GetPixelSize() const;
  HWND GetHwnd() const { return window_; }
  const D2D1_RENDER_TARGET_PROPERTIES& properties() const { return props_; }
  // The window's pixels as last drawn.
  cairo_surface_t* surface() const { return pixels_.get(); }

 private:
  D2D1_RENDER_TARGET_PROPERTIES props_;
  HWND window_;
};

class ID2D1Factory : public gfx::RefCounted {
 public:
  HRESULT CreateDCRenderTarget(const D2D1_RENDER_TARGET_PROPERTIES* props,
                               ID2D1DCRenderTarget** out);
  // A target that draws on the WIC bitmap's own pixels (target coordinates are the bitmap's).
  // The target shares the pixels, so the bitmap may be released first. The caller owns the
  // target. E_INVALIDARG without a bitmap or properties.
  HRESULT CreateWicBitmapRenderTarget(IWICBitmap* target,
                                      const D2D1_RENDER_TARGET_PROPERTIES* props,
                                      ID2D1RenderTarget** out);
  HRESULT CreatePathGeometry(ID2D1PathGeometry** out);
  // A window's own target of the given size (see ID2D1HwndRenderTarget::Resize). The caller owns
  // it. E_INVALIDARG without properties, a window or a valid size.
  HRESULT CreateHwndRenderTarget(const D2D1_RENDER_TARGET_PROPERTIES* props,
                                 const D2D1_HWND_RENDER_TARGET_PROPERTIES* window_props,
                                 ID2D1HwndRenderTarget** out);
};

HRESULT D2D1CreateFactory(D2D1_FACTORY_TYPE type, ID2D1Factory** out);
