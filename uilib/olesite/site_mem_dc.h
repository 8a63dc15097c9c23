#pragma once

#include "platform/gfx/gdi_types.h"
#include "platform/win/win_types.h"

// The container's memory DC: a DC compatible with a source DC and a bitmap of a size. UI thread.
class CxSiteMemDC {
 public:
  CxSiteMemDC(HDC source, int width, int height);
  ~CxSiteMemDC();
  CxSiteMemDC(const CxSiteMemDC&) = delete;
  CxSiteMemDC& operator=(const CxSiteMemDC&) = delete;

  // Releases what it held, then makes a DC and bitmap of the size; false without a DC (also for
  // a size of 0 or less).
  bool Create(HDC source, int width, int height);
  void Release();
  HDC GetDC() const { return dc_; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }

 private:
  HDC dc_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  HBITMAP bitmap_ = nullptr;
  HDC source_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};
