#pragma once

#include "platform/com/clipboard_formats.h"

// Whether the system clipboard offers the format now: only its list of targets is asked for,
// never its data. UI thread, after gtk_init; waits for the owner within the clipboard's bound.
BOOL IsClipboardFormatAvailable(UINT format);
