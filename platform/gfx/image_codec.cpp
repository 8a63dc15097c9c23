/*
 * Recognises an image by its leading bytes and turns it into premultiplied ARGB frames, and
 * encodes such pixels back into a file in memory. GIF and icon input goes to separate decoders;
 * the other known formats run through a gdk-pixbuf loader, whose signals check the announced size
 * first and then record which rows were filled. Only a fully covered pixbuf is converted. Encoding
 * runs the other way, through a pixbuf with straight colours, except for GIF.
 */
#include "platform/gfx/image_codec.h"

#include "platform/gfx/decode_budget.h"
#include "platform/gfx/gif_codec.h"
#include "platform/gfx/ico_codec.h"
#include "platform/gfx/image_handles.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace gfx {
namespace {

bool StartsWith(std::span<const uint8_t> bytes, std::initializer_list<uint8_t> magic) {
  // The length test comes first, so input shorter than the signature is never read past its end.
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// Cancels a decode whose announced size is over the caps or the thread's budget before the
// loader allocates it: a size of 0 x 0 makes every gdk-pixbuf loader stop with an error.
void OnSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer) {
  // The product is taken in 64 bits: 50000 x 50000 is 2.5 billion, more than a 32-bit int holds.
  // The budget is charged only for a size that passed the first test.
  if (!IsAcceptedImageSize(width, height) ||
      !ChargeDecodedPixels(static_cast<int64_t>(width) * height)) {
    gdk_pixbuf_loader_set_size(loader, 0, 0);
  }
}

// Row coverage of an incremental load: a cut-off file leaves rows that were never written,
// which the loaders themselves accept silently.
struct LoadProgress {
  // One flag per row, so that a row reported again, as in the passes of an interlaced picture,
  // counts once in covered.
  std::vector<uint8_t> rows;
  size_t covered = 0;
};

void OnAreaPrepared(GdkPixbufLoader* loader, gpointer data) {
  auto* progress = static_cast<LoadProgress*>(data);
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  progress->rows.assign(pixbuf ? static_cast<size_t>(gdk_pixbuf_get_height(pixbuf)) : 0, 0);
  progress->covered = 0;
}

void OnAreaUpdated(GdkPixbufLoader*, int, int y, int, int height, gpointer data) {
  auto* progress = static_cast<LoadProgress*>(data);
  // The reported rows are clipped to the pixbuf: with 100 rows, an update at y 90 with height 20
  // marks rows 90 to 99.
  const size_t end = std::min(progress->rows.size(), static_cast<size_t>(std::max(y + height, 0)));
  for (size_t row = static_cast<size_t>(std::max(y, 0)); row < end; ++row) {
    if (!progress->rows[row]) {
      progress->rows[row] = 1;
      ++progress->covered;
    }
  }
}

// `premultiplied`: the loader hands out colours already multiplied by alpha (libtiff's RGBA
// reader does so for every TIFF), which must not be multiplied again.
std::optional<ImagePixels> FromPixbuf(GdkPixbuf* pixbuf, bool premultiplied) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  // The loop below reads one byte per channel in R, G, B order, so any other layout is refused
  // here.
  if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
      gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels != (alpha ? 4 : 3)) {
    return std::nullopt;
  }
  ImagePixels image;
  if (!image.Allocate(width, height)) return std::nullopt;
  const int rowstride = gdk_pixbuf_get_rowstride(pixbuf);
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
  for (int y = 0; y < height; ++y) {
    const guint8* src = pixels + static_cast<size_t>(y) * rowstride;
    uint32_t* dst = image.Row(y);
    for (int x = 0; x < width; ++x, src += channels) {
      if (!alpha) {
        dst[x] = 0xFF000000u | (uint32_t{src[0]} << 16) | (uint32_t{src[1]} << 8) | src[2];
      } else if (premultiplied) {
        // A colour above its alpha is not valid premultiplied data, so it is lowered to the alpha:
        // red 200 with alpha 128 becomes 128.
        const uint8_t a = src[3];
        dst[x] = (uint32_t{a} << 24) | (uint32_t{std::min(src[0], a)} << 16) |
                 (uint32_t{std::min(src[1], a)} << 8) | std::min(src[2], a);
      } else {
        dst[x] = Premultiply({src[3], src[0], src[1], src[2]});
      }
    }
  }
  return image;
}

// GdkPixbuf stores straight colours in R, G, B, A byte order, so each pixel is unpremultiplied on
// the way. A null result means the pixbuf could not be allocated, and the caller must check for
// it.
GObjectPtr<GdkPixbuf> ToPixbuf(const ImagePixels& image, bool keep_alpha) {
  GObjectPtr<GdkPixbuf> pixbuf(
      gdk_pixbuf_new(GDK_COLORSPACE_RGB, keep_alpha, 8, image.width, image.height));
  if (!pixbuf) return pixbuf;
  const int channels = keep_alpha ? 4 : 3;
  const int rowstride = gdk_pixbuf_get_rowstride(pixbuf.get());
  guint8* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
  for (int y = 0; y < image.height; ++y) {
    guint8* dst = pixels + static_cast<size_t>(y) * rowstride;
    const uint32_t* src = image.Row(y);
    for (int x = 0; x < image.width; ++x, dst += channels) {
      const StraightColor c = Unpremultiply(src[x]);
      // Alpha-less formats keep the straight colour of transparent pixels as black.
      dst[0] = c.r;
      dst[1] = c.g;
      dst[2] = c.b;
      if (keep_alpha) dst[3] = c.a;
    }
  }
  return pixbuf;
}

}  // namespace

