/*
 * Converts picture paths to "file:" sources and back. ImageSourceFromPath escapes what would
 * disturb the surrounding markup, PercentDecodeOnce undoes that, and LocalPathFromImageSource
 * takes the path out of the decoded text. Decoding must happen exactly once: a file named a%20b
 * travels as a%2520b, and a second pass would turn it into "a b".
 */
#include "uilib/richedit/image_source_uri.h"

#include "uilib/base/text_convert.h"

namespace {

int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

bool NeedsEncoding(wchar_t ch) {
  return ch == L'%' || ch == L'"' || ch == L'\'' || ch == L'<' || ch == L'>' || ch == L'&' ||
         ch < 0x20 || ch == 0x7F;
}

}  // namespace

std::wstring ImageSourceFromPath(const std::wstring& path) {
  if (path.empty()) return {};
  static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
  std::wstring source = L"file:///";
  for (size_t i = path.front() == L'/' ? 1 : 0; i < path.size(); ++i) {
    const wchar_t ch = path[i];
    if (NeedsEncoding(ch)) {
      source += L'%';
      // Two digits suffice because the characters NeedsEncoding picks are ASCII: "&" (0x26)
      // becomes "%26".
      source += kHex[(ch >> 4) & 0xF];
      source += kHex[ch & 0xF];
    } else {
      source += ch;
    }
  }
  return source;
}

std::wstring PercentDecodeOnce(const std::wstring& text) {
  // Decoding works on UTF-8 bytes so that a sequence such as "%C3%A9" joins into one character
  // when converted back.
  const std::string bytes = WideToUtf8(text);
  std::string decoded;
  decoded.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '%' && i + 2 < bytes.size() && HexValue(bytes[i + 1]) >= 0 &&
        HexValue(bytes[i + 2]) >= 0) {
      const char value = static_cast<char>(HexValue(bytes[i + 1]) * 16 + HexValue(bytes[i + 2]));
      if (value != 0) {
        decoded += value;
        i += 2;
        continue;
      }
    }
    decoded += bytes[i];
  }
  return Utf8ToWide(decoded);
}

std::optional<std::wstring> LocalPathFromImageSource(const std::wstring& source) {
  std::wstring path = source;
  if (ToLowerWide(path.substr(0, 5)) == L"file:") {
    path.erase(0, 5);
    if (path.starts_with(L"//")) {
      // The search starts behind the two slashes: "///tmp/a" gives position 2, an empty host and
      // the path "/tmp/a".
      const size_t path_start = path.find(L'/', 2);
      if (path_start == std::wstring::npos) return std::nullopt;
      const std::wstring host = path.substr(2, path_start - 2);
      if (!host.empty() && ToLowerWide(host) != L"localhost") return std::nullopt;
      path.erase(0, path_start);
    }
  }
  if (path.empty() || path.front() != L'/' || path.find(L'\0') != std::wstring::npos) {
    return std::nullopt;
  }
  return path;
}
