#pragma once

#include "platform/gfx/gdiplus_bitmap.h"
#include "platform/gfx/gdiplus_types.h"

#include <cstdint>
#include <optional>
#include <vector>

// The image encoders in GDI+'s shape: a list of codecs by class id and MIME type, and saving
// an image with the codec of a class id. Any thread.
namespace Gdiplus {

struct EncoderClsid {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  uint8_t Data4[8] = {};
  bool operator==(const EncoderClsid&) const = default;
};

struct ImageCodecInfo {
  EncoderClsid Clsid;
  const wchar_t* FormatDescription = nullptr;
  const wchar_t* MimeType = nullptr;
};

// The number of encoders and the bytes GetImageEncoders needs for them.
Status GetImageEncodersSize(unsigned* count, unsigned* size);
// Fills `encoders` (room for `count` records, `size` bytes); InvalidParameter when the room is
// not what GetImageEncodersSize gave.
Status GetImageEncoders(unsigned count, unsigned size, ImageCodecInfo* encoders);

// The image encoded by the codec of `clsid`; `quality` (0..100) is used by JPEG. Empty for an
// unknown class id, an empty image or an encoder failure.
std::optional<std::vector<uint8_t>> SaveImage(const Image& image, const EncoderClsid& clsid,
                                              int quality);

}  // namespace Gdiplus
