#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One element of pasted HTML as the rich text control inserts it: the tag name in upper case
// and its value (the element's text, or for "IMG" the picture's source).
struct HtmlRecord {
  std::wstring tag;
  std::wstring value;
  bool operator==(const HtmlRecord&) const = default;
};
using HtmlRecords = std::vector<HtmlRecord>;

// Pasted HTML is untrusted; larger input yields no records.
inline constexpr size_t kMaxPastedHtmlBytes = size_t{16} << 20;

// Appends a record for every element, in document order, that is an "A" element or holds
// plain text only (its inner text equals its inner HTML; an image is such an element). The
// value of an "A" or plain element is its text with U+00A0 as a blank and <BR> as CR LF; the
// value of an "IMG" is its "src" with every "%XX" decoded. Character references are decoded
// exactly once, by the parser. Empty values add nothing. Parsed with libxml2's HTML parser with
// the network off; nothing is fetched or run. The work and what the records hold stay within a
// small multiple of the input's size (nested elements that would repeat their text past that
// end the reading with the records gathered so far). Once the records hold more than
// `max_chars` characters of text, only a picture after them is still looked for: the first one
// found is the last record.
void ParseHtmlRecords(std::string_view utf8_html, HtmlRecords& records,
                      size_t max_chars = SIZE_MAX);
void ParseHtmlRecords(const std::wstring& html, HtmlRecords& records);

// False only when the HTML cannot give an "IMG" record: it holds no "<img" in any case. A scan
// of the bytes, far cheaper than parsing them.
bool MayHoldImage(std::string_view utf8_html);
