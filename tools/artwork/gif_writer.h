#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace artwork {

// One frame of an animation: straight 0xAARRGGBB pixels of the animation's size.
struct GifFrame {
  std::vector<uint32_t> pixels;
};

// Writes a looping GIF89a. GIF knows only on/off transparency: pixels under half opacity
// become transparent, the others are laid on `matte` (the colour the animation is shown on).
// All frames share one palette; colours are reduced until they fit. False on a write error.
bool WriteAnimatedGif(const std::filesystem::path& file, int width, int height,
                      const std::vector<GifFrame>& frames, int delay_centiseconds, uint32_t matte);

}  // namespace artwork
