/*
 * Makes Direct2D render targets with one common set of properties and runs a window's drawing
 * frames on them. A process-wide holder creates the factories and two DC targets once, and lends
 * out its pointers without adding references. A window target either borrows one of those DC
 * targets, fetched again for each frame, or owns a window target that lasts across frames.
 * BeginDraw opens the frame, drawing_ blocks nested begins, resizes and a switch to an own target,
 * and EndDraw closes it. A clip list mirrors the clips pushed on the target, so they can be lifted
 * and put back.
 */
#include "uilib/render/cx_d2d.h"

#include "uilib/base/dpi.h"
#include "uilib/render/pool_image.h"

#include <algorithm>
#include <cwchar>
#include <string>

D2D1_RENDER_TARGET_PROPERTIES MakeD2DTargetProperties(bool default_type) {
  D2D1_RENDER_TARGET_PROPERTIES p;
  p.type = default_type ? D2D1_RENDER_TARGET_TYPE_DEFAULT : D2D1_RENDER_TARGET_TYPE_SOFTWARE;
  p.pixelFormat = {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED};
  // At 96 DPI one device-independent unit equals one pixel, so callers can pass pixel coordinates
  // unscaled.
  p.dpiX = p.dpiY = 96.0f;
  p.usage = D2D1_RENDER_TARGET_USAGE_NONE;
  p.minLevel = D2D1_FEATURE_LEVEL_DEFAULT;
  return p;
}

CxD2DFactory::~CxD2DFactory() { Release(); }

CxD2DFactory& CxD2DFactory::Instance() {
  static CxD2DFactory holder;
  return holder;
}

bool CxD2DFactory::Ensure() {
  // The factory alone decides whether creation runs; the return line then judges all five pointers
  // together, so a single failed creation makes the result false.
  if (!factory_) {
    if (FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, &factory_))) return false;
    D2D1_RENDER_TARGET_PROPERTIES def = MakeD2DTargetProperties(true);
    D2D1_RENDER_TARGET_PROPERTIES soft = MakeD2DTargetProperties(false);
    factory_->CreateDCRenderTarget(&def, &default_target_);
    factory_->CreateDCRenderTarget(&soft, &software_target_);
    gfx::SafeRelease(text_factory_);
    DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, &text_factory_);
    gfx::SafeRelease(imaging_);
    WICCreateImagingFactory(&imaging_);
  }
  return factory_ && default_target_ && software_target_ && text_factory_ && imaging_;
}

ID2D1DCRenderTarget* CxD2DFactory::GetSharedTarget(bool default_type) const {
  return default_type ? default_target_ : software_target_;
}

IDWriteTextFormat* CxD2DFactory::GetTextFormat(const LOGFONTW& font) {
  if (!factory_ || !text_factory_) return nullptr;
  const int height_key = font.lfHeight >= 0 ? font.lfHeight : PointsToPixels(-font.lfHeight);
  // Integer division groups the weights: 400 gives 4 and 700 gives 7, while 1000 gives 10 and is
  // refused below.
  const int weight_key = font.lfWeight / 100;
  if (height_key >= 200 || weight_key >= 10 || weight_key < 0) return nullptr;
  // A reference into the cache, so the creation call below writes straight into the cell.
  IDWriteTextFormat*& cell = formats_[height_key][weight_key];
  if (!cell) {
    // LOGFONT's face array may be filled to its last character with no terminator, so the length
    // is bounded by LF_FACESIZE.
    std::wstring face(font.lfFaceName, wcsnlen(font.lfFaceName, LF_FACESIZE));
    const float size = static_cast<float>(font.lfHeight < 0 ? -font.lfHeight : font.lfHeight);
    if (FAILED(text_factory_->CreateTextFormat(
            face.c_str(), nullptr, static_cast<DWRITE_FONT_WEIGHT>(font.lfWeight),
            DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, size, L"", &cell)))
      cell = nullptr;
  }
  return cell;
}

// Pointers obtained earlier from the getters are borrowed and must not be used after this call.
void CxD2DFactory::Release() {
  gfx::SafeRelease(software_target_);
  gfx::SafeRelease(default_target_);
  gfx::SafeRelease(imaging_);
  gfx::SafeRelease(factory_);
  gfx::SafeRelease(text_factory_);
  for (auto& row : formats_)
    for (IDWriteTextFormat*& f : row) gfx::SafeRelease(f);
}

ID2D1DCRenderTarget* CreateD2DDCRenderTarget(CxD2DFactory& holder, bool default_type) {
  // Ensure is not called here, so the holder must already have been set up. When creation fails,
  // the target stays null and is returned as such.
  if (!holder.GetFactory()) return nullptr;
  D2D1_RENDER_TARGET_PROPERTIES props = MakeD2DTargetProperties(default_type);
  ID2D1DCRenderTarget* target = nullptr;
  holder.GetFactory()->CreateDCRenderTarget(&props, &target);
  return target;
}

