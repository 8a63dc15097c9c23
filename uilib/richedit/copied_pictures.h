#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Files for copied pictures that have none of their own: other programs read them through the
// "HTML Format" IMG sources, so they outlive the copy. They live in a folder private to the
// user (0700, owned by the user, not a link) under the runtime folder, each file new, 0600 and
// named "<GUID>.tmp". The first use in a process removes the files earlier runs left there; the
// files of this run stay, as the clipboard may still name them. UI thread.

// The folder (made when missing); empty when no private folder can be had.
std::wstring CopiedPictureFolder();

// A new file holding the bytes; its path, or empty when it could not be written whole.
std::wstring WriteCopiedPicture(std::span<const uint8_t> bytes);
