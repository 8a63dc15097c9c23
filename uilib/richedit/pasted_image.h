#pragma once

#include <cstddef>
#include <optional>
#include <string>

// A picture named by a pasted or dropped IMG source, checked before anything uses it.
struct PastedImage {
  std::wstring path;  // the local file; empty for one of the program's own resources
  std::string bytes;  // the encoded picture
  int width = 0;
  int height = 0;
};

inline constexpr size_t kMaxPastedImageBytes = size_t{32} << 20;

// Loads the picture of an IMG record's value. A local source ("file:" or an absolute path, see
// image_source_uri.h) must be a regular file (no device, pipe or link at the end) of at most
// kMaxPastedImageBytes; "res://<module>/<TYPE>/#<id>" is taken only when the module is named
// like the running program, and then looked up among its own compiled-in resources: no
// library is ever loaded. The bytes must decode as
// an image within the decoder's caps (16384 pixels a side,
// 64 Mpx; platform/gfx/image_pixels.h). Any other source (remote addresses included) is never
// fetched: empty.
std::optional<PastedImage> LoadPastedImage(const std::wstring& source);