ImageKind SniffImageKind(std::span<const uint8_t> bytes) {
  if (StartsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return ImageKind::kPng;
  if (StartsWith(bytes, {0xFF, 0xD8, 0xFF})) return ImageKind::kJpeg;
  if (StartsWith(bytes, {'G', 'I', 'F', '8'})) return ImageKind::kGif;
  if (StartsWith(bytes, {'B', 'M'})) return ImageKind::kBmp;
  // TIFF comes in two byte orders: II marks little-endian, MM big-endian, and the number 42
  // follows in that order.
  if (StartsWith(bytes, {'I', 'I', 42, 0}) || StartsWith(bytes, {'M', 'M', 0, 42})) {
    return ImageKind::kTiff;
  }
  if (StartsWith(bytes, {0, 0, 1, 0})) return ImageKind::kIco;
  return ImageKind::kUnknown;
}

std::optional<ImagePixels> DecodeWithPixbuf(const char* loader_type,
                                            std::span<const uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > kMaxEncodedBytes) return std::nullopt;
  GError* raw_error = nullptr;
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type(loader_type, &raw_error));
  GErrorPtr error(raw_error);
  if (!loader) return std::nullopt;
  LoadProgress progress;
  // The handlers are connected before the first write, because the signals fire while data is
  // being written or the loader is being closed.
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(OnSizePrepared), nullptr);
  g_signal_connect(loader.get(), "area-prepared", G_CALLBACK(OnAreaPrepared), &progress);
  g_signal_connect(loader.get(), "area-updated", G_CALLBACK(OnAreaUpdated), &progress);
  raw_error = nullptr;
  const bool written =
      gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &raw_error);
  error.reset(raw_error);
  raw_error = nullptr;
  // A loader must always be closed, also after a failed write.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &raw_error : nullptr);
  // After a failed write raw_error is null here, so this only frees the error of that write.
  error.reset(raw_error);
  if (!written || !closed) return std::nullopt;
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  // If area-prepared never came, both counts are 0 and agree, so the height is compared as well. A
  // 100-row picture of which only 60 rows arrived has covered at 60 and is refused.
  if (!pixbuf || progress.covered != progress.rows.size() ||
      progress.rows.size() != static_cast<size_t>(gdk_pixbuf_get_height(pixbuf))) {
    return std::nullopt;
  }
  return FromPixbuf(pixbuf, std::strcmp(loader_type, "tiff") == 0);
}

std::optional<DecodedImage> DecodeImage(std::span<const uint8_t> bytes, int preferred_icon_side) {
  // Checked here too, because GIF and icon data do not go through the same check in
  // DecodeWithPixbuf.
  if (bytes.size() > kMaxEncodedBytes) return std::nullopt;
  const char* loader = nullptr;
  switch (SniffImageKind(bytes)) {
    case ImageKind::kGif:
      return DecodeGif(bytes);
    case ImageKind::kIco: {
      std::optional<ImagePixels> icon = DecodeIco(bytes, preferred_icon_side);
      if (!icon) return std::nullopt;
      DecodedImage image;
      image.frames.push_back(std::move(*icon));
      return image;
    }
    case ImageKind::kPng:
      loader = "png";
      break;
    case ImageKind::kJpeg:
      loader = "jpeg";
      break;
    case ImageKind::kBmp:
      loader = "bmp";
      break;
    case ImageKind::kTiff:
      loader = "tiff";
      break;
    case ImageKind::kUnknown:
      return std::nullopt;
  }
  // Every kind that sets no loader name has returned by now, so loader is not null.
  std::optional<ImagePixels> still = DecodeWithPixbuf(loader, bytes);
  if (!still) return std::nullopt;
  DecodedImage image;
  image.frames.push_back(std::move(*still));
  return image;
}

std::optional<std::vector<uint8_t>> EncodeImage(const ImagePixels& image, ImageFormat format,
                                                int quality) {
  if (image.empty()) return std::nullopt;
  // GIF takes its own path because gdk-pixbuf has no GIF writer.
  if (format == ImageFormat::kGif) return EncodeGif(image);
  const char* type = nullptr;
  bool keep_alpha = true;
  // Declared outside the switch because values keeps a pointer into its buffer until the save
  // call.
  std::string quality_text;
  std::vector<char*> keys;
  std::vector<char*> values;
  switch (format) {
    case ImageFormat::kJpeg:
      type = "jpeg";
      keep_alpha = false;
      quality_text = std::to_string(std::clamp(quality, 0, 100));
      keys.push_back(const_cast<char*>("quality"));
      values.push_back(quality_text.data());
      break;
    case ImageFormat::kBmp:
      type = "bmp";
      keep_alpha = false;
      break;
    case ImageFormat::kPng:
      type = "png";
      break;
    case ImageFormat::kTiff:
      type = "tiff";
      break;
    default:
      return std::nullopt;
  }
  // The save call takes no counts; it finds the end of the options by these null entries.
  keys.push_back(nullptr);
  values.push_back(nullptr);
  GObjectPtr<GdkPixbuf> pixbuf = ToPixbuf(image, keep_alpha);
  if (!pixbuf) return std::nullopt;
  gchar* buffer = nullptr;
  gsize length = 0;
  GError* raw_error = nullptr;
  const bool saved = gdk_pixbuf_save_to_bufferv(pixbuf.get(), &buffer, &length, type, keys.data(),
                                                values.data(), &raw_error);
  GErrorPtr error(raw_error);
  // GLib allocated the buffer, so g_free must release it, on the failure path as well as after the
  // copy.
  std::unique_ptr<gchar, decltype(&g_free)> owned(buffer, &g_free);
  if (!saved || !buffer) return std::nullopt;
  return std::vector<uint8_t>(buffer, buffer + length);
}

}  // namespace gfx
