/*
 * Turns an image source into a checked picture. A resource path is only parsed, with no bytes
 * loaded; any other source must map to a local file, which is read under a size limit and then
 * sniffed for a known format. A resource path that fails to parse is not retried as a file.
 */
#include "uilib/richedit/pasted_image.h"

#include <cstdint>
#include <span>

#include "platform/gfx/image_codec.h"
#include "platform/shell/file_bytes.h"
#include "uilib/richedit/image_source_uri.h"

std::optional<PastedImage> LoadPastedImage(const std::wstring& source) {
  PastedImage image;
  if (IsResourcePath(source)) {
    image.resource = ParseOwnResourcePath(source);
    if (!image.resource) return std::nullopt;
    return image;
  }
  const auto path = LocalPathFromImageSource(source);
  if (!path || !ReadFileBytes(*path, kMaxPastedImageBytes, image.bytes)) return std::nullopt;
  const auto* data = reinterpret_cast<const uint8_t*>(image.bytes.data());
  if (gfx::SniffImageKind(std::span(data, image.bytes.size())) == gfx::ImageKind::kUnknown) {
    return std::nullopt;
  }
  image.path = *path;
  return image;
}
