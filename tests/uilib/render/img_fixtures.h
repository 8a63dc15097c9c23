#pragma once

#include "platform/gfx/gdiplus_bitmap.h"
#include "platform/gfx/gdiplus_graphics.h"
#include "platform/gfx/image_codec.h"
#include "uilib/render/cx_graphics.h"

#include <gif_lib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Real image files and canvases for the image handle tests.
namespace img_testing {

inline std::vector<uint8_t> PngBytes(int width, int height, uint32_t premultiplied_argb) {
  gfx::ImagePixels pixels;
  pixels.Allocate(width, height);
  std::fill(pixels.data.begin(), pixels.data.end(), premultiplied_argb);
  return *gfx::EncodeImage(pixels, gfx::ImageFormat::kPng, 100);
}

inline int WriteBytes(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<std::vector<uint8_t>*>(gif->UserData)
      ->insert(static_cast<std::vector<uint8_t>*>(gif->UserData)->end(), data, data + length);
  return length;
}

// A 4 x 4 animation whose frame i is filled with palette colour i % 3 (red, green, blue);
// `delays` holds one delay per frame, or is empty for a file without control blocks.
inline std::vector<uint8_t> GifBytes(size_t frames, const std::vector<int>& delays) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, &WriteBytes, &error);
  GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, 4, 4, 2, 0, map);
  for (size_t i = 0; i < frames; ++i) {
    if (i < delays.size()) {
      GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, delays[i], NO_TRANSPARENT_COLOR};
      GifByteType block[4];
      EGifGCBToExtension(&control, block);
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block);
    }
    EGifPutImageDesc(gif, 0, 0, 4, 4, false, nullptr);
    GifPixelType row[4];
    std::fill(row, row + 4, static_cast<GifPixelType>(i % 3));
    for (int y = 0; y < 4; ++y) EGifPutLine(gif, row, 4);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

// A private folder removed with the fixture.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "imgtest-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  std::wstring Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return file.wstring();
  }
  std::wstring Write(const std::string& name, const std::string& text) const {
    return Write(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A bitmap to draw on and its render context; pixels read back as straight ARGB.
class Canvas {
 public:
  Canvas(int width, int height, uint32_t fill = 0)
      : bitmap_(width, height),
        graphics_(CxGraphics::CxGraphicsOnBitmap(&bitmap_, RECT{0, 0, width, height})) {
    if (fill) graphics_.Clear(Gdiplus::Color(fill));
  }
  CxGraphics& g() { return graphics_; }
  uint32_t At(int x, int y) {
    graphics_.Flush();
    Gdiplus::Color colour;
    bitmap_.GetPixel(x, y, &colour);
    return colour.GetValue();
  }

 private:
  Gdiplus::Bitmap bitmap_;
  CxGraphics graphics_;
};

}  // namespace img_testing
