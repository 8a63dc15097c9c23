/*
 * Offers a fixed table of image codecs under class ids and encodes an image with the codec a
 * caller picks. A caller asks for the table's size, fetches the records into memory of just that
 * size, and passes a record's class id to SaveImage. That finds the table row by id, copies the
 * image's pixels and hands them to EncodeImage.
 */
#include "platform/gfx/image_encoders.h"

#include "platform/gfx/image_codec.h"
#include "platform/gfx/image_draw.h"

#include <algorithm>
#include <iterator>

namespace Gdiplus {
namespace {

struct Codec {
  ImageCodecInfo info;
  gfx::ImageFormat format;
};

// Our own class ids: one family, told apart by the last byte.
constexpr EncoderClsid MakeId(uint8_t n) {
  return {0x6c1f3a20u, 0x5d0e, 0x4b7a, {0x9b, 0x31, 0x2e, 0x84, 0x70, 0xc5, 0x1d, n}};
}

// The records handed out point to these string literals, so copies of them stay valid for the
// program's life.
const Codec kCodecs[] = {
    {{MakeId(1), L"BMP", L"image/bmp"}, gfx::ImageFormat::kBmp},
    {{MakeId(2), L"JPEG", L"image/jpeg"}, gfx::ImageFormat::kJpeg},
    {{MakeId(3), L"GIF", L"image/gif"}, gfx::ImageFormat::kGif},
    {{MakeId(4), L"TIFF", L"image/tiff"}, gfx::ImageFormat::kTiff},
    {{MakeId(5), L"PNG", L"image/png"}, gfx::ImageFormat::kPng},
};

}  // namespace

Status GetImageEncodersSize(unsigned* count, unsigned* size) {
  if (!count || !size) return InvalidParameter;
  *count = static_cast<unsigned>(std::size(kCodecs));
  *size = static_cast<unsigned>(sizeof(ImageCodecInfo) * std::size(kCodecs));
  return Ok;
}

Status GetImageEncoders(unsigned count, unsigned size, ImageCodecInfo* encoders) {
  // Both numbers must match exactly; a larger buffer is refused as well.
  if (!encoders || count != std::size(kCodecs) || size != sizeof(ImageCodecInfo) * count)
    return InvalidParameter;
  for (size_t i = 0; i < std::size(kCodecs); ++i) encoders[i] = kCodecs[i].info;
  return Ok;
}

std::optional<std::vector<uint8_t>> SaveImage(const Image& image, const EncoderClsid& clsid,
                                              int quality) {
  const auto codec = std::find_if(std::begin(kCodecs), std::end(kCodecs),
                                  [&clsid](const Codec& c) { return c.info.Clsid == clsid; });
  if (codec == std::end(kCodecs)) return std::nullopt;
  const gfx::PixelView view = gfx::ViewOfSurface(image.surface());
  gfx::ImagePixels pixels;
  if (view.empty() || !pixels.Allocate(view.width, view.height)) return std::nullopt;
  // EncodeImage takes an ImagePixels, not a view, so the pixels are copied, row by row because the
  // two strides may differ.
  for (int y = 0; y < view.height; ++y) std::copy_n(view.Row(y), view.width, pixels.Row(y));
  return gfx::EncodeImage(pixels, codec->format, quality);
}

}  // namespace Gdiplus
