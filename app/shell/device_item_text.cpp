#include "app/shell/device_item_text.h"

#include "uilib/base/text_convert.h"
#include "uilib/render/markup_tag.h"

namespace {

// C0 and C1 controls, DEL, and the line, paragraph and direction controls that would move or
// reorder the rest of the row.
bool IsControl(wchar_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
         c == 0x200F || c == 0x061C;
}

void EraseAll(std::wstring& text, const std::wstring& part) {
  for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part))
    text.erase(at, part.size());
}

}  // namespace

std::wstring ShortenItemText(const std::wstring& text) {
  if (text.size() <= kItemTextLimit) return text;
  return text.substr(0, kItemTextLimit) + L"...";
}

std::wstring PlainDeviceText(const std::string& utf8) {
  std::wstring text;
  for (wchar_t c : Utf8ToWide(utf8))
    if (!IsControl(c)) text += c;
  // Erasing may join the halves of a nested look-alike into a new one: repeat until none.
  for (size_t before = 0; before != text.size();) {
    before = text.size();
    EraseAll(text, L"(正在投屏)");
    EraseAll(text, L"（正在投屏）");
  }
  return text;
}

std::string DeviceLabel(const STRU_Peer& device) { return device.manual ? device.ip : device.name; }

std::wstring DeviceItemText(const std::string& label, bool shorten, bool sharing) {
  std::wstring plain = PlainDeviceText(label);
  if (shorten) plain = ShortenItemText(plain);
  std::wstring text = EscapeMarkupText(plain);
  if (sharing) text += kSharingMarker;
  return text;
}
