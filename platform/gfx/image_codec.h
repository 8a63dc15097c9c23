#pragma once

#include "platform/gfx/image_pixels.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace gfx {

// Encoder table index, in the order the image handle's callers pass it.
enum class ImageFormat { kJpeg = 0, kBmp = 1, kGif = 2, kPng = 3, kTiff = 4 };

// Container kinds recognised by their leading bytes.
enum class ImageKind { kUnknown, kPng, kJpeg, kBmp, kTiff, kGif, kIco };

// One decoded image: a single frame for still images, every composed frame for animations.
struct DecodedImage {
  std::vector<ImagePixels> frames;
  // Frame delays in hundredths of a second, one per frame; empty when the file gives none.
  std::vector<uint32_t> delays;
};

ImageKind SniffImageKind(std::span<const uint8_t> bytes);

// Decodes PNG, JPEG, BMP, TIFF (gdk-pixbuf), GIF (all frames) and ICO (the entry nearest
// `preferred_icon_side`, 0 = the largest). Any thread. Empty for unknown, malformed, truncated
// or oversized input (see the caps in image_pixels.h); never reads past `bytes`.
std::optional<DecodedImage> DecodeImage(std::span<const uint8_t> bytes,
                                        int preferred_icon_side = 0);

// Decodes one still image with the named gdk-pixbuf loader ("png", "jpeg", "bmp", "tiff").
// Any thread. Empty on failure or when the image is over the caps.
std::optional<ImagePixels> DecodeWithPixbuf(const char* loader_type,
                                            std::span<const uint8_t> bytes);

// Encodes `image` in `format`. `quality` (0..100, higher clamped to 100) is used by JPEG only.
// Any thread. Empty for an empty image or when the encoder fails.
std::optional<std::vector<uint8_t>> EncodeImage(const ImagePixels& image, ImageFormat format,
                                                int quality);

}  // namespace gfx
