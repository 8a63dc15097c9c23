#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The dropped-files format: a DROPFILES header (offset of the list, drop point, non-client
// flag, wide flag) followed by wide, zero-terminated paths and one more zero. Other programs
// carry files as a text/uri-list.

struct DROPFILES {
  uint32_t pFiles;
  int32_t x;
  int32_t y;
  int32_t fNC;
  int32_t fWide;
};

// At most this many files come in from one offer.
inline constexpr size_t kMaxDroppedFiles = 4096;

// The block for these absolute paths (wide).
std::vector<uint8_t> DropFilesFromPaths(const std::vector<std::wstring>& paths);
// The paths of a block; empty when the header or the list is malformed.
std::optional<std::vector<std::wstring>> PathsFromDropFiles(std::span<const uint8_t> block);

// A uri-list of local file:// URIs as a block; lines that are comments are skipped, and the
// offer is refused when any URI is not a local file, or it names no file or too many.
std::optional<std::vector<uint8_t>> DropFilesFromUriList(std::span<const uint8_t> uri_list);
// The block's paths as a uri-list (CRLF after each URI).
std::optional<std::vector<uint8_t>> UriListFromDropFiles(std::span<const uint8_t> block);
