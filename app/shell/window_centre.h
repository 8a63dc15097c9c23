#pragma once

#include "platform/win/win.h"

// Centres window over its owner when the owner is shown and not minimised, else on the work
// area of the nearest monitor; kept inside that work area. Size and z-order are kept.
void CentreWindow(HWND window);
