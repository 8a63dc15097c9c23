#pragma once

// The native widget behind a host window, for the platform layers that hook the toolkit's own
// services (drag and drop) onto our windows. Owner thread only.

#include <gtk/gtk.h>

#include "platform/win/win_types.h"

// The widget of hwnd when it is a host window of the calling thread, else null.
GtkWidget* HostWidgetOf(HWND hwnd);
// The host window whose widget this is, else null.
HWND HostWindowOfWidget(GtkWidget* widget);
