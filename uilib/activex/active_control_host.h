#pragma once

#include "platform/win/win_types.h"

// What the image control needs of the rich text control that shows it.
class IActiveControlHost {
 public:
  // The host's client rectangle; object rects are relative to its top-left corner.
  virtual RECT GetClientRect() = 0;
  // A layered host draws its objects itself on its own surface.
  virtual bool IsLayered() = 0;
  // Whether the window that shows the host is visible.
  virtual bool IsOwnerWindowVisible() = 0;
  // Repaints that part of the host.
  virtual void InvalidateRect(const RECT& rect) = 0;

 protected:
  ~IActiveControlHost() = default;
};
