// The picture insertions paste relies on, in a base form that inserts nothing until the
// embedded-picture part defines them: weak, so its definitions replace these without a clash.
// Remove this file once those definitions are in.

#include "uilib/richedit/rich_edit.h"

__attribute__((weak)) bool CxRichEdit::InsertImage(const std::wstring&, const std::wstring&, bool,
                                                   const std::wstring&, uintptr_t,
                                                   const std::wstring&) {
  return false;
}

__attribute__((weak)) bool CxRichEdit::InsertImageData(const uint8_t*, size_t, const std::wstring&,
                                                       bool, uintptr_t, const std::wstring&) {
  return false;
}
