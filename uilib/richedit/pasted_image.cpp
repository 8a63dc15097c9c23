#include "uilib/richedit/pasted_image.h"

#include "platform/gfx/image_codec.h"
#include "platform/shell/file_bytes.h"
#include "platform/shell/module_file.h"
#include "platform/shell/resources.h"
#include "uilib/base/text_convert.h"
#include "uilib/richedit/image_source_uri.h"

#include <span>

namespace {

std::wstring BaseName(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// "res://<module>/<TYPE>/#<id>": only a module named like the running program is ours; the
// resource then comes from the program's own bundle and nothing else is opened.
std::optional<std::string> ResourceBytesOf(const std::wstring& source) {
  const std::wstring rest = source.substr(6);
  const size_t name_start = rest.rfind(L'/');
  if (name_start == std::wstring::npos || name_start == 0) return std::nullopt;
  const size_t type_start = rest.rfind(L'/', name_start - 1);
  if (type_start == std::wstring::npos) return std::nullopt;
  const std::wstring module = BaseName(rest.substr(0, type_start));
  const std::wstring program = BaseName(GetModuleFileName());
  if (module.empty() || ToLowerWide(module) != ToLowerWide(program)) return std::nullopt;
  const std::wstring type = rest.substr(type_start + 1, name_start - type_start - 1);
  const int id = ResourceIdFromName(rest.substr(name_start + 1));
  if (id <= 0) return std::nullopt;
  const ResourceBytes resource = FindResourceData(type, id);
  if (resource.empty()) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(resource.data()), resource.size());
}

bool FitsCaps(PastedImage& image) {
  if (image.bytes.size() > kMaxPastedImageBytes) return false;
  const auto* data = reinterpret_cast<const uint8_t*>(image.bytes.data());
  const std::span<const uint8_t> bytes(data, image.bytes.size());
  if (gfx::SniffImageKind(bytes) == gfx::ImageKind::kUnknown) return false;
  const auto decoded = gfx::DecodeImage(bytes);
  // The decoder refuses pictures over its side and pixel caps before it allocates them.
  if (!decoded || decoded->frames.empty()) return false;
  image.width = decoded->frames.front().width;
  image.height = decoded->frames.front().height;
  return true;
}

}  // namespace

std::optional<PastedImage> LoadPastedImage(const std::wstring& source) {
  PastedImage image;
  if (ToLowerWide(source.substr(0, 6)) == L"res://") {
    auto bytes = ResourceBytesOf(source);
    if (!bytes) return std::nullopt;
    image.bytes = std::move(*bytes);
  } else {
    const auto path = LocalPathFromImageSource(source);
    if (!path || !ReadFileBytes(*path, kMaxPastedImageBytes, image.bytes)) return std::nullopt;
    image.path = *path;
  }
  if (!FitsCaps(image)) return std::nullopt;
  return image;
}
