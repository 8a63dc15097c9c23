#include "platform/com/html_clipboard.h"

#include <cstdio>
#include <map>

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
  std::string document = html;
  if (document.find(kStartMarker) == std::string::npos ||
      document.find(kEndMarker) == std::string::npos)
    document = "<html><body>" + kStartMarker + html + kEndMarker + "</body></html>";
  // Fixed-width offsets keep the header's own length independent of their values.
  const char* layout =
      "Version:0.9\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\nStartFragment:%010zu\r\n"
      "EndFragment:%010zu\r\n";
  char probe[160];
  const size_t header_size = static_cast<size_t>(
      std::snprintf(probe, sizeof probe, layout, size_t{0}, size_t{0}, size_t{0}, size_t{0}));
  size_t fragment_start = header_size + document.find(kStartMarker) + kStartMarker.size();
  size_t fragment_end = header_size + document.find(kEndMarker);
  char header[160];
  std::snprintf(header, sizeof header, layout, header_size, header_size + document.size(),
                fragment_start, fragment_end);
  std::string all = header + document;
  return std::vector<uint8_t>(all.begin(), all.end());
}
