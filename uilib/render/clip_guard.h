#pragma once

#include "platform/d3d/d3d9_types.h"
#include "platform/gfx/d2d1_types.h"
#include "platform/gfx/gdiplus_region.h"
#include "uilib/base/rect.h"

class CxGraphics;

// Saves the clip of a render context (the Direct3D 9 viewport, or the GDI+ clip region) and
// gives it back when the painting scope ends; on Direct2D it owns at most one entry of the
// target's clip stack. Guards nest. UI thread only, on the stack of a paint function.
class CxClipGuard {
 public:
  explicit CxClipGuard(CxGraphics& g);
  ~CxClipGuard();
  CxClipGuard(const CxClipGuard&) = delete;
  CxClipGuard& operator=(const CxClipGuard&) = delete;

  void Restore();
  // Restores, then pushes `rect` on the target's clip stack; false without a Direct2D render
  // target.
  bool PushD2DClip(const D2D1_RECT_F& rect);
  CxGraphics& graphics() { return g_; }

 private:
  bool pushed_ = false;
  Gdiplus::Region saved_region_;
  D3DVIEWPORT9 saved_viewport_;
  CxGraphics& g_;
};

// Narrows the clip to the rectangle (on GDI+ intersected with the current clip, the rectangle
// widened by one pixel at its left and top; on Direct3D 9 and Direct2D replacing the guard's
// previous narrowing).
void SetClipRect(int left, int top, int right, int bottom, CxClipGuard& guard);
// Replaces the clip by `clip` limited to the shape: an ellipse of the corner sizes centred in
// `shape`, a notched rectangle (a corner size below 3), a rounded rectangle, or plainly the
// shape rectangle when both corner sizes are 0.
void ClipToShape(RECT clip, RECT shape, int corner_width, int corner_height, CxClipGuard& guard,
                 bool ellipse);
// Replaces the clip by a BuildShapePath shape (the rect itself on Direct3D 9).
void ClipToPath(CxClipGuard& guard, const CxRect* rect, int kind, int corner, int pen);
