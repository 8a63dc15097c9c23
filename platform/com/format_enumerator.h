#pragma once

#include "platform/com/data_object.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// A new format enumerator over its own copy of `formats`, so that a later refill of the
// owner's list never moves the ground under an enumerator already handed out.
HRESULT CreateFormatEnumerator(std::vector<FORMATETC> formats, IEnumFORMATETC** out);

// EnumFormatEtc of a data object that offers `formats` for reading, each in global memory.
HRESULT EnumerateReadableFormats(const std::vector<CLIPFORMAT>& formats, DWORD direction,
                                 IEnumFORMATETC** out);

// GetData's and QueryGetData's verdict on a request to such a data object, `offered` telling
// whether it holds a format: S_OK for the content of an offered format in global memory, else
// the error to return.
HRESULT CheckReadableRequest(const FORMATETC* format,
                             const std::function<bool(CLIPFORMAT)>& offered);

// GetData's answer of such a data object: the bytes in a new global block the caller owns.
HRESULT PutGlobalMedium(std::span<const uint8_t> bytes, STGMEDIUM* medium);
