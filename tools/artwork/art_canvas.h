#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace artwork {

// One ARGB picture being drawn: a cairo image surface and its context.
class ArtCanvas {
 public:
  ArtCanvas(int width, int height);

  cairo_t* cr() const { return context_.get(); }
  int width() const { return width_; }
  int height() const { return height_; }

  // Straight (not premultiplied) 0xAARRGGBB pixels, row by row.
  std::vector<uint32_t> StraightPixels() const;
  std::vector<uint8_t> PngBytes() const;
  bool WritePng(const std::filesystem::path& file) const;

 private:
  struct SurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  };
  struct ContextFree {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
  };
  int width_;
  int height_;
  std::unique_ptr<cairo_surface_t, SurfaceFree> surface_;
  std::unique_ptr<cairo_t, ContextFree> context_;
};

}  // namespace artwork
