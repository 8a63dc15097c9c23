/*
 * Converts between wide text, with one code point per wchar_t, and UTF-8, little-endian UTF-16 or
 * code page 936. The converters share one policy: what cannot be represented turns into a
 * replacement character and conversion goes on, so callers get text back and no error signal. The
 * UTF-8 and UTF-16 readers are written by hand, while code page 936 goes through iconv.
 */
#include "platform/shell/shell_text.h"

#include "platform/win/utf8_encode.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <memory>

namespace shell_text {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

bool IsEncodable(char32_t code) { return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF); }

struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

}  // namespace

std::wstring FromUtf8(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    size_t length = 0;
    char32_t code = 0;
    // The smallest code point that needs this many bytes; a smaller result is an overlong form. C0
    // 80 decodes to 0, below 0x80, and is rejected.
    char32_t minimum = 0;
    if (lead < 0x80) {
      out += static_cast<wchar_t>(lead);
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07, minimum = 0x10000;
    }
    // A length still 0 means a stray continuation byte or a lead of F8 and above. The bounds test
    // comes first so the loop cannot read past the end.
    bool valid = length != 0 && i + length <= utf8.size();
    for (size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      valid = IsContinuation(next);
      // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms and surrogates are rejected so one text has one encoding.
    if (valid && code >= minimum && IsEncodable(code)) {
      out += static_cast<wchar_t>(code);
      i += length;
    } else {
      out += kReplacement;
      // Only the lead is skipped, so the bytes after it get their own chance: C3 41 gives U+FFFD
      // and then "A".
      ++i;
    }
  }
  return out;
}

std::string ToUtf8(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (wchar_t c : wide) AppendUtf8(out, static_cast<char32_t>(c));
  return out;
}

std::wstring FromUtf16Le(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size() / 2);
  const size_t units = bytes.size() / 2;
  auto unit_at = [&](size_t index) {
    return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * index]) |
                                 (static_cast<unsigned char>(bytes[2 * index + 1]) << 8));
  };
  for (size_t i = 0; i < units; ++i) {
    const char16_t unit = unit_at(i);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
      const char16_t low = unit_at(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        out += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    out += (unit >= 0xD800 && unit <= 0xDFFF) ? kReplacement : static_cast<wchar_t>(unit);
  }
  return out;
}

std::string ToUtf16Le(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size() * 2);
  auto put = [&](uint32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>((unit >> 8) & 0xFF);
  };
  for (wchar_t c : wide) {
    char32_t code = static_cast<char32_t>(c);
    if (!IsEncodable(code)) code = kReplacement;
    if (code >= 0x10000) {
      // The reverse of the join in FromUtf16Le: 0x1F600 leaves 0xF600, which splits into D83D and
      // DE00.
      code -= 0x10000;
      put(0xD800 + (code >> 10));
      put(0xDC00 + (code & 0x3FF));
    } else {
      put(code);
    }
  }
  return out;
}

std::wstring FromCodePage936(std::string_view bytes) {
  std::wstring out;
  iconv_t raw = iconv_open("WCHAR_T", "CP936");
  if (raw == reinterpret_cast<iconv_t>(-1)) {
    // With no converter on the system the text keeps its length, one replacement per byte.
    out.assign(bytes.size(), kReplacement);
    return out;
  }
  std::unique_ptr<void, IconvCloser> cd(raw);
  std::string input(bytes);
  char* in = input.data();
  size_t in_left = input.size();
  wchar_t chunk[256];
  while (in_left > 0) {
    char* put = reinterpret_cast<char*>(chunk);
    size_t out_left = sizeof chunk;
    const size_t result = iconv(raw, &in, &in_left, &put, &out_left);
    // iconv moves its pointers even when it stops with an error, so what it converted so far is
    // kept before the error is looked at.
    out.append(chunk, (sizeof chunk - out_left) / sizeof(wchar_t));
    if (result != static_cast<size_t>(-1)) break;
    // Only the chunk was full; the next round continues from the advanced input pointer.
    if (errno == E2BIG) continue;
    out += kReplacement;
    if (errno == EINVAL) break;  // a cut character at the very end
    ++in, --in_left;             // EILSEQ: skip the bad byte and go on
  }
  return out;
}

}  // namespace shell_text
