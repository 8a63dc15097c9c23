#pragma once

#include "platform/com/unknown.h"
#include "platform/gfx/global_memory.h"

// A byte stream in memory, shared by reference count, as stream media carry it.
struct IStream : IUnknown {
  virtual HRESULT Read(void* into, ULONG bytes, ULONG* read) = 0;
  virtual HRESULT Write(const void* from, ULONG bytes, ULONG* written) = 0;
  // origin 0 from the start, 1 from the current position, 2 from the end.
  virtual HRESULT Seek(int64_t offset, DWORD origin, uint64_t* position) = 0;
  virtual HRESULT SetSize(uint64_t size) = 0;
};

inline constexpr IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// A new empty stream with one reference; E_POINTER for a null out pointer.
HRESULT CreateMemoryStream(IStream** out);
