#pragma once

// The bounding shape of a host window as the X server holds it (SHAPE extension). UI thread.

#include <vector>

#include "platform/win/win_types.h"

// Its rectangles in window coordinates; the window's own rectangle when it has no shape of its
// own; empty without a display or for a window that is not realised.
std::vector<RECT> WindowBoundingShape(HWND hwnd);

// Whether the shape holds the point (window coordinates).
bool BoundingShapeHolds(HWND hwnd, int x, int y);
