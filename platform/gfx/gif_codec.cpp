/*
 * Decodes a GIF into fully composed frames and encodes a single image, with giflib reading and
 * writing memory through callbacks. The decoder keeps one canvas the size of the logical screen:
 * for each image it reads the colour indices, undoes the previous frame as its disposal asks,
 * paints the new one and stores a copy. A control extension comes before the image it governs, so
 * its settings wait in a local until that image is done. The encoder settles the palette first,
 * exact or quantized, adds a transparent entry if needed, and then writes the stream.
 */
#include "platform/gfx/gif_codec.h"

#include "platform/gfx/decode_budget.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

namespace gfx {
namespace {

// The position never exceeds the size of bytes, so the subtraction in ReadFromMemory cannot wrap
// around.
struct GifReader {
  std::span<const uint8_t> bytes;
  size_t position = 0;
};

// Near the end this returns fewer bytes than asked, and then 0. Giflib takes a short read as an
// error, which is how a truncated file shows up in the decoder.
int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int length) {
  auto* reader = static_cast<GifReader*>(gif->UserData);
  if (length <= 0) return 0;
  const size_t count =
      std::min(static_cast<size_t>(length), reader->bytes.size() - reader->position);
  std::memcpy(buffer, reader->bytes.data() + reader->position, count);
  reader->position += count;
  return static_cast<int>(count);
}

// Giflib compares the returned count with the length it asked for, so the full length signals
// success.
int WriteToVector(GifFileType* gif, const GifByteType* buffer, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  if (length <= 0) return 0;
  out->insert(out->end(), buffer, buffer + length);
  return length;
}

struct DecoderClose {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
// This covers the early returns, where the output is thrown away and the close error does not
// matter. The successful path closes by hand to see that error.
struct EncoderClose {
  void operator()(GifFileType* gif) const {
    int error = 0;
    EGifCloseFile(gif, &error);
  }
};
struct MapFree {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// A frame may lie partly or wholly outside the canvas, so the code that paints or clears it clips
// to the canvas.
struct FrameRect {
  int left, top, width, height;
};

// Reads one frame's colour indices in display row order. False on a decoding error.
bool ReadIndices(GifFileType* gif, const FrameRect& rect, bool interlaced,
                 std::vector<GifPixelType>& indices) {
  try {
    // The cast widens the product before it is formed. Running out of memory is reported like a
    // decoding error, so the caller stops there and keeps earlier frames.
    indices.assign(static_cast<size_t>(rect.width) * rect.height, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Each row goes straight to its display position, whatever order the file stores the rows in.
  auto read_row = [&](int row) {
    return DGifGetLine(gif, indices.data() + static_cast<size_t>(row) * rect.width, rect.width) ==
           GIF_OK;
  };
  if (!interlaced) {
    for (int row = 0; row < rect.height; ++row) {
      if (!read_row(row)) return false;
    }
    return true;
  }
  // Interlaced rows come in four passes. For a height of 10 they are 0, 8, then 4, then 2, 6, then
  // 1, 3, 5, 7, 9, so each row is filled once.
  static constexpr int kStart[] = {0, 4, 2, 1};
  static constexpr int kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int row = kStart[pass]; row < rect.height; row += kStep[pass]) {
      if (!read_row(row)) return false;
    }
  }
  return true;
}

// Clears to fully transparent pixels, not to the background colour the file names. The bounds are
// clipped first, and a rectangle outside the canvas clears nothing.
void ClearRect(ImagePixels& canvas, const FrameRect& rect) {
  const int x0 = std::max(rect.left, 0);
  const int x1 = std::min(rect.left + rect.width, canvas.width);
  for (int y = std::max(rect.top, 0); y < std::min(rect.top + rect.height, canvas.height); ++y) {
    if (x1 > x0) std::fill(canvas.Row(y) + x0, canvas.Row(y) + x1, 0u);
  }
}

// Paints the frame's opaque pixels onto the canvas; indices outside the colour map and the
// transparent index leave the canvas as it is.
void PaintFrame(ImagePixels& canvas, const FrameRect& rect,
                const std::vector<GifPixelType>& indices, const ColorMapObject& map,
                int transparent) {
  for (int y = 0; y < rect.height; ++y) {
    const int cy = rect.top + y;
    if (cy < 0 || cy >= canvas.height) continue;
    const GifPixelType* row = indices.data() + static_cast<size_t>(y) * rect.width;
    uint32_t* out = canvas.Row(cy);
    for (int x = 0; x < rect.width; ++x) {
      const int cx = rect.left + x;
      const int index = row[x];
      // NO_TRANSPARENT_COLOR is -1, which no index read from a row can equal, so a frame without
      // transparency needs no separate case.
      if (cx < 0 || cx >= canvas.width || index == transparent || index >= map.ColorCount) {
        continue;
      }
      const GifColorType& c = map.Colors[index];
      out[cx] = Premultiply({255, c.Red, c.Green, c.Blue});
    }
  }
}

}  // namespace

std::optional<DecodedImage> DecodeGif(std::span<const uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > kMaxEncodedBytes) return std::nullopt;
  GifReader reader{bytes};
  int error = 0;
  std::unique_ptr<GifFileType, DecoderClose> gif(DGifOpen(&reader, &ReadFromMemory, &error));
  if (!gif) return std::nullopt;
  ImagePixels canvas;
  // The size and the decode budget are checked before the allocation, so a refused screen costs no
  // canvas memory.
  if (!IsAcceptedImageSize(gif->SWidth, gif->SHeight) ||
      !ChargeDecodedPixels(static_cast<int64_t>(gif->SWidth) * gif->SHeight) ||
      !canvas.Allocate(gif->SWidth, gif->SHeight)) {
    return std::nullopt;
  }

