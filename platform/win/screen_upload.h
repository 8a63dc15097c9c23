#pragma once

// Puts a window's pixels on the X server now, straight into the window: no intermediate pixmap
// and no server-side compositing of the frame. UI thread only.

#include <cairo.h>
#include <gdk/gdk.h>

#include <memory>

// The image a window's pixels pass through on their way to the server (in shared memory where
// the server offers it), kept from one upload to the next.
class ScreenStaging {
 public:
  // The staging image for `target`'s size; null when none can be made.
  cairo_surface_t* For(cairo_surface_t* target, int width, int height);

 private:
  struct Release {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  };
  std::unique_ptr<cairo_surface_t, Release> image_;
};

// Copies `area` (window coordinates) of `pixels` (a 32-bit premultiplied ARGB image of the
// window's size) into `window` with every channel scaled by alpha / 255, as painting the image
// with that alpha onto the window would, and flushes. False when the window is not an X window
// or its surface cannot be had.
bool UploadToWindow(GdkWindow* window, cairo_surface_t* pixels, const cairo_region_t* area,
                    unsigned char alpha, ScreenStaging& staging);
