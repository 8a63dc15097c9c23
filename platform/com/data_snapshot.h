#pragma once

#include "platform/com/data_object.h"

#include <cstdint>
#include <utility>
#include <vector>

// A read-only data object over bytes copied in: what the clipboard and drops from other
// programs hand out. Global blocks are given as copies. UI thread.
using FormatBytes = std::vector<std::pair<CLIPFORMAT, std::vector<uint8_t>>>;

// A new object with one reference; E_POINTER for a null out pointer.
HRESULT CreateDataSnapshot(FormatBytes formats, IDataObject** out);

// Every global-memory format of `data`, in its enumeration order (at most 64 formats, each
// within kMaxTransferBytes).
FormatBytes CopyGlobalFormats(IDataObject* data);
