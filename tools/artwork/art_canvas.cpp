/*
 * Draws into a cairo image surface and hands the result out as plain pixels, PNG bytes in memory
 * or a PNG file. Cairo keeps colours premultiplied by alpha, so the plain pixels are converted on
 * the way out.
 */
#include "tools/artwork/art_canvas.h"

#include <fstream>

namespace artwork {

// The context is made from the surface, so surface_ must stay declared before context_ in the
// class.
ArtCanvas::ArtCanvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      context_(cairo_create(surface_.get())) {}

std::vector<uint32_t> ArtCanvas::StraightPixels() const {
  // Finishes pending drawing before the memory is read directly.
  cairo_surface_flush(surface_.get());
  const auto* data = cairo_image_surface_get_data(surface_.get());
  const int stride = cairo_image_surface_get_stride(surface_.get());
  std::vector<uint32_t> pixels;
  pixels.reserve(static_cast<size_t>(width_) * height_);
  for (int y = 0; y < height_; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < width_; ++x) {
      const uint32_t p = row[x];
      const uint32_t a = p >> 24;
      // Fully transparent pixels hold no colour, and dividing by their alpha would be a division
      // by zero.
      if (a == 0) {
        pixels.push_back(0);
        continue;
      }
      // Adding a / 2 rounds to nearest: c = 64 at a = 128 gives 16384 / 128 = 128.
      auto unmultiply = [a](uint32_t c) { return (c * 255 + a / 2) / a; };
      pixels.push_back(a << 24 | unmultiply((p >> 16) & 0xFF) << 16 |
                       unmultiply((p >> 8) & 0xFF) << 8 | unmultiply(p & 0xFF));
    }
  }
  return pixels;
}

std::vector<uint8_t> ArtCanvas::PngBytes() const {
  std::vector<uint8_t> bytes;
  cairo_surface_write_to_png_stream(
      surface_.get(),
      [](void* closure, const unsigned char* data, unsigned int length) {
        // Cairo may deliver the PNG in several pieces, so each is appended.
        auto* out = static_cast<std::vector<uint8_t>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  return bytes;
}

bool ArtCanvas::WritePng(const std::filesystem::path& file) const {
  return cairo_surface_write_to_png(surface_.get(), file.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace artwork
