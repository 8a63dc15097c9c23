#include "app/shell/device_item_text.h"

#include <glib.h>

#include <string_view>

#include "uilib/base/text_convert.h"
#include "uilib/render/markup_tag.h"

namespace {

// Characters that draw nothing or move the rest of the row: controls, line and paragraph
// separators, every format character (zero-width spaces and joiners, direction marks and
// embeddings, the byte-order mark, tag characters) and the other ignorables that draw as
// nothing (variation selectors, fillers), any of which could hide inside a look-alike marker.
bool IsInvisible(wchar_t c) {
  switch (g_unichar_type(static_cast<gunichar>(c))) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_FORMAT:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
    case G_UNICODE_SURROGATE:
      return true;
    default:
      break;
  }
  return c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 ||
         (c >= 0x180B && c <= 0x180F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) ||
         c == 0xFFA0 || (c >= 0xE0100 && c <= 0xE01EF);
}

bool IsSpace(wchar_t c) { return g_unichar_isspace(static_cast<gunichar>(c)); }

bool IsOpening(wchar_t c) {
  return g_unichar_type(static_cast<gunichar>(c)) == G_UNICODE_OPEN_PUNCTUATION;
}

bool IsClosing(wchar_t c) {
  return g_unichar_type(static_cast<gunichar>(c)) == G_UNICODE_CLOSE_PUNCTUATION;
}

// Where the marker's look-alike that opens at `at` ends (one past its closing bracket), or npos:
// any opening bracket, the marker's words with any spacing around and between them, any
// closing bracket.
size_t MarkerEnd(const std::wstring& text, size_t at) {
  if (!IsOpening(text[at])) return std::wstring::npos;
  size_t i = at + 1;
  auto skip_spaces = [&] {
    while (i < text.size() && IsSpace(text[i])) ++i;
  };
  for (wchar_t word : std::wstring_view(L"正在投屏")) {
    skip_spaces();
    if (i >= text.size() || text[i] != word) return std::wstring::npos;
    ++i;
  }
  skip_spaces();
  if (i >= text.size() || !IsClosing(text[i])) return std::wstring::npos;
  return i + 1;
}

// Takes every look-alike of the marker out; taking one out may join the halves of a nested one,
// so it goes on until none is left.
void EraseMarkers(std::wstring& text) {
  for (bool erased = true; erased;) {
    erased = false;
    for (size_t at = 0; at < text.size(); ++at) {
      size_t end = MarkerEnd(text, at);
      if (end == std::wstring::npos) continue;
      text.erase(at, end - at);
      erased = true;
      break;
    }
  }
}

}  // namespace

std::wstring ShortenItemText(const std::wstring& text, size_t limit) {
  if (text.size() <= limit) return text;
  return text.substr(0, limit) + L"...";
}

std::wstring PlainDeviceText(const std::string& utf8) {
  std::wstring text;
  for (wchar_t c : Utf8ToWide(utf8))
    if (!IsInvisible(c)) text += c;
  EraseMarkers(text);
  return text;
}

std::string DeviceLabel(const STRU_Peer& device) { return device.manual ? device.ip : device.name; }

std::wstring DeviceItemText(const std::string& label, bool shorten, bool sharing) {
  std::wstring plain = PlainDeviceText(label);
  // A sharing row is cut shorter: its marker must fit beside the widest name.
  if (shorten || sharing)
    plain = ShortenItemText(plain, sharing ? kSharingItemTextLimit : kItemTextLimit);
  std::wstring text = EscapeMarkupText(plain);
  if (sharing) text += kSharingMarker;
  return text;
}

bool IsStaleDevice(const STRU_Peer& device, STRU_Peer::TimePoint now) {
  if (device.manual || device.sharing || device.requested) return false;
  return std::chrono::duration_cast<std::chrono::seconds>(now - device.last_seen).count() > 3;
}
