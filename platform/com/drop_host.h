#pragma once

#include "platform/com/data_object.h"

struct LiveDrag;

// Drops through the toolkit onto a registered window: the window's widget becomes a drag
// destination whose motion, leave and drop reach the target as DragEnter, DragOver, DragLeave
// and Drop (screen points, key state, effects), and whose answer goes back to the drag source.
// A drag of this process hands the target its own data object. Any other drag hands it, until
// the drop, an object that lists the offered formats and answers QueryGetData but gives no
// data; at the drop, an object that reads a format from the source when the target asks for
// it, parsed as its target name says, within time and size caps. A source that dies over the
// window leaves it. UI thread.

// Hooks the window's widget; false (nothing hooked) when hwnd is not a host window of this
// thread. The caller keeps the target alive until DetachDropHost.
bool AttachDropHost(HWND hwnd, IDropTarget* target);
// Unhooks the window; a drag over it ends for the target with DragLeave.
void DetachDropHost(HWND hwnd);
// A drag of this process has ended: a target still entered by it is left now, before the
// drag's caller goes on.
void LeaveEndedDrag(const LiveDrag* live);