ID2D1RenderTarget* CreateD2DWicRenderTarget(CxD2DFactory& holder, IWICBitmap* bitmap) {
  if (!holder.GetFactory() || !bitmap) return nullptr;
  D2D1_RENDER_TARGET_PROPERTIES props = MakeD2DTargetProperties(true);
  ID2D1RenderTarget* target = nullptr;
  holder.GetFactory()->CreateWicBitmapRenderTarget(bitmap, &props, &target);
  return target;
}

// ---- CxD2DTarget ----

CxD2DTarget::~CxD2DTarget() {
  // An open frame has to be closed while its target still exists.
  if (drawing_) EndDraw();
  if (!shared_) ReleaseTarget();
}

void CxD2DTarget::BeginDraw(HDC dc, const RECT* rect) {
  if (rect) {
    const CxRect paint(*rect, false);
    Resize(&paint);
  }
  // A second begin inside an open frame changes nothing; Resize has already returned early for the
  // same reason.
  if (drawing_) return;
  if (shared_) {
    // Fetched anew each frame, so a change made by SetDefaultType takes effect at the next
    // BeginDraw.
    UseSharedTarget();
    if (render_target_ && rect) {
      // A DC target has to be bound before its BeginDraw, and again each frame because the paint
      // DC can differ.
      static_cast<ID2D1DCRenderTarget*>(render_target_)->BindDC(dc, rect);
      render_target_->BeginDraw();
    }
  } else if (render_target_) {
    render_target_->BeginDraw();
  }
  drawing_ = true;
}

void CxD2DTarget::EndDraw() {
  if (drawing_ && render_target_) render_target_->EndDraw();
  drawing_ = false;
}

void CxD2DTarget::UseSharedTarget() {
  // Must run while shared_ still holds the old mode; with the flag already true, ReleaseTarget
  // would skip the own target and leak it.
  ReleaseTarget();
  shared_ = true;
  CxD2DFactory& holder = CxD2DFactory::Instance();
  holder.Ensure();
  render_target_ = holder.GetSharedTarget(default_type_);
}

bool CxD2DTarget::UseOwnTarget(HWND window, const CxSize& size) {
  if (drawing_) return false;
  ReleaseTarget();
  // Set before the creation is tried, so a failure leaves own mode with a null render target, and
  // BeginDraw then opens nothing.
  shared_ = false;
  CxD2DFactory& holder = CxD2DFactory::Instance();
  holder.Ensure();
  if (!holder.GetFactory()) return false;
  const D2D1_RENDER_TARGET_PROPERTIES props = MakeD2DTargetProperties(default_type_);
  D2D1_HWND_RENDER_TARGET_PROPERTIES window_props;
  window_props.hwnd = window;
  // Clamped before the cast: a width of -5 would otherwise become 4294967291.
  window_props.pixelSize = {static_cast<uint32_t>(std::max(size.cx, 0)),
                            static_cast<uint32_t>(std::max(size.cy, 0))};
  if (FAILED(holder.GetFactory()->CreateHwndRenderTarget(&props, &window_props, &own_target_)))
    return false;
  render_target_ = own_target_;
  last_size_ = size;
  return true;
}

void CxD2DTarget::ReleaseTarget() {
  if (!shared_ && own_target_) {
    // Dropped first: once released, another target may be made at the same address.
    ReleaseImageD2DTarget(own_target_);
    gfx::SafeRelease(own_target_);
  }
  render_target_ = nullptr;
}

void CxD2DTarget::Resize(const CxRect* rect) {
  if (shared_ || !rect || !own_target_ || drawing_) return;
  const CxSize size(rect->Width(), rect->Height());
  if (size.cx == last_size_.cx && size.cy == last_size_.cy) return;
  const D2D1_SIZE_U pixels{static_cast<uint32_t>(std::max(size.cx, 0)),
                           static_cast<uint32_t>(std::max(size.cy, 0))};
  // The size is remembered only on success, so a failed resize is tried again at the next frame.
  if (SUCCEEDED(own_target_->Resize(&pixels))) last_size_ = size;
}

void CxD2DTarget::PushClip(const D2D1_RECT_F& rect) {
  if (!render_target_) return;
  render_target_->PushAxisAlignedClip(rect, D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
  // Recorded only when really pushed, which keeps the list and the target's clip stack equally
  // deep.
  clips_.push_back(rect);
}

void CxD2DTarget::PopClip() {
  // Direct2D treats a pop without a matching push as an error, so an empty list ends here.
  if (!render_target_ || clips_.empty()) return;
  render_target_->PopAxisAlignedClip();
  clips_.pop_back();
}

// Lifts the clips from the target but keeps the list, so that ReapplyClips can restore them.
// Between the two calls, PushClip and PopClip would put list and target out of step.
void CxD2DTarget::PopAllClips() {
  if (!render_target_) return;
  for (size_t i = 0; i < clips_.size(); ++i) render_target_->PopAxisAlignedClip();
}

void CxD2DTarget::ReapplyClips() {
  if (!render_target_) return;
  // Pushed oldest first, which rebuilds the original nesting.
  for (const D2D1_RECT_F& r : clips_)
    render_target_->PushAxisAlignedClip(r, D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
}
