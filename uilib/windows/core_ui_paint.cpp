/*
 * Paints a window's background, controls and border, either in one go onto a graphics object or
 * through the two layers of buffer_. PaintAll is the direct path. In the buffered path
 * PaintToBuffer readies the frame with the background on it, and PaintControlsToBuffer then draws
 * the controls over the frame of the buffer it is given. The border lies over the controls in the
 * direct path but under them in the buffered one, where it is painted with the background.
 */
#include "uilib/windows/core_ui.h"

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/window_dc.h"
#include "platform/win/win.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/image_blits.h"
#include "uilib/windows/wnd_background.h"

void DrawWindowBackgroundImage(CxGraphics& g, const CxRect& rect, CxImg* image, int mode,
                               const CxRect& insets) {
  if (image == nullptr || !image->IsLoaded()) return;
  const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  switch (mode) {
    case 1:
      DrawImageSliceFixed(g, l, t, r, b, image);
      break;
    case 2:
      DrawImageStretch(g, l, t, r, b, image);
      break;
    case 3:
      DrawImageTileH(g, l, t, r, b, image);
      break;
    case 4:
    case 5:
    case 6:
      DrawImageNineGrid(g, rect, image, &insets, mode, nullptr);
      break;
    case 7:
      DrawImageNineGridDpi(g, l, t, r, b, rect.IsScaled(), image);
      break;
    case 8:
      DrawImageCentered(g, l, t, r, b, image);
      break;
    // An image narrower than the rect is cut in three, so 20 pixels in a rect of 100 are sliced;
    // at 100 or more the image is stretched instead.
    case 9:
      if (image->GetSize().cx < rect.Width()) {
        DrawImageThreeSliceH(g, l, t, r, b, image, 0);
      } else {
        DrawImageStretch(g, l, t, r, b, image);
      }
      break;
    case 11:
      DrawImageCenterTiled(g, rect, image);
      break;
    default:
      break;
  }
}

void CxCoreUi::DrawBackgroundImage(CxGraphics& g, const CxRect& rect) {
  DrawWindowBackgroundImage(g, rect, &bk_image_, GetBkImageMode(), GetNineGridInsets());
}

void CxCoreUi::PaintAll(CxGraphics& g) {
  const CxRect paint = g.GetPaintRect();
  DrawBackgroundImage(g, paint);
  OnPrePaint(g);
  PaintControls(g);
  OnPostPaint(g);
  PaintBorder(g, paint);
}

void CxCoreUi::PaintBackgroundTo(HDC dc, const CxRect& rect) {
  CxGraphics g(dc, rect.ToRect());
  DrawBackgroundImage(g, rect);
  OnPaintBuffer(&buffer_);
  PaintBorder(g, rect);
}

void CxCoreUi::PaintToBuffer() {
  if (!IsWindowVisible(m_hWnd)) {
    buffer_.Release();
    return;
  }
  // In keep mode 0 both layers survive: copying the background over the frame wipes the controls
  // of the last pass without painting the background again.
  if (buffer_.GetKeepMode() == 0 && buffer_.HasBoth()) {
    buffer_.CopyBackground();
    return;
  }
  if (buffer_.GetKeepMode() == 2) {
    buffer_.Release();
  } else if (buffer_.GetKeepMode() == 1) {
    buffer_.ReleaseFrame();
  }
  RECT client{};
  GetClientRect(m_hWnd, &client);
  const CxRect rect(client, true);
  buffer_.set_rect(rect);
  HDC windowDc = GetDC(m_hWnd);
  if (!buffer_.HasFrame()) {
    // Fully transparent 32-bit frame: what the controls leave uncovered stays see-through.
    HDC dc = CreateCompatibleDC(windowDc);
    // Made from the window DC, since a new memory DC holds a monochrome bitmap and would yield a
    // monochrome one.
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, rect.Width(), rect.Height());
    if (dc != nullptr && bitmap != nullptr) {
      SelectObject(dc, bitmap);
      buffer_.SetFrame(dc, bitmap);
    } else {
      if (dc != nullptr) DeleteDC(dc);
      if (bitmap != nullptr) DeleteObject(bitmap);
    }
  }
  // Mode 2 gets no background layer. In mode 1 the layer outlives the frame, so it is painted once
  // and copied into each new frame.
  if (buffer_.GetKeepMode() != 2 && buffer_.background_dc() == nullptr) {
    HDC dc = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, rect.Width(), rect.Height());
    if (dc != nullptr && bitmap != nullptr) {
      SelectObject(dc, bitmap);
      buffer_.SetBackground(dc, bitmap);
      PaintBackgroundTo(dc, rect);
    } else {
      if (dc != nullptr) DeleteDC(dc);
      if (bitmap != nullptr) DeleteObject(bitmap);
    }
  }
  // Painting straight into the frame serves mode 2 and also the case where the background layer
  // could not be made.
  if (buffer_.HasBoth()) {
    buffer_.CopyBackground();
  } else if (buffer_.HasFrame()) {
    PaintBackgroundTo(buffer_.frame_dc(), rect);
  }
  if (windowDc != nullptr) ReleaseDC(m_hWnd, windowDc);
}

void CxCoreUi::PaintControlsToBuffer(CxDcBuffer* buffer) {
  OnBeginBufferPaint(buffer);
  HDC frame = buffer->frame_dc();
  OnPaintDC(frame);
  {
    // The inner block ends g before OnEndBufferPaint receives the buffer.
    CxGraphics g(frame, buffer->rect().ToRect());
    OnPrePaint(g);
    PaintControls(g);
  }
  OnEndBufferPaint(buffer);
}
