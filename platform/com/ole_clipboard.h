#pragma once

#include "platform/com/data_object.h"

// The system clipboard (GTK 3's CLIPBOARD selection). UI thread, after gtk_init.

// Puts a copy of every global-memory format of `data` on the clipboard, replacing whatever was
// there; the object is not kept, so it may die at once. Null empties the clipboard when this
// process holds it. E_FAIL when the clipboard refuses the data.
HRESULT OleSetClipboard(IDataObject* data);

// A new read-only data object holding a copy of what the clipboard offers now, converted to the
// formats of this layer (outside data parsed as its target says, within size caps; malformed
// offers are left out). E_POINTER for a null out pointer.
HRESULT OleGetClipboard(IDataObject** out);

// S_OK while the clipboard still holds the copy last made from `data` by OleSetClipboard (the
// object is compared by identity, never called), S_FALSE otherwise.
HRESULT OleIsCurrentClipboard(IDataObject* data);

// The clipboard already holds copies, so flushing only hands them to a clipboard manager when
// the desktop runs one, and forgets the object: OleIsCurrentClipboard answers S_FALSE after.
HRESULT OleFlushClipboard();
