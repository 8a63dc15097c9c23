#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

struct _GBytes;
struct ResourceLibrary;

// The bytes of one resource compiled into the program. Resources are kept by type and number
// under "/sender/<TYPE>/<number>" (for example "/sender/LANGS/532", "/sender/PNG/166").
// Movable; the bytes stay valid while the object lives. Any thread.
class ResourceBytes {
 public:
  ResourceBytes();
  ResourceBytes(ResourceBytes&&) noexcept;
  ResourceBytes& operator=(ResourceBytes&&) noexcept;
  ~ResourceBytes();

  const uint8_t* data() const;
  size_t size() const;
  bool empty() const { return size() == 0; }

 private:
  friend ResourceBytes FindResourceData(std::wstring_view type, int id);

  // The same look-up in a resource library (resource_library.h) instead of the program; empty
  // bytes for a null library.
  ResourceBytes FindResourceData(const ResourceLibrary* library, std::wstring_view type, int id);
  friend ResourceBytes FindResourceData(const ResourceLibrary* library, std::wstring_view type,
                                        int id);
  struct Unref {
    void operator()(_GBytes* bytes) const;
  };
  std::unique_ptr<_GBytes, Unref> bytes_;
};

// Looks the resource up in the program's compiled-in bundle. The type is the resource type's
// name ("PNG", "ICON", "SVG", "GIF", "LANGS"; letters, digits and '_' only) and the id a number
// above 0. Returns empty bytes when there is no such resource or an argument is invalid.
// Any thread.
ResourceBytes FindResourceData(std::wstring_view type, int id);

// The same look-up in a resource library (resource_library.h) instead of the program; empty
// bytes for a null library.
ResourceBytes FindResourceData(const ResourceLibrary* library, std::wstring_view type, int id);

// The number of a resource name written as "#<decimal>" ("#532" is 532), or 0 when the name
// has another form or the number is out of range. Any thread.
int ResourceIdFromName(std::wstring_view name);
