#pragma once

#include "uilib/base/rect.h"

// Monitor and cursor geometry in screen pixels. UI thread only.

// The rectangle of the virtual screen (all monitors); all zero without a display.
CxRect GetVirtualScreenRect();

// The work area of the monitor nearest to the point; all zero when it cannot be read.
CxRect GetMonitorWorkRect(int x, int y);

// GetMonitorWorkRect at the cursor position. Tooltips and menus keep their popups inside it.
CxRect GetCursorMonitorWorkRect();

// The whole rectangle (panels included) of the monitor nearest to the cursor; all zero when it
// cannot be read.
CxRect GetCursorMonitorRect();
