#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "uilib/richedit/resource_path.h"

// A picture named by a pasted or dropped IMG source, checked before anything uses it. It is
// not decoded here: the picture it goes into decodes it, once.
struct PastedImage {
  std::wstring path;  // the local file it was read from; empty for one of the program's own
  std::string bytes;  // the file's encoded picture
  std::optional<StResourcePath> resource;  // set for one of the program's own pictures
};

inline constexpr size_t kMaxPastedImageBytes = size_t{32} << 20;

// Reads the picture of an IMG record's value. A local source ("file:" or an absolute path, see
// image_source_uri.h) is opened once, without following a link at its end and without waiting
// on a device or pipe, kept only when it is a regular file of at most kMaxPastedImageBytes, and
// read from that one descriptor; its bytes must start like an image the decoder knows. A
// "res://" source is taken only when it names the running program (resource_path.h). Any
// other source (remote addresses included) is never fetched: empty.
std::optional<PastedImage> LoadPastedImage(const std::wstring& source);
