#pragma once

#include <string>

namespace gfx {

// UTF-32 wide text to UTF-8 for pango and cairo; code points that are not characters become
// U+FFFD. Stops at the first NUL.
std::string WideToUtf8Text(const std::wstring& text);
// The same for `count` characters at `text` (fewer when a NUL comes first), without a copy.
std::string WideToUtf8Text(const wchar_t* text, size_t count);

}  // namespace gfx
