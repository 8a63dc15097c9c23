#include "uilib/windows/dc_buffer.h"

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/window_dc.h"

namespace {

// Frees a DC, then the bitmap that was selected into it.
void FreePair(HDC& dc, HBITMAP& bitmap) {
  if (dc == nullptr) return;
  DeleteDC(dc);
  dc = nullptr;
  if (bitmap != nullptr) {
    DeleteObject(bitmap);
    bitmap = nullptr;
  }
}

}  // namespace

CxDcBuffer::~CxDcBuffer() { Release(); }

void CxDcBuffer::Release() {
  lock_.Lock();
  FreePair(background_dc_, background_bitmap_);
  FreePair(frame_dc_, frame_bitmap_);
  lock_.Unlock();
}

void CxDcBuffer::ReleaseFrame() { FreePair(frame_dc_, frame_bitmap_); }

void CxDcBuffer::ReleaseByMode() {
  if (keep_mode_ == 1) {
    ReleaseFrame();
  } else if (keep_mode_ == 2) {
    Release();
  }
}

void CxDcBuffer::SetBackground(HDC dc, HBITMAP bitmap) {
  FreePair(background_dc_, background_bitmap_);
  background_dc_ = dc;
  background_bitmap_ = bitmap;
}

void CxDcBuffer::SetFrame(HDC dc, HBITMAP bitmap) {
  FreePair(frame_dc_, frame_bitmap_);
  frame_dc_ = dc;
  frame_bitmap_ = bitmap;
}

void CxDcBuffer::CopyBackground() {
  // The copy covers exactly the buffer rect from the origin, so it needs no clip of its own.
  if (frame_dc_ == nullptr) return;
  BlendCopy(frame_dc_, background_dc_, rect_);
}

void CxDcBuffer::BlendCopy(HDC destination, HDC source, const CxRect& rect) {
  const int w = rect.Width();
  const int h = rect.Height();
  // A plain copy: the source's alpha stays (a layered window's transparent corners stay clear).
  BitBlt(destination, 0, 0, w, h, source, 0, 0, SRCCOPY);
}

CxClientDC::CxClientDC(HWND window) : window_(window) {
  if (window_ == nullptr) return;
  dc_ = GetDC(window_);
  GetClientRect(window_, &client_);
}

CxClientDC::~CxClientDC() {
  if (dc_ != nullptr) ReleaseDC(window_, dc_);
}
