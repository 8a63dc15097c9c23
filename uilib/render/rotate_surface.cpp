/*
 * Redirects a control's painting to a bitmap and puts the turned result on the parent. The
 * constructor makes the bitmap and copies the parent's text settings, and the destructor rotates
 * and draws it, so the parent shows nothing until the scope ends and must outlive this object.
 * Without a bitmap both steps do nothing and painting goes directly to the parent.
 */
#include "uilib/render/rotate_surface.h"

namespace {

bool Rotates(int type) { return type >= 1 && type <= 7; }
// The odd RotateFlipType values are the 90 and 270 degree turns. A 100 by 20 rectangle with type 1
// gets a 20 by 100 surface, which is 100 by 20 again after turning.
bool QuarterTurn(int type) { return type % 2 == 1; }

RECT SurfaceRect(const CxRect& rect, int type) {
  const bool swap = Rotates(type) && QuarterTurn(type);
  return RECT{0, 0, swap ? rect.Height() : rect.Width(), swap ? rect.Width() : rect.Height()};
}

}  // namespace

std::unique_ptr<Gdiplus::Bitmap> CxRotateSurface::MakeBitmap(const CxRect& rect, int type) {
  if (!Rotates(type) || rect.Width() <= 0 || rect.Height() <= 0) return nullptr;
  const RECT r = SurfaceRect(rect, type);
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(r.right, r.bottom);
  // A bitmap that could not be created reports width 0; null then selects direct painting.
  if (bitmap->GetWidth() == 0) return nullptr;
  return bitmap;
}

CxRotateSurface::CxRotateSurface(CxGraphics& parent, const CxRect& rect, int rotateFlipType)
    : parent_(parent),
      rect_(rect),
      rotated_(SurfaceRect(rect, rotateFlipType), false),
      type_(rotateFlipType),
      bitmap_(MakeBitmap(rect, rotateFlipType)),
      off_(CxGraphics::CxGraphicsOnBitmap(bitmap_.get(), SurfaceRect(rect, rotateFlipType))) {
  if (!bitmap_) return;
  off_.Clear(Gdiplus::Color(1, 255, 255, 255));
  off_.SetTextColor(parent_.GetTextColor());
  off_.GetTextBrush().SetColor(parent_.GetTextColor());
  off_.SetFont(parent_.GetFont());
  off_.GetStringFormat()->SetLineAlignment(Gdiplus::StringAlignmentFar);
  off_.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
  off_.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
}

CxRotateSurface::~CxRotateSurface() {
  if (!bitmap_) return;
  // Pending drawing must reach the bitmap before its pixels are turned.
  off_.Flush();
  bitmap_->RotateFlip(static_cast<Gdiplus::RotateFlipType>(type_));
  parent_.DrawImage(bitmap_.get(), static_cast<Gdiplus::REAL>(rect_.left),
                    static_cast<Gdiplus::REAL>(rect_.top));
}
