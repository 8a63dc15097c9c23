#pragma once

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

// The variant kinds the image control and the sites pass around.
using VARTYPE = uint16_t;
inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_DISPATCH = 9;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_UNKNOWN = 13;
inline constexpr VARTYPE VT_BYREF = 0x4000;

struct VARIANT {
  VARTYPE vt;
  uint16_t reserved1, reserved2, reserved3;
  union {
    LONG lVal;
    int16_t boolVal;
    BSTR bstrVal;
    IUnknown* punkVal;
    void* byref;
  };
};

void VariantInit(VARIANT* v);
// Frees what the variant owns (its text, its interface reference) and empties it.
HRESULT VariantClear(VARIANT* v);