  DecodedImage image;
  GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  bool have_control = false;
  bool any_delay = false;
  int64_t total_pixels = 0;
  FrameRect previous_rect{0, 0, 0, 0};
  int previous_disposal = DISPOSAL_UNSPECIFIED;
  ImagePixels saved;  // canvas before the previous frame, for "restore to previous"
  std::vector<GifPixelType> indices;

  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    // Errors leave the loop instead of returning, so the frames completed so far survive; the test
    // after the loop turns none at all into failure.
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) break;
    if (record == TERMINATE_RECORD_TYPE) break;
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) break;
      // The first byte of the block is its length, which must be 4 for a graphic control block;
      // the data starts after it.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4 &&
          DGifExtensionToGCB(4, block + 1, &control) == GIF_OK) {
        have_control = true;
      }
      bool broken = false;
      // The remaining sub-blocks must be read until giflib hands back null, or the next record
      // would be looked for inside this extension.
      while (block) {
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) {
          broken = true;
          break;
        }
      }
      if (broken) break;
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) break;
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) break;
    const GifImageDesc& desc = gif->Image;
    const FrameRect rect{desc.Left, desc.Top, desc.Width, desc.Height};
    // A frame's own colour map wins over the screen's; with neither, the indices have no meaning
    // and decoding stops.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    // Each frame costs a copy of the screen and a decode of its own rectangle: a tiny screen
    // must not let a run of huge frames through.
    const int64_t frame_pixels = std::max(static_cast<int64_t>(canvas.width) * canvas.height,
                                          static_cast<int64_t>(rect.width) * rect.height);
    // GIF sizes are 16-bit, so one frame adds less than 2^32 and the cap just below ends the loop
    // long before an overflow. A 1000 by 1000 frame on a 10 by 10 screen counts 1,000,000.
    total_pixels += frame_pixels;
    if (!map || !IsAcceptedImageSize(rect.width, rect.height) ||
        image.frames.size() >= kMaxGifFrames || total_pixels > kMaxGifTotalPixels ||
        !ChargeDecodedPixels(frame_pixels)) {
      break;
    }
    if (!ReadIndices(gif.get(), rect, desc.Interlace, indices)) break;

    // The previous frame's disposal is applied only now, because its stored copy had to show it
    // still in place.
    if (previous_disposal == DISPOSE_BACKGROUND) {
      ClearRect(canvas, previous_rect);
    } else if (previous_disposal == DISPOSE_PREVIOUS && !saved.empty()) {
      canvas.data = saved.data;
    }
    const int disposal = have_control ? control.DisposalMode : DISPOSAL_UNSPECIFIED;
    // Saved after the previous disposal and before painting, so it lacks this frame. If the canvas
    // shows A and this frame paints B over it, the next frame starts from A again.
    if (disposal == DISPOSE_PREVIOUS) saved = canvas;
    PaintFrame(canvas, rect, indices, *map,
               have_control ? control.TransparentColor : NO_TRANSPARENT_COLOR);
    try {
      image.frames.push_back(canvas);
    } catch (const std::bad_alloc&) {
      break;
    }
    // GIF delays are in hundredths of a second. The delay is added only after the frame was
    // stored, which keeps the two lists in step.
    image.delays.push_back(have_control ? static_cast<uint32_t>(control.DelayTime) : 0u);
    any_delay = any_delay || have_control;
    previous_rect = rect;
    previous_disposal = disposal;
    // A control block governs one image only, so the next image starts from the defaults unless it
    // brings its own.
    have_control = false;
    control = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  }
  if (image.frames.empty()) return std::nullopt;
  // Empty delays tell the caller that no frame had a control block; otherwise there is one delay
  // for each frame.
  if (!any_delay) image.delays.clear();
  return image;
}

