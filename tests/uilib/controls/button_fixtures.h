#pragma once

#include <cairo.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <string>

#include "platform/gfx/gdiplus.h"
#include "uilib/base/rect.h"
#include "uilib/render/cx_graphics.h"

namespace buttontest {

// The test program's own folder under the temp folder ($TMPDIR), removed with its files when
// the program ends.
class FixtureFolder {
 public:
  FixtureFolder() {
    gchar* made = g_dir_make_tmp("button-test-XXXXXX", nullptr);
    if (made) path_ = made;
    g_free(made);
  }
  ~FixtureFolder() {
    if (path_.empty()) return;
    if (GDir* dir = g_dir_open(path_.c_str(), 0, nullptr)) {
      while (const gchar* name = g_dir_read_name(dir)) g_unlink((path_ + "/" + name).c_str());
      g_dir_close(dir);
    }
    g_rmdir(path_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline const std::string& FixtureFolderPath() {
  static FixtureFolder folder;
  return folder.path();
}

// A PNG file of w x h in one colour (ARGB), kept for the test program's life; its path.
inline std::wstring SolidPngFile(int w, int h, uint32_t argb) {
  const std::string path = FixtureFolderPath() + "/" + std::to_string(w) + "x" + std::to_string(h) +
                           "-" + std::to_string(argb) + ".png";
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                        (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  return std::wstring(path.begin(), path.end());
}

// An off-screen surface of w x h and its render context.
struct Canvas {
  Canvas(int w, int h)
      : bitmap(w, h), g(CxGraphics::CxGraphicsOnBitmap(&bitmap, RECT{0, 0, w, h})) {}
  uint32_t At(int x, int y) {
    g.Flush();
    Gdiplus::Color colour;
    bitmap.GetPixel(x, y, &colour);
    return colour.GetValue();
  }
  cairo_surface_t* surface() {
    g.Flush();
    return bitmap.surface();
  }
  // How many pixels of the area are close to the colour (each channel within 40).
  int CountNear(const CxRect& area, uint32_t argb) {
    g.Flush();
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        Gdiplus::Color c;
        bitmap.GetPixel(x, y, &c);
        const uint32_t v = c.GetValue();
        bool near = true;
        for (int shift : {16, 8, 0}) {
          const int a = static_cast<int>((v >> shift) & 0xFF);
          const int b = static_cast<int>((argb >> shift) & 0xFF);
          if (a - b > 40 || b - a > 40) near = false;
        }
        if (near && (v >> 24) > 0x80) ++count;
      }
    }
    return count;
  }
  Gdiplus::Bitmap bitmap;
  CxGraphics g;
};

}  // namespace buttontest
