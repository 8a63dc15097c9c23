#include "platform/gfx/wide_text.h"

#include "platform/win/utf8_encode.h"

namespace gfx {

std::string WideToUtf8Text(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t wc : text) {
    if (wc == 0) break;
    AppendUtf8(out, static_cast<char32_t>(wc));
  }
  return out;
}

}  // namespace gfx