std::optional<std::vector<uint8_t>> EncodeGif(const ImagePixels& image) {
  if (image.empty()) return std::nullopt;
  const size_t count = static_cast<size_t>(image.width) * image.height;
  bool has_transparent = false;
  std::unordered_map<uint32_t, int> palette_index;
  std::vector<GifColorType> colors;
  bool exact = true;
  // Collects the distinct opaque colours. A 257th colour ends the exact palette, but the scan goes
  // on because a later pixel may still be transparent.
  for (uint32_t pixel : image.data) {
    const StraightColor c = Unpremultiply(pixel);
    if (c.a < 128) {
      has_transparent = true;
      continue;
    }
    if (!exact) continue;
    // Alpha stays out of the key, so pixels of one colour with alpha 200 and 255 share an entry
    // and both come out opaque.
    const uint32_t key = (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
    if (palette_index.contains(key)) continue;
    if (colors.size() >= 256) {
      exact = false;
      continue;
    }
    palette_index.emplace(key, static_cast<int>(colors.size()));
    colors.push_back({c.r, c.g, c.b});
  }
  // Transparency takes one of the 256 entries. An image with exactly 256 opaque colours and a
  // transparent pixel is therefore quantized.
  const size_t opaque_limit = has_transparent ? 255 : 256;
  std::vector<GifPixelType> indices(count, 0);
  if (exact && colors.size() <= opaque_limit) {
    for (size_t i = 0; i < count; ++i) {
      const StraightColor c = Unpremultiply(image.data[i]);
      // Transparent pixels keep index 0 for now; the pass below gives them their real index.
      if (c.a < 128) continue;
      indices[i] = static_cast<GifPixelType>(
          palette_index[(uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b]);
    }
  } else {
    std::vector<GifByteType> red(count), green(count), blue(count);
    for (size_t i = 0; i < count; ++i) {
      const StraightColor c = Unpremultiply(image.data[i]);
      red[i] = c.r;
      green[i] = c.g;
      blue[i] = c.b;
    }
    // The size goes in as the limit and comes back as the number of entries used. The clamp below
    // keeps at least one colour and leaves a slot for transparency.
    int map_size = static_cast<int>(opaque_limit);
    colors.assign(256, GifColorType{0, 0, 0});
    if (GifQuantizeBuffer(image.width, image.height, &map_size, red.data(), green.data(),
                          blue.data(), indices.data(), colors.data()) == GIF_ERROR) {
      return std::nullopt;
    }
    colors.resize(static_cast<size_t>(std::clamp(map_size, 1, static_cast<int>(opaque_limit))));
  }
  int transparent = NO_TRANSPARENT_COLOR;
  if (has_transparent) {
    // The transparent entry follows the opaque ones, of which there are at most 255 here, so its
    // index fits in a byte.
    transparent = static_cast<int>(colors.size());
    colors.push_back({0, 0, 0});
    for (size_t i = 0; i < count; ++i) {
      if ((image.data[i] >> 24) < 128) indices[i] = static_cast<GifPixelType>(transparent);
    }
  }
  // Giflib takes only colour maps whose size is a power of two: 5 colours grow to 8 entries, the
  // extra ones black.
  int map_entries = 2;
  while (map_entries < static_cast<int>(colors.size())) map_entries *= 2;
  colors.resize(static_cast<size_t>(map_entries), GifColorType{0, 0, 0});
  std::unique_ptr<ColorMapObject, MapFree> map(GifMakeMapObject(map_entries, colors.data()));
  if (!map) return std::nullopt;

  std::vector<uint8_t> out;
  int error = 0;
  std::unique_ptr<GifFileType, EncoderClose> gif(EGifOpen(&out, &WriteToVector, &error));
  if (!gif) return std::nullopt;
  // Selects GIF89a, which the graphic control extension needs. It has to precede the screen
  // descriptor, as the version is written with it.
  EGifSetGifVersion(gif.get(), true);
  if (EGifPutScreenDesc(gif.get(), image.width, image.height, map->BitsPerPixel, 0, map.get()) ==
      GIF_ERROR) {
    return std::nullopt;
  }
  // The extension applies to the image that follows, so it must be written before the image
  // descriptor.
  if (has_transparent) {
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, transparent};
    GifByteType block[4];
    const size_t length = EGifGCBToExtension(&control, block);
    if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), block) ==
        GIF_ERROR) {
      return std::nullopt;
    }
  }
  // No local colour map is passed, so the image uses the one written with the screen.
  if (EGifPutImageDesc(gif.get(), 0, 0, image.width, image.height, false, nullptr) == GIF_ERROR) {
    return std::nullopt;
  }
  for (int y = 0; y < image.height; ++y) {
    if (EGifPutLine(gif.get(), indices.data() + static_cast<size_t>(y) * image.width,
                    image.width) == GIF_ERROR) {
      return std::nullopt;
    }
  }
  // Closing writes the trailer, so its failure voids the output. The pointer is released first, or
  // the deleter would close the file a second time.
  GifFileType* finished = gif.release();
  if (EGifCloseFile(finished, &error) == GIF_ERROR) return std::nullopt;
  return out;
}

}  // namespace gfx
