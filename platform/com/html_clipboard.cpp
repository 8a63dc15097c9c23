#include "platform/com/html_clipboard.h"

#include <cstdio>
#include <map>
#include <string_view>

namespace {

constexpr size_t kMaxHeaderBytes = 1024;
const std::string kStartMarker = "<!--StartFragment-->";
const std::string kEndMarker = "<!--EndFragment-->";

// The header's "Name:number" lines, up to the first line that is not one.
std::map<std::string, uint64_t> ReadHeader(const std::string& text, size_t* header_end) {
  std::map<std::string, uint64_t> fields;
  size_t at = 0;
  while (at < text.size() && at < kMaxHeaderBytes) {
    size_t eol = text.find_first_of("\r\n", at);
    if (eol == std::string::npos) break;
    std::string line = text.substr(at, eol - at);
    size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0 || line[0] == '<') break;
    std::string name = line.substr(0, colon), value = line.substr(colon + 1);
    if (name != "Version" && name != "SourceURL") {
      if (value.empty() || value.size() > 12) break;
      uint64_t number = 0;
      for (char c : value) {
        if (c < '0' || c > '9') return {};
        number = number * 10 + static_cast<uint64_t>(c - '0');
      }
      fields[name] = number;
    } else if (name == "Version" && at != 0) {
      break;
    }
    at = eol + 1;
    if (at < text.size() && text[at - 1] == '\r' && text[at] == '\n') ++at;
  }
  *header_end = at;
  return fields;
}

}  // namespace

std::optional<std::string> HtmlFromClipboardFormat(std::span<const uint8_t> bytes) {
  std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // A stored block may carry a terminating zero; it is not part of the document.
  while (!text.empty() && text.back() == '\0') text.pop_back();
  if (text.compare(0, 8, "Version:") != 0) return std::nullopt;
  size_t header_end = 0;
  auto fields = ReadHeader(text, &header_end);
  auto start = fields.find("StartHTML"), end = fields.find("EndHTML");
  if (start == fields.end() || end == fields.end()) return std::nullopt;
  uint64_t begin_at = start->second, end_at = end->second;
  if (begin_at < header_end || begin_at > end_at || end_at > text.size()) return std::nullopt;
  auto fragment_start = fields.find("StartFragment"), fragment_end = fields.find("EndFragment");
  if (fragment_start != fields.end() || fragment_end != fields.end()) {
    if (fragment_start == fields.end() || fragment_end == fields.end()) return std::nullopt;
    if (fragment_start->second < begin_at || fragment_start->second > fragment_end->second ||
        fragment_end->second > end_at)
      return std::nullopt;
  }
  return text.substr(begin_at, end_at - begin_at);
}

std::vector<uint8_t> ClipboardFormatFromHtml(const std::string& html) {
  // Built in one block: an offer may be many megabytes, and each copy costs its size again.
  const size_t marked_start = html.find(kStartMarker);
  const size_t marked_end = html.find(kEndMarker);
  const bool marked = marked_start != std::string::npos && marked_end != std::string::npos;
  const std::string before = marked ? "" : "<html><body>" + kStartMarker;
  const std::string after = marked ? "" : kEndMarker + "</body></html>";
  // Fixed-width offsets keep the header's own length independent of their values.
  const char* layout =
      "Version:0.9\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\nStartFragment:%010zu\r\n"
      "EndFragment:%010zu\r\n";
  char probe[160];
  const size_t header_size = static_cast<size_t>(
      std::snprintf(probe, sizeof probe, layout, size_t{0}, size_t{0}, size_t{0}, size_t{0}));
  // The first markers of the document: its own, or those put around it.
  const size_t fragment_start =
      header_size + (marked ? marked_start + kStartMarker.size() : before.size());
  const size_t fragment_end =
      header_size + before.size() + (marked_end != std::string::npos ? marked_end : html.size());
  const size_t document_size = before.size() + html.size() + after.size();
  char header[160];
  std::snprintf(header, sizeof header, layout, header_size, header_size + document_size,
                fragment_start, fragment_end);
  std::vector<uint8_t> all;
  // Room for the zero a stored block gets.
  all.reserve(header_size + document_size + 1);
  for (std::string_view part : {std::string_view(header, header_size), std::string_view(before),
                                std::string_view(html), std::string_view(after)}) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}
