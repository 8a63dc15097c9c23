#pragma once

#include "platform/com/com_types.h"

#include "platform/win/win_types.h"

// The root interface: identity by QueryInterface for IID_IUnknown, lifetime by reference count.
// Slot order is declaration order; no virtual destructor, so the slots stay where callers expect.
struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
};

struct IClassFactory : IUnknown {
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;
};

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Releases a held interface pointer and nulls it.
template <typename T>
void ReleaseInterface(T*& p) {
  if (p) {
    p->Release();
    p = nullptr;
  }
}
