#pragma once

#include <gdk/gdk.h>

// Whether a window of this process owns the selection (the toolkit's wrappers of other
// programs' windows do not count). UI thread.
bool SelectionHeldByThisProcess(GdkAtom selection);
