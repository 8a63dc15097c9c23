#pragma once

#include <string>
#include <string_view>

// Text conversions of the shell layer: file names, .ini contents and resource texts cross here
// between UTF-8 (the host's file names and files) and wide text (UTF-32 std::wstring).
namespace shell_text {

// Any thread. Invalid UTF-8 sequences become U+FFFD, one per bad byte; nothing is dropped.
std::wstring FromUtf8(std::string_view utf8);

// Any thread. Code points that UTF-8 cannot carry (surrogates, > U+10FFFF) become U+FFFD.
std::string ToUtf8(std::wstring_view wide);

// Any thread. Little-endian UTF-16 code units, surrogate pairs joined; a lone surrogate becomes
// U+FFFD. An odd last byte is ignored.
std::wstring FromUtf16Le(std::string_view bytes);

// Any thread. Little-endian UTF-16 bytes, supplementary characters as surrogate pairs.
std::string ToUtf16Le(std::wstring_view wide);

// Any thread. Code page 936 (simplified Chinese, "chs") bytes to wide text; each byte that does
// not start a valid character becomes U+FFFD, a character cut off at the end one U+FFFD.
std::wstring FromCodePage936(std::string_view bytes);

}  // namespace shell_text
