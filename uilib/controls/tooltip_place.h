#pragma once

#include "uilib/base/rect.h"

// Where a tooltip window of the given rect goes so that it stays on screen: left and right
// against the virtual screen, top and bottom against the work area of the monitor at the
// cursor. A tooltip that would run past the work area's bottom flips above the cursor (its top
// moves up by 21 plus its height). Returns the new top-left corner.
CxPoint PlaceToolTip(const CxRect& window, const CxRect& workArea, const CxRect& virtualScreen);
