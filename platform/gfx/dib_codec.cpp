/*
 * Turns packed DIB bytes into premultiplied pixels, top row first, and turns pixels back into DIB
 * rows. Decoding reads the header, settles masks, colour table and row offsets against the input's
 * size, charges the decode budget, and then allocates and converts. Pixels are stored straight at
 * first, because whether their alpha counts is known once the last one is read; a second pass
 * premultiplies them.
 */
#include "platform/gfx/dib_codec.h"

#include "platform/gfx/decode_budget.h"
#include "platform/gfx/dib_pixel.h"

#include <bit>
#include <cstdlib>

namespace gfx {
namespace {

constexpr size_t kInfoHeader = 40;

// One colour channel given by a bit mask, widened to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int width = 0;

  explicit Channel(uint32_t m) : mask(m) {
    // For a zero mask countr_zero gives 32, and a shift by 32 is undefined, so the fields stay 0
    // and Read answers 0.
    if (!m) return;
    shift = std::countr_zero(m);
    width = std::popcount(m >> shift);
  }
  uint8_t Read(uint32_t pixel) const {
    if (!mask) return 0;
    const uint32_t v = (pixel & mask) >> shift;
    // A full-width mask gets its maximum spelled out, since 1u << 32 is undefined.
    const uint32_t max = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    // Scales to 0..255 with rounding: for a 5-bit channel max is 31, so 16 becomes (16 * 255 + 15)
    // / 31 = 132. The product needs 64 bits for wide masks.
    return static_cast<uint8_t>((static_cast<uint64_t>(v) * 255 + max / 2) / max);
  }
};

}  // namespace

std::optional<ImagePixels> DecodePackedDib(std::span<const uint8_t> dib) {
  if (dib.size() < kInfoHeader || dib.size() > kMaxEncodedBytes) return std::nullopt;
  const uint8_t* h = dib.data();
  const uint32_t header_size = LoadLe32(h);
  const int64_t width = static_cast<int32_t>(LoadLe32(h + 4));
  const int64_t signed_height = static_cast<int32_t>(LoadLe32(h + 8));
  const int bits = LoadLe16(h + 14);
  const uint32_t compression = LoadLe32(h + 16);
  const uint32_t colors_used = LoadLe32(h + 32);
  if (header_size < kInfoHeader || header_size > dib.size()) return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return std::nullopt;
  const bool bitfields = compression == kDibBitfields;
  if (compression != kDibRgb && !(bitfields && (bits == 16 || bits == 32))) return std::nullopt;
  const bool top_down = signed_height < 0;
  // The height was widened to 64 bits above, so even -2147483648 can be negated.
  const int64_t height = std::llabs(signed_height);
  if (!IsAcceptedImageSize(width, height)) return std::nullopt;

  // Masks follow a plain 40-byte header; larger headers carry them inside.
  uint64_t offset = header_size;
  uint32_t masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
  if (bits == 16) masks[0] = 0x7C00u, masks[1] = 0x03E0u, masks[2] = 0x001Fu;
  if (bitfields) {
    const uint64_t at = header_size == kInfoHeader ? header_size : kInfoHeader;
    if (at + 12 > dib.size()) return std::nullopt;
    for (int i = 0; i < 3; ++i) masks[i] = LoadLe32(h + at + 4 * i);
    // The masks start at byte 40 either way. Inside a larger header they are already counted in
    // header_size; after a plain one they push the colour table back by 12 bytes.
    if (header_size == kInfoHeader) offset += 12;
  }
  // A zero count means a full table of 2, 16 or 256 entries for indexed depths. Deeper pixels do
  // not use a table, but one that is present must be skipped.
  const uint64_t colors = bits <= 8 ? (colors_used ? colors_used : (1u << bits)) : colors_used;
  const uint64_t palette_offset = offset;
  offset += colors * 4;
  // Rows fill whole 32-bit words: 5 pixels at 24 bits are 120 bits, so (120 + 31) / 32 = 4 words,
  // 16 bytes.
  const uint64_t stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
  // The offset is tested first so that the unsigned subtraction cannot wrap.
  if (offset > dib.size() || stride * height > dib.size() - offset) return std::nullopt;

  if (!ChargeDecodedPixels(width * height)) return std::nullopt;
  ImagePixels image;
  if (!image.Allocate(static_cast<int>(width), static_cast<int>(height))) return std::nullopt;
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
  bool any_alpha = false;
  for (int y = 0; y < image.height; ++y) {
    // With a height of 3, output row 0 comes from stored row 2 unless the DIB is top-down.
    const int64_t stored = top_down ? y : height - 1 - y;
    const uint8_t* row = h + offset + stride * stored;
    uint32_t* out = image.Row(y);
    for (int x = 0; x < image.width; ++x) {
      StraightColor c;
      if (bits == 16 || (bits == 32 && bitfields)) {
        const uint32_t v = bits == 32 ? LoadLe32(row + x * 4) : LoadLe16(row + x * 2);
        c = {255, red.Read(v), green.Read(v), blue.Read(v)};
      } else {
        c = ReadDibPixel(row, x, bits, h + palette_offset, colors);
        any_alpha = any_alpha || (bits == 32 && c.a != 0);
      }
      // Straight for now; premultiplied below once the alpha rule is known.
      out[x] = (uint32_t{c.a} << 24) | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
    }
  }
  // Bit-field pixels are opaque even at 32 bits, since three colour masks are read and none for
  // alpha.
  const bool keep_alpha = bits == 32 && !bitfields && any_alpha;
  for (uint32_t& p : image.data) {
    const uint8_t a = keep_alpha ? static_cast<uint8_t>(p >> 24) : 255;
    p = Premultiply(
        {a, static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)});
  }
  return image;
}

std::vector<uint8_t> EncodeDibRows(const PixelView& image, int bits) {
  if (image.empty() || (bits != 32 && bits != 24)) return {};
  const size_t stride = ((static_cast<size_t>(image.width) * bits + 31) / 32) * 4;
  // The loop leaves the padding untouched, so it keeps these zeros: 3 pixels at 24 bits write 9 of
  // 12 bytes.
  std::vector<uint8_t> rows(stride * image.height, 0);
  for (int y = 0; y < image.height; ++y) {
    uint8_t* out = rows.data() + stride * (image.height - 1 - y);
    const uint32_t* in = image.Row(y);
    for (int x = 0; x < image.width; ++x) {
      const StraightColor c = Unpremultiply(in[x]);
      uint8_t* p = out + x * (bits / 8);
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
      if (bits == 32) p[3] = c.a;
    }
  }
  return rows;
}

}  // namespace gfx
