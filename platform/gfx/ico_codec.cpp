/*
 * Picks the best-fitting image of an icon file and decodes it to premultiplied pixels. DecodeIco
 * checks the directory, drops entries whose data lies outside the file, ranks the rest with Better
 * and passes the winner to the PNG decoder or to DecodeIconDib. The bitmap decoder computes its
 * offsets in 64 bits and checks them against the data before reading pixels. Only the winner is
 * tried: if it fails to decode, no other entry takes its place.
 */
#include "platform/gfx/ico_codec.h"

#include "platform/gfx/decode_budget.h"
#include "platform/gfx/dib_pixel.h"
#include "platform/gfx/image_codec.h"

#include <vector>

namespace gfx {
namespace {

constexpr size_t kDirHeader = 6;
constexpr size_t kDirEntry = 16;
constexpr size_t kInfoHeader = 40;

struct Entry {
  int side;  // the larger of width and height; 0 in the directory means 256
  int bits;
  uint32_t size;
  uint32_t offset;
};

// Ranks entries: exact side (deepest first), then the smallest larger, then the largest.
bool Better(const Entry& a, const Entry& b, int preferred) {
  // Without a preferred side the largest image wins, and depth settles a tie.
  if (preferred <= 0) return a.side != b.side ? a.side > b.side : a.bits > b.bits;
  const bool a_exact = a.side == preferred, b_exact = b.side == preferred;
  if (a_exact != b_exact) return a_exact;
  if (a_exact) return a.bits > b.bits;
  const bool a_larger = a.side > preferred, b_larger = b.side > preferred;
  if (a_larger != b_larger) return a_larger;
  // Both are on the same side of the target here. For 32, 48 beats 64 and 24 beats 16, while 48
  // against 24 was already settled above in favour of the larger.
  if (a.side != b.side) return a_larger ? a.side < b.side : a.side > b.side;
  return a.bits > b.bits;
}

}  // namespace

std::optional<ImagePixels> DecodeIconDib(std::span<const uint8_t> dib) {
  if (dib.size() < kInfoHeader) return std::nullopt;
  const uint8_t* h = dib.data();
  const uint32_t header_size = LoadLe32(h);
  const int32_t width = static_cast<int32_t>(LoadLe32(h + 4));
  // The stored height counts the colour rows and the mask rows together, so an icon 32 high says
  // 64. An odd, zero or negative value is refused below.
  const int32_t double_height = static_cast<int32_t>(LoadLe32(h + 8));
  const int bits = LoadLe16(h + 14);
  const uint32_t compression = LoadLe32(h + 16);
  const uint32_t colors_used = LoadLe32(h + 32);
  if (header_size < kInfoHeader || header_size > dib.size() || compression != 0) {
    return std::nullopt;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
  if (double_height <= 0 || double_height % 2 != 0) return std::nullopt;
  const int height = double_height / 2;
  if (!IsAcceptedImageSize(width, height)) return std::nullopt;

  // A count of 0, or one above what the depth can address, means a full palette: 256 entries of 4
  // bytes at 8 bits. Deeper formats have none.
  const uint64_t palette_entries =
      bits <= 8 ? (colors_used == 0 || colors_used > (1u << bits) ? (1u << bits) : colors_used) : 0;
  const uint64_t palette_offset = header_size;
  const uint64_t xor_offset = palette_offset + palette_entries * 4;
  // Rows are padded to 4 bytes. A width of 17 at 24 bits is 408 bits, which takes 13 words or 52
  // bytes; its mask row takes 4.
  const uint64_t xor_stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
  const uint64_t and_offset = xor_offset + xor_stride * height;
  const uint64_t and_stride = ((static_cast<uint64_t>(width) + 31) / 32) * 4;
  const uint64_t end = and_offset + and_stride * height;
  // 32-bit entries may omit the mask; every other depth needs it for transparency.
  const bool has_mask = end <= dib.size();
  // The mask starts where the colour rows end, so this first test also proves that the palette and
  // all colour rows are present.
  if (and_offset > dib.size() || (!has_mask && bits != 32)) return std::nullopt;

  if (!ChargeDecodedPixels(static_cast<int64_t>(width) * height)) return std::nullopt;
  ImagePixels image;
  if (!image.Allocate(width, height)) return std::nullopt;
  const uint8_t* palette = dib.data() + palette_offset;
  bool any_alpha = false;
  std::vector<StraightColor> straight(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    // Rows are stored bottom-up.
    const uint8_t* row = dib.data() + xor_offset + xor_stride * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const StraightColor c = ReadDibPixel(row, x, bits, palette, palette_entries);
      any_alpha = any_alpha || (bits == 32 && c.a != 0);
      straight[static_cast<size_t>(y) * width + x] = c;
    }
  }
  // A 32-bit image whose alpha is 0 throughout takes its transparency from the mask if there is
  // one. A single nonzero alpha makes the stored alpha count and the mask is ignored.
  const bool use_mask = bits != 32 || (!any_alpha && has_mask);
  for (int y = 0; y < height; ++y) {
    const uint8_t* mask = dib.data() + and_offset + and_stride * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      StraightColor c = straight[static_cast<size_t>(y) * width + x];
      // The leftmost pixel is the highest bit, and a set bit means transparent. Pixel 10 is bit 5
      // of byte 1.
      if (use_mask) c.a = (mask[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
      image.Row(y)[x] = Premultiply(c);
    }
  }
  return image;
}

std::optional<ImagePixels> DecodeIco(std::span<const uint8_t> bytes, int preferred_side) {
  if (bytes.size() < kDirHeader || bytes.size() > kMaxEncodedBytes) return std::nullopt;
  const uint8_t* p = bytes.data();
  const int count = LoadLe16(p + 4);
  // The reserved word must be 0 and the type 1, which marks an icon; cursor files use 2 and are
  // refused.
  if (LoadLe16(p) != 0 || LoadLe16(p + 2) != 1 || count == 0) return std::nullopt;
  if (kDirHeader + static_cast<uint64_t>(count) * kDirEntry > bytes.size()) return std::nullopt;

  std::vector<Entry> entries;
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = p + kDirHeader + static_cast<size_t>(i) * kDirEntry;
    const int w = e[0] ? e[0] : 256;
    const int h = e[1] ? e[1] : 256;
    const Entry entry{w > h ? w : h, LoadLe16(e + 6), LoadLe32(e + 8), LoadLe32(e + 12)};
    // A bad entry is skipped without refusing the file, so the remaining ones can still be used.
    // The sum is made in 64 bits, since offset and size could wrap in 32.
    if (entry.size == 0 || entry.offset < kDirHeader ||
        static_cast<uint64_t>(entry.offset) + entry.size > bytes.size()) {
      continue;
    }
    entries.push_back(entry);
  }
  const Entry* best = nullptr;
  // On a full tie the earlier entry stays. The pointer remains valid because the vector no longer
  // grows.
  for (const Entry& entry : entries) {
    if (!best || Better(entry, *best, preferred_side)) best = &entry;
  }
  if (!best) return std::nullopt;
  const std::span<const uint8_t> data = bytes.subspan(best->offset, best->size);
  // An entry may hold a whole PNG instead of a bitmap. The side in the directory only ranks
  // entries; the decoded size comes from the image data.
  if (SniffImageKind(data) == ImageKind::kPng) return DecodeWithPixbuf("png", data);
  return DecodeIconDib(data);
}

}  // namespace gfx
