#pragma once

#include "platform/gfx/d2d1.h"
#include "platform/gfx/dwrite.h"
#include "platform/gfx/gdi_types.h"
#include "platform/gfx/wic.h"
#include "uilib/base/rect.h"

#include <functional>
#include <vector>

// The library's render-target properties: default or software type, premultiplied BGRA,
// 96 DPI.
D2D1_RENDER_TARGET_PROPERTIES MakeD2DTargetProperties(bool default_type);

// The process-wide Direct2D holder: factory, text factory, two shared DC render targets,
// imaging factory and a text-format cache. Empty until the first Ensure; released at exit.
// UI thread only.
class CxD2DFactory {
 public:
  CxD2DFactory() = default;
  ~CxD2DFactory();
  CxD2DFactory(const CxD2DFactory&) = delete;
  CxD2DFactory& operator=(const CxD2DFactory&) = delete;

  static CxD2DFactory& Instance();

  // Makes everything on first use; true when all five objects exist. Once the factory exists
  // nothing is made again.
  bool Ensure();
  // The shared target of that type (owned by the holder), null before Ensure.
  ID2D1DCRenderTarget* GetSharedTarget(bool default_type) const;
  IWICImagingFactory* GetImagingFactory() const { return imaging_; }
  ID2D1Factory* GetFactory() const { return factory_; }
  // The cached format for the LOGFONT's pixel height (0..199) and weight class (0..9); null
  // without a factory or outside those ranges. Owned by the holder.
  IDWriteTextFormat* GetTextFormat(const LOGFONTW& font);
  void Release();

 private:
  ID2D1Factory* factory_ = nullptr;
  IDWriteFactory* text_factory_ = nullptr;
  ID2D1DCRenderTarget* software_target_ = nullptr;
  ID2D1DCRenderTarget* default_target_ = nullptr;
  IWICImagingFactory* imaging_ = nullptr;
  IDWriteTextFormat* formats_[200][10] = {};
};

// A new DC render target from the holder's factory (caller owns it); null without a factory.
ID2D1DCRenderTarget* CreateD2DDCRenderTarget(CxD2DFactory& holder, bool default_type);
// A new render target on the WIC bitmap's pixels from the holder's factory, with the library's
// default-type properties (caller owns it); null without a factory or a bitmap.
ID2D1RenderTarget* CreateD2DWicRenderTarget(CxD2DFactory& holder, IWICBitmap* bitmap);

// One window's Direct2D target. In shared mode (the start) it borrows the holder's shared DC
// render target for a frame, binding it to the paint DC. In own mode it draws on a window render
// target that it made itself, resized to the paint size and released with it; the bitmaps that
// images made for that target go with it, since a later target may get the same address. Keeps
// the frame's axis-aligned clips. UI thread only.
class CxD2DTarget {
 public:
  CxD2DTarget() = default;
  // Ends a frame still open; in own mode releases the target and the images' bitmaps of it.
  ~CxD2DTarget();
  CxD2DTarget(const CxD2DTarget&) = delete;
  CxD2DTarget& operator=(const CxD2DTarget&) = delete;

  ID2D1RenderTarget* GetRenderTarget() const { return render_target_; }
  // The holder's WIC imaging factory (owned by the holder), null before the first frame.
  IWICImagingFactory* GetImagingFactory() const {
    return CxD2DFactory::Instance().GetImagingFactory();
  }
  // Resize(rect) first; then, once per frame: in shared mode binds the shared target to `dc`
  // over `rect` and begins drawing; in own mode begins drawing on the own target.
  void BeginDraw(HDC dc, const RECT* rect);
  void EndDraw();
  // Shared mode with the holder's target of the wanted type (after ReleaseTarget).
  void UseSharedTarget();
  // Own mode with a new window render target for window of size (after ReleaseTarget); false,
  // left without a render target, when none could be made. Not between BeginDraw and EndDraw.
  bool UseOwnTarget(HWND window, const CxSize& size);
  // Shared mode: forgets the borrowed target. Own mode: releases the own target, after every
  // pooled image has dropped the bitmaps made for it.
  void ReleaseTarget();
  // Own mode, with a render target, outside a frame: resizes it to the rect's size when that
  // differs from the last size. Nothing otherwise.
  void Resize(const CxRect* rect);
  bool IsSharedMode() const { return shared_; }
  bool IsDrawing() const { return drawing_; }
  void PushClip(const D2D1_RECT_F& rect);
  void PopClip();
  void PopAllClips();
  void ReapplyClips();
  const std::vector<D2D1_RECT_F>& clips() const { return clips_; }
  void SetDefaultType(bool default_type) { default_type_ = default_type; }

 private:
  bool default_type_ = true;
  bool shared_ = true;
  bool drawing_ = false;
  CxSize last_size_;
  std::vector<D2D1_RECT_F> clips_;
  ID2D1RenderTarget* render_target_ = nullptr;
  // The own target (the same object as render_target_ in own mode), for its resizing.
  ID2D1HwndRenderTarget* own_target_ = nullptr;
};
