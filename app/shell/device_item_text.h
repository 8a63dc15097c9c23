#pragma once

#include <string>

#include "app/engine/stru_peer.h"

// The texts of a device's list item. Names and addresses come from the network: they are made
// plain text here (no control characters, no look-alike of the sharing marker) and escaped for
// the markup the item draws, so only the marker this program appends is ever drawn as markup.

// Appended to an item while its device shares (green).
inline constexpr wchar_t kSharingMarker[] = L"  {c #00ff00}(正在投屏){/c}";
// The longest text an item shows before it is cut and given "...".
inline constexpr size_t kItemTextLimit = 16;

// Longer than 16 characters: the first 16 and "...". Counts characters, not bytes.
std::wstring ShortenItemText(const std::wstring& text);

// A text from the network as plain item text: control characters dropped and the marker's
// words in brackets taken out, so a name can neither break the row nor pass for sharing.
std::wstring PlainDeviceText(const std::string& utf8);

// The device's label: the address for a device added by hand, else its name.
std::string DeviceLabel(const STRU_Peer& device);

// Item text, ready for markup: the plain label (shortened when asked), escaped, with the
// marker when sharing is set.
std::wstring DeviceItemText(const std::string& label, bool shorten, bool sharing);
