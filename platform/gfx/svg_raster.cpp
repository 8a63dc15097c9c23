/*
 * Turns SVG bytes into premultiplied pixels through librsvg, whose two entry points are looked up
 * at run time. Parse checks the input size, gets the function table and wraps the parsed handle in
 * a document; Render then draws that handle through cairo straight into the vector of an
 * ImagePixels. Parse fails without the table, so a live document implies that Render can use it.
 */
#include "platform/gfx/svg_raster.h"

#include "platform/win/code_library.h"

#include <librsvg/rsvg.h>

namespace gfx {

namespace {

// librsvg is loaded with the first SVG, not at start-up: most runs draw none.
struct RsvgCalls {
  decltype(&rsvg_handle_new_from_stream_sync) new_from_stream_sync;
  decltype(&rsvg_handle_render_document) render_document;
};

std::optional<RsvgCalls> LoadRsvg() {
  // Pinned: librsvg registers GObject types, and documents may be released during exit.
  const std::unique_ptr<CodeLibrary> library = CodeLibrary::LoadPinned("librsvg-2.so.2", nullptr);
  if (!library) return std::nullopt;
  const RsvgCalls calls{
      library->Find<decltype(rsvg_handle_new_from_stream_sync)>("rsvg_handle_new_from_stream_sync"),
      library->Find<decltype(rsvg_handle_render_document)>("rsvg_handle_render_document")};
  // A partly filled table counts as a failed load, so callers test only the table pointer.
  if (!calls.new_from_stream_sync || !calls.render_document) return std::nullopt;
  return calls;
}

// Null when librsvg or one of its calls is missing. Any thread; loaded once.
const RsvgCalls* Rsvg() {
  // Concurrent first callers wait for one initialisation; a failed load is kept too and not tried
  // again.
  static const std::optional<RsvgCalls> calls = LoadRsvg();
  return calls ? &*calls : nullptr;
}

}  // namespace

SvgDocument::SvgDocument(RsvgHandle* handle) : handle_(handle) {}

std::unique_ptr<SvgDocument> SvgDocument::Parse(std::span<const uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > kMaxEncodedBytes) return nullptr;
  const RsvgCalls* rsvg = Rsvg();
  if (!rsvg) return nullptr;
  // g_bytes_new copies the input, so the caller's span need not outlive this call.
  std::unique_ptr<GBytes, decltype(&g_bytes_unref)> data(g_bytes_new(bytes.data(), bytes.size()),
                                                         &g_bytes_unref);
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(data.get()));
  GError* raw_error = nullptr;
  RsvgHandle* handle = rsvg->new_from_stream_sync(stream.get(), nullptr, RSVG_HANDLE_FLAGS_NONE,
                                                  nullptr, &raw_error);
  // Takes over the error, if one was set, so that every return path frees it.
  GErrorPtr error(raw_error);
  if (!handle) return nullptr;
  return std::unique_ptr<SvgDocument>(new SvgDocument(handle));
}

std::optional<ImagePixels> SvgDocument::Render(int width, int height) const {
  ImagePixels image;
  if (!image.Allocate(width, height)) return std::nullopt;
  // The surface borrows the vector's memory, so the image must not be resized while drawing goes
  // on.
  CairoSurfacePtr surface(
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image.data.data()),
                                          CAIRO_FORMAT_ARGB32, width, height, image.stride));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  CairoPtr cr(cairo_create(surface.get()));
  const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
  GError* raw_error = nullptr;
  // A document exists only once librsvg is loaded.
  const bool rendered = Rsvg()->render_document(handle_.get(), cr.get(), &viewport, &raw_error);
  GErrorPtr error(raw_error);
  // Ends drawing and flushes the surface, so that the finished pixels are in the vector before it
  // is returned.
  cr.reset();
  cairo_surface_flush(surface.get());
  if (!rendered) return std::nullopt;
  return image;
}

}  // namespace gfx
