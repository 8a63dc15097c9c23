/*
 * Builds and takes apart the "HTML Format" clipboard text around one UTF-8 string. When writing,
 * appended runs and pictures collect in that string, and the header and trailer are added only
 * when the clipboard text is made. When reading, the string first takes the whole offer and is
 * then cut in place to the part its header offsets name. Parsing into records and entity
 * conversion are passed on to the neighbouring modules.
 */
#include "uilib/richedit/html_clipboard.h"

#include "uilib/base/text_convert.h"
#include "uilib/richedit/html_entities.h"
#include "uilib/richedit/html_tag_tree.h"
#include "uilib/richedit/image_source_uri.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Each %08u prints exactly 8 digits as long as the total stays within kMaxTextBytes, which fixes
// the header at 134 bytes. Any change to this text must be matched in kHeaderBytes, kStartHtml and
// kStartFragment.
constexpr char kHeaderLayout[] =
    "Version:0.9\r\n"
    "StartHTML:%08u\r\n"
    "EndHTML:%08u\r\n"
    "StartFragment:%08u\r\n"
    "EndFragment:%08u\r\n"
    "<html><body>\r\n"
    "<!--StartFragment -->\r\n";
constexpr char kTrailer[] = "\r\n<!--EndFragment-->\r\n</body>\r\n</html>";
// The five number lines take 13 + 20 + 18 + 24 + 22 = 97 bytes; the "<html><body>" line adds 14,
// so 111 is where the StartFragment comment begins.
constexpr unsigned kStartHtml = 97;
constexpr unsigned kStartFragment = 111;

}  // namespace

HtmlClipboard::HtmlClipboard() : start_key_("StartFragment:"), end_key_("EndFragment:") {}

std::wstring HtmlClipboard::GetText() const { return Utf8ToWide(text_); }

void HtmlClipboard::Append(const std::wstring& text, int kind) {
  if (kind == kTextRun) AppendText(text);
  if (kind == kImagePath) AppendImage(text);
}

void HtmlClipboard::AppendText(const std::wstring& text) {
  if (text.empty()) return;
  // The run is encoded before it is wrapped, so the element's own brackets survive: "a<b" becomes
  // "<A>a&#60;b</A>".
  text_ += WideToUtf8(L"<A>" + ConvertHtmlEntities(text, true) + L"</A>");
}

void HtmlClipboard::AppendImage(const std::wstring& path) {
  if (path.empty()) return;
  text_ += WideToUtf8(L"<IMG src=\"" + ImageSourceFromPath(path) + L"\">");
}

std::optional<size_t> HtmlClipboard::ClipboardTextLength(size_t fragment_bytes) {
  // Subtracting from the limit instead of adding to the argument keeps a huge size from wrapping
  // around. The largest fragment accepted is 99,999,827 bytes.
  if (fragment_bytes > kMaxTextBytes - kHeaderBytes - kTrailerBytes) return std::nullopt;
  return kHeaderBytes + fragment_bytes + kTrailerBytes;
}

std::string HtmlClipboard::MakeClipboardText() const {
  const auto total = ClipboardTextLength(text_.size());
  if (!total) return {};
  const size_t length = *total;
  // The numbers are computed, not searched for: the fragment may itself hold the markers.
  char header[kHeaderBytes + 1];
  // The 2 covers the CR LF that opens the trailer, so EndFragment points at its comment. A
  // fragment of 10 bytes gives EndHTML 182 and EndFragment 146.
  std::snprintf(header, sizeof header, kHeaderLayout, kStartHtml, static_cast<unsigned>(length),
                kStartFragment, static_cast<unsigned>(kHeaderBytes + text_.size() + 2));
  std::string result;
  result.reserve(length);
  result.append(header, kHeaderBytes);
  result += text_;
  result += kTrailer;
  return result;
}

HGLOBAL HtmlClipboard::MakeClipboardData() const {
  const std::string text = MakeClipboardText();
  // The header is written even with no fragment, so an empty text here means the limit was
  // exceeded.
  if (text.empty()) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 4);
  if (block == nullptr) return nullptr;
  void* bytes = GlobalLock(block);
  // GlobalFree answers null on success, so this path releases the block and reports failure in one
  // step.
  if (bytes == nullptr) return GlobalFree(block);
  std::memcpy(bytes, text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  return block;
}

std::wstring HtmlClipboard::ReadFromClipboardBytes(const std::string& bytes) {
  const std::string text = bytes.substr(0, bytes.find('\0'));
  if (text.size() > kMaxPastedHtmlBytes) return {};
  text_ = text;
  // Must be read before ExtractFragment, which cuts text_ in place.
  std::wstring whole = GetText();
  ExtractFragment(false);
  return whole;
}

void HtmlClipboard::TakeClipboardBytes(std::string bytes) {
  // Without a NUL, find gives npos and the minimum keeps the full size.
  bytes.resize(std::min(bytes.size(), bytes.find('\0')));
  if (bytes.size() > kMaxPastedHtmlBytes) return;
  text_ = std::move(bytes);
  ExtractFragment(false);
}

// The number behind the first occurrence of the key, read like strtol in base 10; -1 when the
// key is missing, no digit follows or the number would not fit.
long long HtmlClipboard::FragmentOffset(const std::string& key) const {
  // The header stands in front of the fragment, so its key is met before any copy inside the
  // fragment. The colon in the key keeps the marker comments from matching.
  const size_t found = text_.find(key);
  if (found == std::string::npos) return -1;
  size_t at = found + key.size();
  while (at < text_.size() && IsHtmlSpace(static_cast<unsigned char>(text_[at]))) ++at;
  bool negative = false;
  if (at < text_.size() && (text_[at] == '+' || text_[at] == '-')) negative = text_[at++] == '-';
  long long value = 0;
  size_t digits = 0;
  for (; at < text_.size() && text_[at] >= '0' && text_[at] <= '9'; ++at, ++digits) {
    // Tested before the next digit is added, so a long row of digits stops here instead of
    // overflowing.
    if (value > static_cast<long long>(kMaxPastedHtmlBytes)) return -1;
    value = value * 10 + (text_[at] - '0');
  }
  if (digits == 0) return -1;
  return negative ? -value : value;
}

void HtmlClipboard::ExtractFragment(bool keep_whole) {
  if (keep_whole) return;
  const long long start = FragmentOffset(start_key_);
  const long long end = FragmentOffset(end_key_);
  // This also covers a missing or negative end, since it can't be greater than a valid start.
  // Offsets 111 and 146 in a text of 182 bytes pass and leave 35 bytes.
  if (start < 0 || start >= end || start > static_cast<long long>(text_.size())) return;
  // In place: the text may be many megabytes.
  text_.resize(std::min(text_.size(), static_cast<size_t>(end)));
  // The tail goes first because both offsets count from the start of the uncut text; erasing the
  // front first would shift the end.
  text_.erase(0, static_cast<size_t>(start));
}

void HtmlClipboard::ParseRecords(const std::wstring& html, HtmlRecords& records) {
  ParseHtmlRecords(html, records);
}

std::wstring HtmlClipboard::FindImageSource(const std::wstring& outer_html) {
  return FindHtmlImageSource(outer_html);
}

std::wstring HtmlClipboard::ConvertEntities(const std::wstring& text, bool encode) {
  return ConvertHtmlEntities(text, encode);
}

std::wstring HtmlClipboard::ReplaceAll(const std::wstring& source, const std::wstring& what,
                                       const std::wstring& with) {
  return ReplaceAllText(source, what, with);
}

std::wstring CachedFileForUrl(const std::wstring&) { return {}; }
