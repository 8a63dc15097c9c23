#pragma once

#include "uilib/base/rect.h"

// Geometry of menu windows, in screen pixels.

// The top-level window's rect for a caller's rect: widths and heights in 96-DPI units unless
// the rect is marked scaled; it reaches `leftReach` pixels further left; a negative height
// counts as 0.
CxRect MenuRequestRect(const CxRect& request, int leftReach);

// The window's height for a measured content height: at most maxHeight, plus the insets.
int MenuWindowHeight(int measured, int maxHeight, int insetY);

// Moves (never resizes) the rect onto the screen: left and right against the virtual screen,
// top and bottom against the work area.
CxRect FitMenuRect(const CxRect& rect, const CxRect& workArea, const CxRect& virtualScreen);

// A sub-menu of the given height beside its item (the item's rect on screen): directly to its
// right; above the item when it would pass the work area's bottom, to its left when it would
// pass the right.
CxRect PlaceSubMenu(const CxRect& item, int height, const CxRect& workArea);
