#include "app/base/settings_file.h"
#include "app/base/folders.h"
#include "platform/shell/profile.h"
#include "uilib/base/text_convert.h"

#include <arpa/inet.h>

#include <algorithm>

namespace {

// An entry was formatted into 255 bytes: 254 characters and the terminator.
constexpr size_t kMaxEntryBytes = 254;
constexpr size_t kMaxEntries = 3;

std::string StoredName(const std::string& name) {
  std::string clean;
  clean.reserve(name.size());
  for (char c : name) {
    if (c != '#' && c != '*' && c != '\r' && c != '\n' && c != '\0') clean += c;
  }
  return clean;
}

// Cuts UTF-8 text to at most max bytes without splitting a character.
void CutUtf8(std::string& text, size_t max) {
  if (text.size() <= max) return;
  size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
}

std::string AddressOf(const std::string& entry) { return entry.substr(0, entry.find('#')); }

}  // namespace

bool IsValidIPv4(std::string_view text) {
  if (text.empty() || text.size() > 15) return false;
  const std::string copy(text);
  in_addr address{};
  // inet_pton takes exactly the dotted quad, unlike inet_aton's shorthand forms.
  return inet_pton(AF_INET, copy.c_str(), &address) == 1;
}

bool IsDeviceAddress(std::string_view text) {
  // Neither "any address" nor the broadcast address can be a device: a datagram to either
  // would go to no device or to every host.
  return IsValidIPv4(text) && text != "0.0.0.0" && text != "255.255.255.255";
}

void SplitString(std::string_view text, std::string_view delimiters,
                 std::vector<std::string>& out) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(delimiters, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) out.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

void ParseManualIPList(const std::string& text, ManualIPList& out) {
  std::vector<std::string> entries;
  SplitString(text, "*", entries);
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    std::vector<std::string> parts;
    SplitString(*entry, "#", parts);
    // The address comes back into the add-device dialog and the device table: only a real
    // address is worth offering.
    if (parts.empty() || !IsDeviceAddress(parts.front())) continue;
    out.emplace_back(parts.back(), parts.front());
  }
}

std::wstring MergeManualIPList(const std::string& old_list, const std::string& name,
                               const std::string& ip) {
  std::vector<std::string> entries;
  SplitString(old_list, "*", entries);
  // Whole addresses are compared: 10.0.0.1 must not replace the entry of 10.0.0.15.
  for (std::string& entry : entries) {
    if (AddressOf(entry) == ip) {
      entry.clear();
      break;
    }
  }
  if (IsDeviceAddress(ip)) {
    std::string entry = ip + "#" + StoredName(name);
    CutUtf8(entry, kMaxEntryBytes);
    entries.push_back(std::move(entry));
  }

  std::vector<std::string> kept;
  for (auto entry = entries.rbegin(); entry != entries.rend() && kept.size() < kMaxEntries;
       ++entry) {
    if (entry->empty() || !IsDeviceAddress(AddressOf(*entry))) continue;
    if (std::find(kept.begin(), kept.end(), *entry) != kept.end()) continue;
    kept.push_back(*entry);
  }
  std::string result;
  for (auto entry = kept.rbegin(); entry != kept.rend(); ++entry) {
    if (!result.empty()) result += '*';
    result += *entry;
  }
  return Utf8ToWide(result);
}

std::wstring ReadManualIPListWhole(const std::wstring& path) {
  // Grown until the value fits: a list cut at a read limit would be written back cut.
  std::vector<wchar_t> buffer(kManualIPBufferChars, L'\0');
  for (;;) {
    const uint32_t count =
        GetPrivateProfileStringW(kManualIPSection, kManualIPKey, L"", buffer.data(),
                                 static_cast<uint32_t>(buffer.size()), path.c_str());
    if (count + 1 < buffer.size()) return std::wstring(buffer.data(), count);
    buffer.assign(buffer.size() * 2, L'\0');
  }
}

void LoadManualIPList(ManualIPList& out) {
  const std::wstring path = GetSettingsFilePath();
  wchar_t buffer[kManualIPBufferChars] = {};
  GetPrivateProfileStringW(kManualIPSection, kManualIPKey, L"", buffer, kManualIPBufferChars,
                           path.c_str());
  ParseManualIPList(WideToUtf8(buffer), out);
}
