#pragma once

#include "platform/gfx/image_codec.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace gfx {

// Caps on animations, beside the per-image caps of image_pixels.h.
inline constexpr size_t kMaxGifFrames = 4096;
// Pixels decoded in all; each frame counts the larger of the screen and its own rectangle.
inline constexpr int64_t kMaxGifTotalPixels = kMaxImagePixels;

// Decodes every frame of a GIF, composed on the logical screen as the frames' disposal asks,
// with each frame's delay (0 for a frame without a graphic control block). Any thread.
// Empty for malformed input, an empty screen, a first frame that is cut short, or input over
// the caps; frames after a later cut are dropped and the complete ones kept.
std::optional<DecodedImage> DecodeGif(std::span<const uint8_t> bytes);

// Encodes one frame as a GIF89a: exact colours when the image has at most 255 opaque colours
// (256 without transparency), a median-cut palette otherwise; pixels with alpha below 128 are
// transparent. Any thread. Empty on failure.
std::optional<std::vector<uint8_t>> EncodeGif(const ImagePixels& image);

}  // namespace gfx
