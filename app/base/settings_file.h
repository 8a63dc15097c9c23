#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The remembered manually added devices in the settings file: section "Manaual", key "IPAddr",
// up to three "address#name" entries joined by '*', the oldest first.

inline constexpr wchar_t kManualIPSection[] = L"Manaual";
inline constexpr wchar_t kManualIPKey[] = L"IPAddr";
// Characters of the value that are read; a longer value is cut there.
inline constexpr size_t kManualIPBufferChars = 1275;

// One remembered device as the add-device dialog takes it: name, then dotted IPv4 address
// (both UTF-8).
using ManualIP = std::pair<std::string, std::string>;
using ManualIPList = std::vector<ManualIP>;

// Reads the settings file's list and appends its devices to out, most recent first. A missing,
// unreadable or damaged file adds nothing or only the entries that can be read. Any thread.
void LoadManualIPList(ManualIPList& out);

// The whole stored list text of the settings file at path, however long (what a rewrite must
// keep); empty when the file or the key is missing. Any thread.
std::wstring ReadManualIPListWhole(const std::wstring& path);

// Splits a list text (UTF-8) into devices, most recent first, and appends them to out. Only
// entries whose address part is a device address (IsDeviceAddress) are kept.
void ParseManualIPList(const std::string& text, ManualIPList& out);

// The list text after remembering (name, ip): an older entry with the same address goes, the
// new entry "ip#name" becomes the most recent, and at most the three most recent entries stay.
// The name, which comes from the network, loses the list's separators ('#', '*'), line breaks
// and NULs and is cut to fit an entry of 254 bytes. An ip that is not a device address adds
// nothing. Entries without a device address are dropped.
std::wstring MergeManualIPList(const std::string& old_list, const std::string& name,
                               const std::string& ip);

// Cuts text at every one of the delimiter characters, drops empty pieces and appends the rest
// to out in order.
void SplitString(std::string_view text, std::string_view delimiters, std::vector<std::string>& out);

// True for a dotted-quad IPv4 address ("192.168.1.10"): four decimal numbers 0-255 without
// leading zeros, nothing else.
bool IsValidIPv4(std::string_view text);

// A valid IPv4 address that can name one device: not 0.0.0.0, not 255.255.255.255.
bool IsDeviceAddress(std::string_view text);
