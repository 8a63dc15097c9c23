#pragma once

#include "platform/gfx/gdiplus.h"
#include "uilib/base/rect.h"
#include "uilib/render/cx_graphics.h"

#include <memory>

// Lets a control draw rotated or flipped: for RotateFlipType 1 to 7 the control paints into an
// off-screen context of the rect's size (sides exchanged for the quarter turns), which is
// rotated and drawn at the rect's top-left corner of the parent when this goes. Type 0 (and
// anything above 7) paints straight into the parent. UI thread; scoped to one paint.
class CxRotateSurface {
 public:
  CxRotateSurface(CxGraphics& parent, const CxRect& rect, int rotateFlipType);
  ~CxRotateSurface();
  CxRotateSurface(const CxRotateSurface&) = delete;
  CxRotateSurface& operator=(const CxRotateSurface&) = delete;

  // Where to paint: the off-screen context and (0, 0, width, height), or the parent and the rect.
  CxGraphics& GetGraphics() { return bitmap_ ? off_ : parent_; }
  const CxRect& GetRect() const { return bitmap_ ? rotated_ : rect_; }

 private:
  static std::unique_ptr<Gdiplus::Bitmap> MakeBitmap(const CxRect& rect, int type);

  CxGraphics& parent_;
  CxRect rect_;
  CxRect rotated_;
  int type_;
  std::unique_ptr<Gdiplus::Bitmap> bitmap_;
  CxGraphics off_;
};
