/*
 * Converts text between UTF-8 and wide characters, with two small character helpers beside it.
 * Utf8ToWide calls DecodeOne until the end is reached; each call moves the position on by at least
 * one byte, so the loop ends on any input. WideToUtf8 hands its characters one by one to
 * AppendUtf8.
 */
#include "uilib/base/text_convert.h"

#include "platform/win/utf8_encode.h"

#include <cstdint>
#include <cwctype>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes one character at text[pos]; advances pos past it, or past the maximal invalid
// subpart when the sequence is broken (then answers U+FFFD).
char32_t DecodeOne(const std::string& text, size_t end, size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;
  int extra;
  char32_t value;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of values below 0x80;
  // like stray continuation bytes, they reach the last branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return kReplacement;
  }
  for (int i = 0; i < extra; ++i) {
    if (pos >= end) return kReplacement;
    const auto byte = static_cast<unsigned char>(text[pos]);
    // pos stays on the offending byte, which is then decoded afresh: E2 41 gives U+FFFD followed
    // by "A".
    if (i == 0 ? (byte < low || byte > high) : !IsContinuation(byte)) return kReplacement;
    // Each further byte adds six bits: for C3 A9, 3 shifted left by 6 and joined with 0x29 gives
    // 0xE9.
    value = (value << 6) | (byte & 0x3F);
    ++pos;
  }
  return value;
}

}  // namespace

std::wstring Utf8ToWide(const std::string& text) {
  const size_t end = text.find('\0') == std::string::npos ? text.size() : text.find('\0');
  std::wstring out;
  // Enough for any input, since every character uses up at least one byte.
  out.reserve(end);
  size_t pos = 0;
  while (pos < end) out.push_back(static_cast<wchar_t>(DecodeOne(text, end, pos)));
  return out;
}

std::string WideToUtf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t ch : text) {
    if (ch == L'\0') break;
    AppendUtf8(out, static_cast<char32_t>(static_cast<uint32_t>(ch)));
  }
  return out;
}

std::wstring ToLowerWide(const std::wstring& text) {
  std::wstring out(text);
  for (wchar_t& ch : out) ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
  return out;
}

bool IsAsciiLetter(wchar_t ch) { return (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z'); }
