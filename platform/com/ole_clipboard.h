#pragma once

#include "platform/com/data_object.h"

#include <chrono>
#include <string>
#include <vector>

// The system clipboard (GTK 3's CLIPBOARD selection). UI thread, after gtk_init.

// Puts a copy of every global-memory format of `data` on the clipboard, replacing whatever was
// there; the object is not kept, so it may die at once. Null empties the clipboard when this
// process holds it. E_FAIL when the clipboard refuses the data.
HRESULT OleSetClipboard(IDataObject* data);

// Reading another program's offer gives up after this long (and past kMaxTransferBytes): one
// bound for a query of the targets, and one for everything read through one data object.
inline constexpr std::chrono::milliseconds kClipboardReadTimeout{2000};

// A new read-only data object over what the clipboard offers now, in the formats of this
// layer. A format's data is read from the owner when first asked for and converted as its
// target says, within the caps (a malformed, slow or oversized offer gives no data). Made for
// one paste: the targets and all formats read through it share one kClipboardReadTimeout,
// counted from its making; past that a format not read yet gives no data.
// E_POINTER for a null out pointer.
HRESULT OleGetClipboard(IDataObject** out);

// The target names the clipboard offers now, read as above (empty when none can be had).
std::vector<std::string> ClipboardTargets();

// S_OK while the clipboard still holds the copy last made from `data` by OleSetClipboard (the
// object is compared by identity, never called), S_FALSE otherwise.
HRESULT OleIsCurrentClipboard(IDataObject* data);

// The clipboard already holds copies, so flushing only hands them to a clipboard manager when
// the desktop runs one, and forgets the object: OleIsCurrentClipboard answers S_FALSE after.
HRESULT OleFlushClipboard();
