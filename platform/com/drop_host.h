#pragma once

#include "platform/com/data_object.h"

// Drops through the toolkit onto a registered window: the window's widget becomes a drag
// destination whose motion, leave and drop reach the target as DragEnter, DragOver, DragLeave
// and Drop (screen points, key state, effects), and whose answer goes back to the drag source.
// A drag of this process hands the target its own data object. Any other drag hands it, until
// the drop, an object that lists the offered formats and answers QueryGetData but gives no
// data; at the drop, a copy of the offered data, parsed as each target name says, within size
// caps (malformed offers left out). UI thread.

// Hooks the window's widget; false (nothing hooked) when hwnd is not a host window of this
// thread. The caller keeps the target alive until DetachDropHost.
bool AttachDropHost(HWND hwnd, IDropTarget* target);
// Unhooks the window; a drag over it ends for the target with DragLeave.
void DetachDropHost(HWND hwnd);
