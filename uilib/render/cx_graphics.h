#pragma once

#include "platform/gfx/d2d1_types.h"
#include "platform/gfx/gdi_types.h"
#include "platform/gfx/gdiplus.h"
#include "uilib/base/rect.h"

#include <memory>

class CxD3D9Device;
class CxD2DTarget;

// Ends a Direct3D 9 scene once: EndScene, then Present unless switched off.
class CxSceneGuard {
 public:
  // Remembers the device and opens its scene.
  void Begin(CxD3D9Device* device);
  void End();
  void SetPresent(bool present) { present_ = present; }
  bool ended() const { return ended_; }

 private:
  bool ended_ = false;
  bool present_ = true;
  CxD3D9Device* device_ = nullptr;
};

// Ends a Direct2D frame begun on a target.
class CxD2DDrawGuard {
 public:
  void Begin(CxD2DTarget* target, HDC dc, const RECT& rect);
  void End();

 private:
  CxD2DTarget* target_ = nullptr;
};

// The render context of one paint pass: a GDI+ Graphics (this object itself) on the paint DC
// or an off-screen bitmap, the current font, text brush and colour, a string format, the paint
// rectangle and, when the window asks for it, its Direct3D 9 device or Direct2D target
// (not owned). Drawing operations ask IsD3D9, then IsD2D, and otherwise draw through GDI+.
// Destroying it ends the Direct2D frame and the Direct3D scene before the GDI+ objects go.
// UI thread only; one per paint pass, never reused.
class CxGraphics : public Gdiplus::Graphics {
 public:
  // On a DC (the window's paint or memory DC); the DC stays the caller's.
  CxGraphics(HDC& dc, const RECT& paint);
  // On an off-screen bitmap (not owned); a null bitmap leaves the Graphics empty, as for a
  // Direct3D frame.
  CxGraphics(Gdiplus::Bitmap* bitmap, const RECT& paint);
  static CxGraphics CxGraphicsOnBitmap(Gdiplus::Bitmap* bitmap, const RECT& paint) {
    return CxGraphics(bitmap, paint);
  }
  ~CxGraphics();
  CxGraphics(const CxGraphics&) = delete;
  CxGraphics& operator=(const CxGraphics&) = delete;

  // Compositing assume-linear, high-quality smoothing and pixel offset, ClearType text hint.
  void ApplyDefaultQuality();

  // A device is attached and alive (this may reset a lost or resized device first).
  bool IsD3D9();
  bool IsD2D() const { return d2d_ != nullptr; }
  CxD3D9Device* GetD3D9Device() const { return d3d9_; }
  CxD2DTarget* GetD2DTarget() const { return d2d_; }
  // Opens the device's scene over the paint rectangle and clears it to transparent, unless the
  // device is already in a scene (a second context shares it). Null does nothing.
  void AttachD3D9Device(CxD3D9Device* device);
  // Begins the target's frame on the context's DC and clears it to transparent, unless null
  // or already drawing.
  void AttachD2DTarget(CxD2DTarget* target);
  void SetPresent(bool present) { scene_.SetPresent(present); }

  // A DC for GDI drawing, always given back with ReleaseHdc: the context's own DC; with a
  // device a DC on its frame (null when none); else the Graphics' DC (null when empty).
  HDC GetHdc();
  void ReleaseHdc(HDC dc);

  // The system icon-title font at 9 points (-12 pixels at 96 DPI).
  void LoadDefaultFont();
  // -1 when the face is exactly "微软雅黑" or "Microsoft YaHei", else 0.
  int IsYaHeiFont() const;

  LOGFONTW& GetFont() { return font_; }
  void SetFont(const LOGFONTW& font) { font_ = font; }
  Gdiplus::SolidBrush& GetTextBrush() { return text_brush_; }
  Gdiplus::StringFormat* GetStringFormat() const { return format_.get(); }
  Gdiplus::Color GetTextColor() const { return text_colour_; }
  void SetTextColor(const Gdiplus::Color& colour) { text_colour_ = colour; }
  HDC GetDC() const { return dc_; }
  const CxRect& GetPaintRect() const { return paint_; }
  Gdiplus::Graphics& GetGraphics() { return *this; }

 private:
  void Init();

  LOGFONTW font_;
  Gdiplus::SolidBrush text_brush_{Gdiplus::Color(254, 24, 24, 24)};
  std::unique_ptr<Gdiplus::StringFormat> format_;
  HDC dc_ = nullptr;
  CxRect paint_;
  Gdiplus::Color text_colour_{254, 24, 24, 24};
  CxD3D9Device* d3d9_ = nullptr;
  CxD2DTarget* d2d_ = nullptr;
  CxSceneGuard scene_;
  CxD2DDrawGuard draw_;
};

// Sets a smoothing mode for a scope (2 smooth, 0 crisp) and puts the old one back.
class CxSmoothingGuard {
 public:
  CxSmoothingGuard(Gdiplus::Graphics& g, int mode);
  ~CxSmoothingGuard();
  CxSmoothingGuard(const CxSmoothingGuard&) = delete;
  CxSmoothingGuard& operator=(const CxSmoothingGuard&) = delete;

 private:
  Gdiplus::SmoothingMode saved_;
  Gdiplus::Graphics& g_;
};

// Makes a Direct2D target draw aliased for a scope; a null target does nothing either way.
class CxAntialiasGuard {
 public:
  explicit CxAntialiasGuard(class ID2D1RenderTarget* target);
  ~CxAntialiasGuard();
  CxAntialiasGuard(const CxAntialiasGuard&) = delete;
  CxAntialiasGuard& operator=(const CxAntialiasGuard&) = delete;

 private:
  D2D1_ANTIALIAS_MODE saved_ = D2D1_ANTIALIAS_MODE_PER_PRIMITIVE;
  class ID2D1RenderTarget* target_;
};

// Each channel divided by 255, in the order r, g, b, a.
D2D1_COLOR_F ToD2DColor(const Gdiplus::Color& colour);
