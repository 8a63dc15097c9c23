#include "uilib/render/img_encode.h"

#include "platform/gfx/image_codec.h"
#include "platform/gfx/image_draw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

uint8_t* EncodeImageToMemory(Gdiplus::Image* image, uint8_t** out, size_t* length, int format,
                             unsigned quality) {
  if (out) *out = nullptr;
  if (length) *length = 0;
  if (!image || format < 0 || format >= 5) return nullptr;
  const gfx::PixelView view = gfx::ViewOfSurface(image->surface());
  if (view.empty()) return nullptr;
  gfx::ImagePixels pixels;
  if (!pixels.Allocate(view.width, view.height)) return nullptr;
  for (int y = 0; y < view.height; ++y) std::copy_n(view.Row(y), view.width, pixels.Row(y));
  const auto encoded = gfx::EncodeImage(pixels, static_cast<gfx::ImageFormat>(format),
                                        static_cast<int>(std::min(quality, 100u)));
  if (!encoded || encoded->empty()) return nullptr;
  auto* buffer = static_cast<uint8_t*>(std::malloc(encoded->size()));
  if (!buffer) return nullptr;
  std::memcpy(buffer, encoded->data(), encoded->size());
  if (out) *out = buffer;
  if (length) *length = encoded->size();
  return buffer;
}
