#pragma once

#include "platform/com/data_object.h"

// Runs a drag of `data` from the calling thread until it is dropped or cancelled, turning the
// thread's messages and the toolkit's events meanwhile. The drag offers every global-memory
// format of `data` in the host's names (copied at the start) and, to drop targets of this
// process, the object itself. `source` is asked QueryContinueDrag while the button is held and
// told the target's answer by GiveFeedback. DRAGDROP_S_DROP with the effect the target chose,
// or DRAGDROP_S_CANCEL with DROPEFFECT_NONE; E_INVALIDARG for a missing argument, E_FAIL when
// the drag cannot start. UI thread, with the left button down.
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD ok_effects, DWORD* effect);
