/*
 * Builds an icon file in memory and writes it out in one go. A fixed-size directory comes first
 * and the PNG data follows, so each entry's offset is computed before any image byte is added.
 * Directory and data must list the images in the same order.
 */
#include "tools/artwork/ico_writer.h"

#include <fstream>

namespace artwork {
namespace {

// Low byte first, as the format requires: 0x1234 is stored as 34 12.
void PutWord(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutDword(std::vector<uint8_t>& out, uint32_t v) {
  PutWord(out, v & 0xFFFF);
  PutWord(out, v >> 16);
}

}  // namespace

bool WriteIcon(const std::filesystem::path& file, const std::vector<IconImage>& images) {
  std::vector<uint8_t> out;
  PutWord(out, 0);  // reserved
  PutWord(out, 1);  // icon
  PutWord(out, static_cast<uint32_t>(images.size()));
  // Data starts after the 6-byte header and 16 bytes per entry. With two images the first is at
  // 38, and if it has 1000 bytes the second is at 1038.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (const IconImage& image : images) {
    const uint8_t side = image.side >= 256 ? 0 : static_cast<uint8_t>(image.side);  // 0 is 256
    out.push_back(side);
    out.push_back(side);
    out.push_back(0);  // no palette
    out.push_back(0);
    PutWord(out, 1);   // planes
    PutWord(out, 32);  // bits per pixel
    PutDword(out, static_cast<uint32_t>(image.png.size()));
    PutDword(out, offset);
    offset += static_cast<uint32_t>(image.png.size());
  }
  for (const IconImage& image : images) out.insert(out.end(), image.png.begin(), image.png.end());
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(stream);
}

}  // namespace artwork
