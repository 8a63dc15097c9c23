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
// The same in a sharing row, where the marker takes the room of the rest: ten of the widest
// characters, "..." and the marker fit in a row beside the scroll bar.
inline constexpr size_t kSharingItemTextLimit = 10;

// Longer than limit characters: the first limit and "...". Counts characters, not bytes.
std::wstring ShortenItemText(const std::wstring& text, size_t limit = kItemTextLimit);

// A text from the network as plain item text: invisible characters (controls, format
// characters, characters that draw a blank) dropped first, then every look-alike of the marker
// (its words or characters drawn like them, in any brackets, with any spacing) taken out, so a
// name can neither break the row nor pass for sharing.
std::wstring PlainDeviceText(const std::string& utf8);

// The device's label: the address for a device added by hand, else its name.
std::string DeviceLabel(const STRU_Peer& device);

// Item text, ready for markup: the plain label (shortened when asked, and always, shorter,
// when sharing), escaped, with the marker when sharing is set.
std::wstring DeviceItemText(const std::string& label, bool shorten, bool sharing);
