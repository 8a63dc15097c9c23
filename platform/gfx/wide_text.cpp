/*
 * Encodes wide text as UTF-8 one element at a time.
 */
#include "platform/gfx/wide_text.h"

#include "platform/win/utf8_encode.h"

namespace gfx {

std::string WideToUtf8Text(const std::wstring& text) {
  return WideToUtf8Text(text.data(), text.size());
}

std::string WideToUtf8Text(const wchar_t* text, size_t count) {
  std::string out;
  // One byte per character is only the starting capacity; longer encodings make the string grow.
  out.reserve(count);
  for (size_t i = 0; i < count && text[i] != 0; ++i)
    AppendUtf8(out, static_cast<char32_t>(text[i]));
  return out;
}

}  // namespace gfx
