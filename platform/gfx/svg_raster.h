#pragma once

#include "platform/gfx/image_handles.h"
#include "platform/gfx/image_pixels.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

typedef struct _RsvgHandle RsvgHandle;

namespace gfx {

// A parsed SVG document, rendered again at every size it is drawn at.
class SvgDocument {
 public:
  // Parses `bytes`. Any thread; the document is then used on one thread at a time. Null when
  // the bytes are not an SVG document or are over the size cap. References to outside files
  // are not followed (the document has no base location).
  static std::unique_ptr<SvgDocument> Parse(std::span<const uint8_t> bytes);

  // Renders the whole document with its viewport set to width x height into premultiplied
  // ARGB pixels on transparent black. Empty when the size is not accepted or rendering fails.
  std::optional<ImagePixels> Render(int width, int height) const;

 private:
  explicit SvgDocument(RsvgHandle* handle);

  GObjectPtr<RsvgHandle> handle_;
};

}  // namespace gfx
