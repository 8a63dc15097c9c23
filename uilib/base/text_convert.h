#pragma once

#include <string>

// UTF-8 to wide text (UTF-32). The input ends at its first NUL; each invalid or truncated
// sequence becomes one U+FFFD. Never fails. Any thread.
std::wstring Utf8ToWide(const std::string& text);

// Wide text (UTF-32) to UTF-8. The input ends at its first NUL; surrogates and values above
// U+10FFFF become U+FFFD. Never fails. Any thread.
std::string WideToUtf8(const std::wstring& text);

// Lower-cased character by character in the current C locale.
std::wstring ToLowerWide(const std::wstring& text);

// A to Z or a to z only.
bool IsAsciiLetter(wchar_t ch);
