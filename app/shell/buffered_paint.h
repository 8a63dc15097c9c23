#pragma once

#include <functional>

#include "platform/win/win.h"

// Answers a window's paint through an off-screen buffer of its client size, put to the screen
// in one copy, so no half-drawn frame ever shows. draw paints into the buffer's DC; nothing is
// drawn when the window has no area or the buffer cannot be made. UI thread only.
void PaintBuffered(HWND window, const std::function<void(HDC buffer, const RECT& client)>& draw);
