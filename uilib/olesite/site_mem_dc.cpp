/*
 * Keeps a memory DC with its bitmap selected into it. Create releases the old pair before it looks
 * at the size, so a size of 0 or less just empties the object and returns false.
 */
#include "uilib/olesite/site_mem_dc.h"

#include "platform/gfx/gdi_dc.h"

CxSiteMemDC::CxSiteMemDC(HDC source, int width, int height) { Create(source, width, height); }

CxSiteMemDC::~CxSiteMemDC() {
  Release();
  if (bitmap_) DeleteObject(bitmap_);
}

bool CxSiteMemDC::Create(HDC source, int width, int height) {
  Release();
  if (width <= 0 || height <= 0) return dc_ != nullptr;
  width_ = width;
  height_ = height;
  dc_ = CreateCompatibleDC(source);
  if (dc_) {
    bitmap_ = CreateCompatibleBitmap(dc_, width, height);
    previous_ = SelectObject(dc_, bitmap_);
  }
  source_ = source;
  return dc_ != nullptr;
}

void CxSiteMemDC::Release() {
  if (dc_) {
    // GDI does not delete a bitmap that is still selected into a DC, so the previous one goes back
    // first.
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
    dc_ = nullptr;
    bitmap_ = nullptr;
    previous_ = nullptr;
  }
  width_ = height_ = 0;
  source_ = nullptr;
}
