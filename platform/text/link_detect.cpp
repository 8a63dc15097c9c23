/*
 * Scans a paragraph once from left to right and reports spans that begin with a known prefix at a
 * word boundary, run to the first character that ends a link, and then give back trailing sentence
 * punctuation.
 */
#include "platform/text/link_detect.h"

#include <array>
#include <cwctype>

namespace rtx {
namespace {

constexpr std::array<std::wstring_view, 4> kPrefixes = {L"http://", L"https://", L"www.",
                                                        L"mailto:"};

// Only `text` is lowered, so `prefix` must already be in lower case.
bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::towlower(static_cast<wint_t>(text[i])) != static_cast<wint_t>(prefix[i])) return false;
  }
  return true;
}

// White space, controls, the object placeholder and CJK punctuation end a link.
bool EndsLink(wchar_t c) {
  if (c <= 0x20 || c == 0x7F || c == 0xFFFC || c == 0x3000) return true;
  if (c >= 0x3001 && c <= 0x303F) return true;  // CJK symbols and punctuation
  if (c >= 0xFF01 && c <= 0xFF0F) return true;  // full-width punctuation
  if (c == 0xFF1A || c == 0xFF1B || c == 0xFF1F) return true;
  if (c == L'"' || c == L'<' || c == L'>') return true;
  return false;
}

// Stops a prefix from matching inside a word: in "xwww.a" the first w follows a letter.
bool WordBoundaryBefore(std::wstring_view text, size_t i) {
  return i == 0 || !std::iswalnum(static_cast<wint_t>(text[i - 1]));
}

}  // namespace

std::vector<LinkSpan> FindLinks(std::wstring_view text) {
  std::vector<LinkSpan> links;
  size_t i = 0;
  while (i < text.size()) {
    std::wstring_view matched;
    if (WordBoundaryBefore(text, i)) {
      for (auto prefix : kPrefixes) {
        if (StartsWithNoCase(text.substr(i), prefix)) {
          matched = prefix;
          break;
        }
      }
    }
    if (matched.empty()) {
      ++i;
      continue;
    }
    size_t end = i + matched.size();
    while (end < text.size() && !EndsLink(text[end])) ++end;
    // Trailing sentence punctuation belongs to the sentence.
    while (end > i + matched.size() &&
           std::wstring_view(L".,;:!?)'").find(text[end - 1]) != std::wstring_view::npos)
      --end;
    if (end > i + matched.size())
      links.push_back(LinkSpan{static_cast<int>(i), static_cast<int>(end - i)});
    // `end` is past `i` by at least the prefix, so the scan moves on and spans cannot overlap.
    i = end;
  }
  return links;
}

}  // namespace rtx
