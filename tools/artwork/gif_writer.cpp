/*
 * Turns full-colour frames into a looping GIF with one palette shared by all of them. Index lays
 * each pixel on the matte, rounds its colour and collects the palette, starting over with coarser
 * colours when there are too many. WriteAnimatedGif then writes the screen, the loop block and the
 * frames in the order the format demands.
 */
#include "tools/artwork/gif_writer.h"

#include <gif_lib.h>

#include <map>

namespace artwork {
namespace {

constexpr int kTransparentIndex = 0;

// Blends each channel by alpha; adding 127 rounds to the nearest value. White at alpha 128 over
// black gives 32767 / 255 = 128, and at alpha 255 the matte drops out.
uint32_t OnMatte(uint32_t argb, uint32_t matte) {
  const uint32_t a = argb >> 24;
  auto blend = [a](uint32_t fg, uint32_t bg) { return (fg * a + bg * (255 - a) + 127) / 255; };
  uint32_t out = 0;
  for (int shift : {16, 8, 0})
    out |= blend((argb >> shift) & 0xFF, (matte >> shift) & 0xFF) << shift;
  return out;
}

// Keeps the top bits of each channel and repeats them below. With 5 bits, 0x93 becomes 0x90, then
// 0x90 | 0x04 = 0x94.
uint32_t Reduce(uint32_t rgb, int bits) {
  const uint32_t keep = (0xFFu << (8 - bits)) & 0xFF;
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const uint32_t c = (rgb >> shift) & keep;
    out |= (c | c >> bits) << shift;  // spread the kept bits so white stays white
  }
  return out;
}

struct Indexed {
  std::vector<GifColorType> colours;
  std::vector<std::vector<GifPixelType>> frames;
};

// Tries 8 bits a channel first and goes down to 3. Every attempt starts from an empty palette,
// since indices from a finer one would not match. An empty result means that even 3 bits gave too
// many colours, or that there were no frames.
Indexed Index(const std::vector<GifFrame>& frames, uint32_t matte) {
  for (int bits = 8; bits >= 3; --bits) {
    Indexed result;
    result.colours.push_back({0, 0, 0});  // the transparent entry
    std::map<uint32_t, GifPixelType> index;
    bool fits = true;
    for (const GifFrame& frame : frames) {
      std::vector<GifPixelType> line;
      line.reserve(frame.pixels.size());
      for (uint32_t p : frame.pixels) {
        if ((p >> 24) < 128) {
          line.push_back(kTransparentIndex);
          continue;
        }
        const uint32_t rgb = Reduce(OnMatte(p, matte), bits);
        // The next free slot is offered as the index, and a colour already known keeps its old
        // one. Opaque black gets a slot of its own, apart from the transparent entry.
        auto [it, added] = index.emplace(rgb, static_cast<GifPixelType>(result.colours.size()));
        if (added) {
          // Slot 0 is taken by transparency, so the 256th opaque colour ends the attempt.
          if (result.colours.size() == 256) {
            fits = false;
            break;
          }
          result.colours.push_back({static_cast<GifByteType>(rgb >> 16),
                                    static_cast<GifByteType>(rgb >> 8),
                                    static_cast<GifByteType>(rgb)});
        }
        line.push_back(it->second);
      }
      if (!fits) break;
      result.frames.push_back(std::move(line));
    }
    if (fits) return result;
  }
  return {};
}

}  // namespace

bool WriteAnimatedGif(const std::filesystem::path& file, int width, int height,
                      const std::vector<GifFrame>& frames, int delay_centiseconds, uint32_t matte) {
  Indexed indexed = Index(frames, matte);
  if (indexed.frames.empty()) return false;
  // The map below reads 256 entries, so the palette is padded to that length first.
  indexed.colours.resize(256, GifColorType{0, 0, 0});
  int error = 0;
  GifFileType* gif = EGifOpenFileName(file.c_str(), false, &error);
  if (!gif) return false;
  ColorMapObject* map = GifMakeMapObject(256, indexed.colours.data());
  EGifSetGifVersion(gif, true);
  bool ok = EGifPutScreenDesc(gif, width, height, 8, kTransparentIndex, map) == GIF_OK;
  // The application block that makes the animation loop for ever.
  const GifByteType loop[] = {1, 0, 0};
  ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
       EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
       EGifPutExtensionBlock(gif, 3, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
  for (auto& line : indexed.frames) {
    if (!ok) break;
    // The frame's area is cleared before the next one. Otherwise the old picture would show
    // through the next frame's transparent pixels.
    GraphicsControlBlock control{DISPOSE_BACKGROUND, false, delay_centiseconds, kTransparentIndex};
    GifByteType block[4];
    EGifGCBToExtension(&control, block);
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block) == GIF_OK &&
         EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    // Rows are read straight from the index buffer, so each frame must hold at least width *
    // height pixels.
    for (int y = 0; ok && y < height; ++y)
      ok = EGifPutLine(gif, line.data() + static_cast<size_t>(y) * width, width) == GIF_OK;
  }
  // Closing comes first in the condition so that the file is closed even after a failed write.
  ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
  GifFreeMapObject(map);
  return ok;
}

}  // namespace artwork
