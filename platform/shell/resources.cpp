/*
 * Turns a resource type and number into a bundle path and fetches the bytes stored there, either
 * from the bundles registered in the process or from one loaded library. Both look-ups go through
 * the same path check and hand back a counted reference, which the result object drops when it
 * dies. A failed look-up gives no reason: the result is simply empty.
 */
#include "platform/shell/resources.h"
#include "platform/shell/resource_library.h"

#include <gio/gio.h>

#include <string>

namespace {

constexpr int kMaxResourceId = 65535;

// A slash in the type would change which entry the path names, so only this closed set of
// characters passes.
bool IsTypeName(std::wstring_view type) {
  if (type.empty()) return false;
  for (wchar_t c : type) {
    const bool allowed = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') ||
                         (c >= L'0' && c <= L'9') || c == L'_';
    if (!allowed) return false;
  }
  return true;
}

// "/sender/<TYPE>/<number>", or empty for an invalid type or number.
std::string ResourcePath(std::wstring_view type, int id) {
  if (!IsTypeName(type) || id <= 0 || id > kMaxResourceId) return {};
  // IsTypeName allows ASCII only, so the narrowing is exact.
  std::string path = "/sender/";
  for (wchar_t c : type) path += static_cast<char>(c);
  return path + "/" + std::to_string(id);
}

}  // namespace

void ResourceBytes::Unref::operator()(_GBytes* bytes) const { g_bytes_unref(bytes); }

ResourceBytes::ResourceBytes() = default;
ResourceBytes::ResourceBytes(ResourceBytes&&) noexcept = default;
ResourceBytes& ResourceBytes::operator=(ResourceBytes&&) noexcept = default;
ResourceBytes::~ResourceBytes() = default;

// Null when nothing was found; otherwise the pointer is borrowed and must not outlive this object.
const uint8_t* ResourceBytes::data() const {
  if (!bytes_) return nullptr;
  return static_cast<const uint8_t*>(g_bytes_get_data(bytes_.get(), nullptr));
}

size_t ResourceBytes::size() const { return bytes_ ? g_bytes_get_size(bytes_.get()) : 0; }

ResourceBytes FindResourceData(std::wstring_view type, int id) {
  ResourceBytes found;
  const std::string path = ResourcePath(type, id);
  if (path.empty()) return found;
  found.bytes_.reset(g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
  return found;
}

ResourceBytes FindResourceData(const ResourceLibrary* library, std::wstring_view type, int id) {
  ResourceBytes found;
  const std::string path = ResourcePath(type, id);
  if (!library || path.empty()) return found;
  found.bytes_.reset(g_resource_lookup_data(ResourceLibraryBundle(library), path.c_str(),
                                            G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
  return found;
}

int ResourceIdFromName(std::wstring_view name) {
  if (name.size() < 2 || name.front() != L'#') return 0;
  int id = 0;
  for (wchar_t c : name.substr(1)) {
    if (c < L'0' || c > L'9') return 0;
    id = id * 10 + (c - L'0');
    // Testing after each digit keeps id at 655359 or less, so a long digit string cannot overflow.
    // "#532" goes 5, 53, 532; "#65536" gives 0.
    if (id > kMaxResourceId) return 0;
  }
  return id;
}
