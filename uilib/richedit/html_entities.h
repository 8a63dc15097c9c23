#pragma once

#include <string>

// Character references of the "HTML Format" clipboard text. Encoding writes numeric references
// and turns line breaks into <BR>; decoding takes numeric and named references and <BR>. Each
// row of the table replaces every occurrence in turn, so a later row sees an earlier one's output.
std::wstring ConvertHtmlEntities(const std::wstring& text, bool encode);

// Every occurrence of `what` (searched left to right, resuming behind the inserted text)
// replaced by `with`; an empty `what` changes nothing.
std::wstring ReplaceAllText(const std::wstring& source, const std::wstring& what,
                            const std::wstring& with);

// The C library's isspace in the "C" locale, for the clipboard text's bytes and its wide form.
inline bool IsHtmlSpace(wchar_t ch) {
  return ch == L' ' || ch == L'\t' || ch == L'\n' || ch == L'\v' || ch == L'\f' || ch == L'\r';
}
