#pragma once

#include <functional>

#include "platform/gfx/gdi_types.h"
#include "platform/win/win_types.h"
#include "uilib/base/lock.h"
#include "uilib/base/rect.h"

// A window's back buffer: the cached background layer and the frame composed over it. Each DC
// owns the bitmap selected into it; the window code fills them when it prepares a frame, this
// record keeps, copies and frees them. UI thread only; the lock guards the full release.
class CxDcBuffer {
 public:
  CxDcBuffer() = default;
  ~CxDcBuffer();
  CxDcBuffer(const CxDcBuffer&) = delete;
  CxDcBuffer& operator=(const CxDcBuffer&) = delete;

  // Frees both DCs and their bitmaps (under the lock); harmless when empty.
  void Release();
  // Frees the frame DC and bitmap only.
  void ReleaseFrame();
  // After a frame: keep mode 1 frees the frame pair, 2 both pairs, anything else nothing.
  void ReleaseByMode();
  bool HasFrame() const { return frame_dc_ != nullptr; }
  bool HasBoth() const { return frame_dc_ != nullptr && background_dc_ != nullptr; }
  int GetKeepMode() const { return keep_mode_; }
  void SetKeepMode(int mode) { keep_mode_ = mode; }

  // Copies the background onto the frame over the buffer rect.
  void CopyBackground();
  // Plain copy of the top-left rect-sized pixels of source onto destination.
  static void BlendCopy(HDC destination, HDC source, const CxRect& rect);

  const CxRect& rect() const { return rect_; }
  void set_rect(const CxRect& rect) { rect_ = rect; }
  HDC background_dc() const { return background_dc_; }
  HDC frame_dc() const { return frame_dc_; }
  HBITMAP frame_bitmap() const { return frame_bitmap_; }
  // Takes ownership of a DC and the bitmap selected into it.
  void SetBackground(HDC dc, HBITMAP bitmap);
  void SetFrame(HDC dc, HBITMAP bitmap);

 private:
  CxRect rect_;
  HDC background_dc_ = nullptr;
  HBITMAP background_bitmap_ = nullptr;
  HDC frame_dc_ = nullptr;
  HBITMAP frame_bitmap_ = nullptr;
  int keep_mode_ = 2;
  CxLock lock_;
};

// A window's DC for one scope and the client rectangle at the time it was taken. A null window
// gives no DC and an empty rect.
class CxClientDC {
 public:
  explicit CxClientDC(HWND window);
  ~CxClientDC();
  CxClientDC(const CxClientDC&) = delete;
  CxClientDC& operator=(const CxClientDC&) = delete;

  HDC dc() const { return dc_; }
  const RECT& client() const { return client_; }

 private:
  HWND window_;
  HDC dc_ = nullptr;
  RECT client_{};
};

// Presents a finished frame DC on a layered window; built by the deferred paint and offered to
// the window's OverridePaint. Answers whether the frame was pushed (false for an empty size).
using CxPresentFrame = std::function<bool(HDC frame)>;
