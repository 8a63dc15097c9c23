/*
 * Builds wide strings with their character count stored just before the returned pointer. Freeing
 * and measuring step back to that prefix, so they accept only null or pointers allocated here.
 */
#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>

namespace {

// The length prefix keeps the text aligned for wchar_t.
struct Prefix {
  alignas(wchar_t) UINT length;
};

Prefix* PrefixOf(BSTR text) { return reinterpret_cast<Prefix*>(text) - 1; }

}  // namespace

BSTR SysAllocStringLen(const wchar_t* text, UINT length) {
  // Keeps the block size, prefix and terminator included, within UINT range, so the sum below
  // cannot wrap.
  if (length > (std::numeric_limits<UINT>::max() - sizeof(Prefix)) / sizeof(wchar_t) - 1)
    return nullptr;
  auto* prefix = static_cast<Prefix*>(std::malloc(sizeof(Prefix) + (length + 1) * sizeof(wchar_t)));
  if (!prefix) return nullptr;
  prefix->length = length;
  auto* chars = reinterpret_cast<wchar_t*>(prefix + 1);
  if (text)
    std::wmemcpy(chars, text, length);
  else
    std::wmemset(chars, 0, length);
  chars[length] = 0;
  return chars;
}

BSTR SysAllocString(const wchar_t* text) {
  if (!text) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(std::wcslen(text)));
}

void SysFreeString(BSTR text) {
  if (text) std::free(PrefixOf(text));
}

UINT SysStringLen(BSTR text) { return text ? PrefixOf(text)->length : 0; }
