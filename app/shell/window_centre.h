#pragma once

#include "platform/win/win.h"

// Where a window of rect's size centres: over owner when the owner is shown and not minimised,
// else on the work area of the monitor nearest rect; kept inside that work area.
RECT CentredRect(HWND owner, const RECT& rect);

// Centres window over its owner when the owner is shown and not minimised, else on the work
// area of the nearest monitor; kept inside that work area. Size and z-order are kept.
void CentreWindow(HWND window);
