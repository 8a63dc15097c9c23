#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace artwork {

// One image of an icon file: its side in pixels and its PNG bytes.
struct IconImage {
  int side;
  std::vector<uint8_t> png;
};

// Writes an icon file whose entries are PNG images (sides up to 256). False on a write error.
bool WriteIcon(const std::filesystem::path& file, const std::vector<IconImage>& images);

}  // namespace artwork
