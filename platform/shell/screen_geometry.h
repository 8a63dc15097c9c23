#pragma once

#include "platform/win/win_types.h"

// Monitor and pointer geometry of the default display, in device pixels (the toolkit's own
// window scaling is off). UI thread only, after the toolkit has opened its display; each
// answers false (leaving its output untouched) when there is no display or no monitor.

// The rectangle that holds every monitor.
bool ReadVirtualScreenRect(RECT* rect);

// The work area of the monitor that holds the point, or of the nearest one.
bool ReadMonitorWorkArea(int x, int y, RECT* rect);
// The whole rectangle (panels included) of the monitor that holds the point, or of the nearest.
bool ReadMonitorRect(int x, int y, RECT* rect);

// The pointer position on the screen.
bool ReadPointerPosition(POINT* point);
