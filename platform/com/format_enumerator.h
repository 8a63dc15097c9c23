#pragma once

#include "platform/com/data_object.h"

#include <vector>

// A new format enumerator over its own copy of `formats`, so that a later refill of the
// owner's list never moves the ground under an enumerator already handed out.
HRESULT CreateFormatEnumerator(std::vector<FORMATETC> formats, IEnumFORMATETC** out);

// EnumFormatEtc of a data object that offers `formats` for reading, each in global memory.
HRESULT EnumerateReadableFormats(const std::vector<CLIPFORMAT>& formats, DWORD direction,
                                 IEnumFORMATETC** out);
