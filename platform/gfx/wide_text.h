#pragma once

#include <string>

namespace gfx {

// UTF-32 wide text to UTF-8 for pango and cairo; code points that are not characters become
// U+FFFD. Stops at the first NUL.
std::string WideToUtf8Text(const std::wstring& text);

}  // namespace gfx
