#pragma once

#include "platform/win/win_types.h"

struct IOleObject;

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
  // The object the mouse is over (true) or has left (false).
  virtual void SetHoverObject(IOleObject* object, bool hover) = 0;
  // A notification of the object to the host (0x40000008: its context menu, with the tag).
  virtual void OnTxNotify(DWORD code, void* data) = 0;

 protected:
  ~IActiveControlHost() = default;
};
