#pragma once

#include "platform/win/win_types.h"

#include <cstddef>

// Length-prefixed wide strings: the length lives just before the text, the text is
// null-terminated, and the owner frees it with SysFreeString. Null reads as empty.
using BSTR = wchar_t*;

BSTR SysAllocString(const wchar_t* text);
// `length` characters of text (null text gives that many zero characters); null when out of memory.
BSTR SysAllocStringLen(const wchar_t* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
