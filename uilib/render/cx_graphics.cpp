/*
 * Extends a GDI+ graphics object so that one paint can go to Direct3D, Direct2D or GDI+. Attaching
 * a device or target opens its scene or frame through a guard and clears it, unless one is already
 * open; a nested context then draws into the outer frame and leaves it open. The destructor closes
 * what this context opened. GetHdc and ReleaseHdc must be used as a pair, since both choose the
 * DC's source in the same order.
 */
#include "uilib/render/cx_graphics.h"

#include "platform/gfx/d2d1.h"
#include "platform/gfx/system_font.h"
#include "uilib/base/dpi.h"
#include "uilib/render/cx_d2d.h"
#include "uilib/render/cx_d3d9_device.h"

#include <cwchar>
#include <string>

// ---- guards ----

void CxSceneGuard::Begin(CxD3D9Device* device) {
  device_ = device;
  ended_ = false;
  if (device_) device_->BeginScene();
}

void CxSceneGuard::End() {
  // The flag makes a second End harmless, so a frame is ended and presented once.
  if (!device_ || ended_) return;
  device_->EndScene();
  // Presenting is only valid outside a scene, so it follows EndScene.
  if (present_) device_->Present();
  ended_ = true;
}

void CxD2DDrawGuard::Begin(CxD2DTarget* target, HDC dc, const RECT& rect) {
  target_ = target;
  if (target_) target_->BeginDraw(dc, &rect);
}

void CxD2DDrawGuard::End() {
  if (target_) target_->EndDraw();
  target_ = nullptr;
}

CxSmoothingGuard::CxSmoothingGuard(Gdiplus::Graphics& g, int mode)
    : saved_(g.GetSmoothingMode()), g_(g) {
  g_.SetSmoothingMode(static_cast<Gdiplus::SmoothingMode>(mode));
}

CxSmoothingGuard::~CxSmoothingGuard() { g_.SetSmoothingMode(saved_); }

CxAntialiasGuard::CxAntialiasGuard(ID2D1RenderTarget* target) : target_(target) {
  if (!target_) return;
  saved_ = target_->GetAntialiasMode();
  target_->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
}

CxAntialiasGuard::~CxAntialiasGuard() {
  if (target_) target_->SetAntialiasMode(saved_);
}

D2D1_COLOR_F ToD2DColor(const Gdiplus::Color& c) {
  // Maps bytes to 0..1, so 51 becomes 0.2. Alpha is not multiplied in, because Direct2D takes
  // straight colours.
  return {c.GetR() / 255.0f, c.GetG() / 255.0f, c.GetB() / 255.0f, c.GetA() / 255.0f};
}

// ---- CxGraphics ----

CxGraphics::CxGraphics(HDC& dc, const RECT& paint)
    : Gdiplus::Graphics(dc), dc_(dc), paint_(paint, false) {
  Init();
}

CxGraphics::CxGraphics(Gdiplus::Bitmap* bitmap, const RECT& paint)
    : Gdiplus::Graphics(static_cast<Gdiplus::Image*>(bitmap)), paint_(paint, false) {
  Init();
}

void CxGraphics::Init() {
  LoadDefaultFont();
  // The typographic format is an object shared by the whole process, so the changes below are made
  // to a copy.
  format_.reset(Gdiplus::StringFormat::GenericTypographic()->Clone());
  if (!format_ || format_->GetLastStatus() != Gdiplus::Ok)
    format_ = std::make_unique<Gdiplus::StringFormat>(0, 0);
  format_->SetLineAlignment(Gdiplus::StringAlignmentFar);
  // Replaces the whole flag set, including the flags the typographic format came with; trailing
  // spaces then count in measured widths.
  format_->SetFormatFlags(Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
  ApplyDefaultQuality();
}

CxGraphics::~CxGraphics() {
  format_.reset();
  draw_.End();
  scene_.End();
}

void CxGraphics::ApplyDefaultQuality() {
  SetCompositingQuality(Gdiplus::CompositingQualityAssumeLinear);
  SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  SetPixelOffsetMode(Gdiplus::PixelOffsetModeHighQuality);
  SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
}

// More than a plain query: GetDevice may reset a lost or resized device here.
bool CxGraphics::IsD3D9() { return d3d9_ && d3d9_->GetDevice() != nullptr; }

void CxGraphics::AttachD3D9Device(CxD3D9Device* device) {
  if (!device) return;
  d3d9_ = device;
  // An outer context already opened the scene, so its viewport and contents are left alone.
  if (device->IsInScene()) return;
  scene_.Begin(device);
  IDirect3DDevice9* d = device->GetDevice();
  if (!d) return;
  // Limits drawing to the paint rectangle: left 10 and right 110 give X 10 and width 100.
  D3DVIEWPORT9 vp{static_cast<DWORD>(paint_.left),
                  static_cast<DWORD>(paint_.top),
                  static_cast<DWORD>(paint_.Width()),
                  static_cast<DWORD>(paint_.Height()),
                  0.0f,
                  1.0f};
  d->SetViewport(&vp);
  D3DRECT clear{paint_.left, paint_.top, paint_.right, paint_.bottom};
  // Clears only colour, to transparent black; the device is created without a depth buffer.
  d->Clear(1, &clear, D3DCLEAR_TARGET, 0, 1.0f, 0);
}

void CxGraphics::AttachD2DTarget(CxD2DTarget* target) {
  d2d_ = target;
  if (!target || target->IsDrawing()) return;
  draw_.Begin(target, dc_, paint_.ToRect());
  if (ID2D1RenderTarget* rt = target->GetRenderTarget()) {
    D2D1_COLOR_F clear{0, 0, 0, 0};
    rt->Clear(&clear);
  }
}

HDC CxGraphics::GetHdc() {
  // A DC supplied at construction is returned as it is, and ReleaseHdc accordingly leaves it
  // alone.
  if (dc_) return dc_;
  if (!d3d9_) return Gdiplus::Graphics::GetHDC();
  HDC dc = nullptr;
  d3d9_->GetDC(&dc);
  return dc;
}

void CxGraphics::ReleaseHdc(HDC dc) {
  if (dc_) return;
  if (d3d9_) {
    // Passing true copies the GDI drawing back into a multisampled back buffer.
    d3d9_->ReleaseDC(true);
    return;
  }
  Gdiplus::Graphics::ReleaseHDC(dc);
}

void CxGraphics::LoadDefaultFont() {
  GetIconTitleLogFont(&font_);
  // A negative height asks for character height without internal leading; at 96 DPI, 9 points are
  // 12 pixels, giving -12.
  font_.lfHeight = -PointsToPixels(9);
}

int CxGraphics::IsYaHeiFont() const {
  const std::wstring face(font_.lfFaceName, wcsnlen(font_.lfFaceName, LF_FACESIZE));
  // The face can be reported under its Chinese or its English name. A match returns -1, so callers
  // should test for nonzero, not for 1.
  return (face == L"微软雅黑" || face == L"Microsoft YaHei") ? -1 : 0;
}
