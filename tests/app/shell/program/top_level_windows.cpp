/*
 * Takes a snapshot of the visible, window-managed children of the root window over a short-lived X
 * connection, and picks one of them by size. Separately, it measures how far drawn pixels reach
 * across an image surface. Each lookup queries the server again, so an id it returns may already
 * belong to a window that has gone.
 */
#include "tests/app/shell/program/top_level_windows.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>

#include "tests/app/shell/program/windows_may_vanish.h"

namespace program_testing {

namespace {

std::vector<TopLevel> ViewableChildrenOfRoot(Display* display) {
  std::vector<TopLevel> found;
  // Its destructor syncs on `display`, so this scope has to end before the caller closes the
  // connection.
  const WindowsMayVanish guard(display);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
    return found;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    // A window destroyed since the listing makes the call return zero and is skipped like a hidden
    // one.
    if (!XGetWindowAttributes(display, children[i], &attributes) ||
        attributes.map_state != IsViewable || attributes.override_redirect)
      continue;
    found.push_back({children[i], attributes.x, attributes.y, attributes.width, attributes.height});
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

std::vector<TopLevel> ViewableTopLevels() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return {};
  std::vector<TopLevel> found = ViewableChildrenOfRoot(display);
  XCloseDisplay(display);
  return found;
}

TopLevel ViewableOfSize(int width, int height) {
  TopLevel match;
  // No early exit: the list runs bottom to top, so the last match is the topmost. Without a match
  // the id stays 0.
  for (const TopLevel& window : ViewableTopLevels())
    if (window.width == width && window.height == height) match = window;
  return match;
}

TopLevel ViewableAtLeast(int width, int height) {
  TopLevel match;
  for (const TopLevel& window : ViewableTopLevels())
    if (window.width >= width && window.height >= height) match = window;
  return match;
}

bool InkColumns(cairo_surface_t* surface, int top, int bottom, unsigned background, int threshold,
                int* left, int* right) {
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  *left = width;
  *right = -1;
  for (int y = std::max(top, 0); y < std::min(bottom, height); ++y) {
    // The stride counts bytes and may exceed width * 4, so the row is found before the cast.
    const auto* row = reinterpret_cast<const unsigned*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      bool ink = false;
      // Blue, green and red are compared, alpha is not. With background 0xFFFFFF and threshold 40,
      // a channel of 200 differs by 55 and counts as ink.
      for (int shift : {0, 8, 16}) {
        const int channel = static_cast<int>((row[x] >> shift) & 0xFF);
        ink |= std::abs(channel - static_cast<int>((background >> shift) & 0xFF)) > threshold;
      }
      if (!ink) continue;
      *left = std::min(*left, x);
      *right = std::max(*right, x);
    }
  }
  // Without ink `*right` is still -1 and `*left` equals the width.
  return *right >= 0;
}

}  // namespace program_testing
