/*
 * Turns what the X server shows into PNG files. The calls build on each other: a window's
 * rectangle becomes a screen area, the area a cairo surface, the surface a file. Failure travels
 * back as a null surface or an empty path.
 */
#include "tests/support/screenshot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <filesystem>

#include "platform/win/host_window.h"

cairo_surface_t* CaptureScreenArea(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  // Reading from the root window gives the pixels as composed on screen, so whatever covers the
  // area is captured too.
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  cairo_surface_t* surface = nullptr;
  if (image != nullptr) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // The stride is in bytes and may exceed width * 4, so each row's start is computed on the byte
    // pointer before the cast.
    for (int row = 0; row < height; ++row) {
      auto* out = reinterpret_cast<uint32_t*>(data + row * stride);
      for (int col = 0; col < width; ++col) {
        // The bits above the 24 colour bits are not dependable alpha, so they are replaced by full
        // opacity: 0x00336699 becomes 0xFF336699.
        out[col] = 0xFF000000u | (static_cast<uint32_t>(XGetPixel(image, col, row)) & 0xFFFFFF);
      }
    }
    // Cairo has to be told that the pixels were written behind its back before the surface is used
    // again.
    cairo_surface_mark_dirty(surface);
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return surface;
}

std::string SaveArtifactPng(cairo_surface_t* surface, const std::string& name) {
  // A name may hold a slash: "a/b" becomes a/b.png, which is why the parent directory is created
  // below. Any ".." is refused, even inside a word.
  if (surface == nullptr || name.empty() || name.find("..") != std::string::npos) return {};
  const std::filesystem::path path = std::filesystem::path(TEST_ARTIFACT_DIR) / (name + ".png");
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  // The error code is tested, not the return value, which is also false when the directory already
  // exists.
  if (error) return {};
  if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) return {};
  return path.string();
}

std::string SaveScreenArtifact(int x, int y, int width, int height, const std::string& name) {
  cairo_surface_t* surface = CaptureScreenArea(x, y, width, height);
  if (surface == nullptr) return {};
  std::string path = SaveArtifactPng(surface, name);
  cairo_surface_destroy(surface);
  return path;
}

std::string SaveWindowArtifact(HWND hwnd, const std::string& name) {
  RECT r;
  if (!GetWindowRect(hwnd, &r)) return {};
  return SaveScreenArtifact(r.left, r.top, r.right - r.left, r.bottom - r.top, name);
}
