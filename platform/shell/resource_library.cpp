/*
 * Reads a whole bundle file into memory, has GIO parse it, and keeps one reference to the parsed
 * bundle behind an opaque handle until that handle is freed.
 */
#include "platform/shell/resource_library.h"

#include "platform/shell/file_bytes.h"

#include <gio/gio.h>

namespace {

// Far above any image bundle; the whole file is held in memory.
constexpr size_t kMaxLibraryBytes = 64u << 20;

}  // namespace

struct ResourceLibrary {
  GResource* bundle = nullptr;
};

ResourceLibrary* LoadResourceLibrary(const std::wstring& path) {
  std::string bytes;
  if (path.empty() || !ReadFileBytes(path, kMaxLibraryBytes, bytes)) return nullptr;
  GBytes* data = g_bytes_new(bytes.data(), bytes.size());
  GResource* bundle = g_resource_new_from_data(data, nullptr);
  // The bundle holds its own reference to the data, so this one is dropped whether or not parsing
  // succeeded.
  g_bytes_unref(data);
  if (!bundle) return nullptr;
  return new ResourceLibrary{bundle};
}

void FreeResourceLibrary(ResourceLibrary* library) {
  if (!library) return;
  g_resource_unref(library->bundle);
  delete library;
}

_GResource* ResourceLibraryBundle(const ResourceLibrary* library) {
  return library ? library->bundle : nullptr;
}
