/*
 * Converts dropped files between the DROPFILES block and the text/uri-list form. An incoming
 * uri-list is split into lines, each URI becomes a local wide path, and the paths are packed into
 * a block; the other way unpacks a block and writes one URI for each path. Both ways are all or
 * nothing: one entry that cannot be converted refuses the whole list.
 */
#include "platform/com/file_list.h"

#include <glib.h>

#include <cstring>

namespace {

// Compared with strlen in LocalPath, so it counts bytes of the decoded path, not wide characters.
constexpr size_t kMaxPathChars = 4096;

std::optional<std::wstring> WideFromUtf8(const std::string& text) {
  glong count = 0;
  gunichar* wide =
      g_utf8_to_ucs4(text.c_str(), static_cast<glong>(text.size()), nullptr, &count, nullptr);
  if (!wide) return std::nullopt;
  // The cast relies on wchar_t being four bytes wide, like gunichar.
  std::wstring out(reinterpret_cast<const wchar_t*>(wide), static_cast<size_t>(count));
  g_free(wide);
  return out;
}

std::optional<std::string> Utf8FromWide(const std::wstring& wide) {
  gchar* utf8 = g_ucs4_to_utf8(reinterpret_cast<const gunichar*>(wide.c_str()),
                               static_cast<glong>(wide.size()), nullptr, nullptr, nullptr);
  if (!utf8) return std::nullopt;
  std::string out = utf8;
  g_free(utf8);
  return out;
}

// The local path a URI names, or nothing for another scheme, a remote host or a relative path.
std::optional<std::wstring> LocalPath(const std::string& uri) {
  gchar* host = nullptr;
  gchar* path = g_filename_from_uri(uri.c_str(), &host, nullptr);
  bool local = path && (!host || std::strcmp(host, "localhost") == 0) && path[0] == '/';
  std::optional<std::wstring> wide;
  if (local && std::strlen(path) <= kMaxPathChars) wide = WideFromUtf8(path);
  g_free(host);
  g_free(path);
  return wide;
}

}  // namespace

std::vector<uint8_t> DropFilesFromPaths(const std::vector<std::wstring>& paths) {
  // The list starts right behind the header, so pFiles is 20, five fields of four bytes; the last
  // 1 sets fWide.
  DROPFILES header{sizeof(DROPFILES), 0, 0, 0, 1};
  std::vector<uint8_t> block(sizeof header);
  std::memcpy(block.data(), &header, sizeof header);
  auto put = [&block](const wchar_t* text, size_t count) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    block.insert(block.end(), bytes, bytes + count * sizeof(wchar_t));
  };
  for (const auto& path : paths) put(path.c_str(), path.size() + 1);
  // With no paths, the block is just the header and this one zero.
  put(L"", 1);
  return block;
}

std::optional<std::vector<std::wstring>> PathsFromDropFiles(std::span<const uint8_t> block) {
  DROPFILES header{};
  if (block.size() < sizeof header) return std::nullopt;
  std::memcpy(&header, block.data(), sizeof header);
  if (!header.fWide || header.pFiles < sizeof header || header.pFiles > block.size())
    return std::nullopt;
  // pFiles may be any offset, so the characters are copied out rather than read in place, where
  // they could be misaligned. A partial character at the end is dropped.
  size_t count = (block.size() - header.pFiles) / sizeof(wchar_t);
  std::wstring chars(count, L'\0');
  std::memcpy(chars.data(), block.data() + header.pFiles, count * sizeof(wchar_t));
  std::vector<std::wstring> paths;
  size_t at = 0;
  while (true) {
    // For a, 0, b, 0, 0 the searches end at 1, 3 and 4: the first two give paths, and the third
    // also starts at 4, so it has met the closing zero.
    size_t end = chars.find(L'\0', at);
    if (end == std::wstring::npos) return std::nullopt;  // the list never ends
    if (end == at) return paths;
    if (paths.size() == kMaxDroppedFiles) return std::nullopt;
    paths.push_back(chars.substr(at, end - at));
    at = end + 1;
  }
}

std::optional<std::vector<uint8_t>> DropFilesFromUriList(std::span<const uint8_t> uri_list) {
  std::string text(reinterpret_cast<const char*>(uri_list.data()), uri_list.size());
  if (auto zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::nullopt;
  std::vector<std::wstring> paths;
  size_t at = 0;
  while (at < text.size()) {
    size_t eol = text.find_first_of("\r\n", at);
    if (eol == std::string::npos) eol = text.size();
    std::string line = text.substr(at, eol - at);
    // Steps over one character only: after CRLF the next round starts on the line feed, gets an
    // empty line and skips it.
    at = eol + 1;
    if (line.empty() || line[0] == '#') continue;
    auto path = LocalPath(line);
    if (!path || paths.size() == kMaxDroppedFiles) return std::nullopt;
    paths.push_back(std::move(*path));
  }
  if (paths.empty()) return std::nullopt;
  return DropFilesFromPaths(paths);
}

std::optional<std::vector<uint8_t>> UriListFromDropFiles(std::span<const uint8_t> block) {
  auto paths = PathsFromDropFiles(block);
  if (!paths || paths->empty()) return std::nullopt;
  std::string list;
  for (const auto& path : *paths) {
    auto utf8 = Utf8FromWide(path);
    if (!utf8) return std::nullopt;
    gchar* uri = g_filename_to_uri(utf8->c_str(), nullptr, nullptr);
    if (!uri) return std::nullopt;
    list += uri;
    list += "\r\n";
    g_free(uri);
  }
  return std::vector<uint8_t>(list.begin(), list.end());
}
