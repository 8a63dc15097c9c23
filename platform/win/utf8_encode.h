#pragma once

// The UTF-8 encoder under every wide-to-UTF-8 conversion of the platform layers.

#include <string>

// Appends one code point as UTF-8; code points UTF-8 cannot carry (surrogates, above U+10FFFF)
// become U+FFFD. Any thread.
void AppendUtf8(std::string& out, char32_t code);
