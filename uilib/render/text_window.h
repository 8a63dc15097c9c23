#pragma once

#include "platform/win/win_types.h"

// What the text engine reads of a window core: whether the window is layered (GDI text then
// needs its alpha repaired) and where the cursor is (links under it are drawn in their hover
// colour). The window core implements it; the engine never owns one. UI thread.
class ITextWindow {
 public:
  virtual bool IsLayered() const = 0;
  // The cursor position in client coordinates of the window.
  virtual POINT GetCursorPos() const = 0;

 protected:
  ~ITextWindow() = default;
};
