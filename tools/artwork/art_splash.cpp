// The splash window: a navy backdrop with the product mark and name.
#include "tools/artwork/art_palette.h"
#include "tools/artwork/art_pictures.h"
#include "tools/artwork/art_shapes.h"

#include <cmath>

namespace artwork {
namespace {

using namespace palette;

void Backdrop(cairo_t* cr, int w, int h) {
  // The gradient runs from the top left corner to the bottom right. Its first stop spells out the
  // same colour as kNavy, so a change there has to be repeated here.
  cairo_pattern_t* glow = cairo_pattern_create_linear(0, 0, w, h);
  cairo_pattern_add_color_stop_rgb(glow, 0, 0x00 / 255.0, 0x10 / 255.0, 0x31 / 255.0);
  cairo_pattern_add_color_stop_rgb(glow, 1, 0x06 / 255.0, 0x2A / 255.0, 0x6A / 255.0);
  cairo_set_source(cr, glow);
  cairo_paint(cr);
  cairo_pattern_destroy(glow);
  // Wide cast waves rising from the lower right corner.
  cairo_save(cr);
  // The negative x scale mirrors CastWaves so that the waves open to the left. Moving the origin
  // first, to (270, 190) at 300 by 180, keeps that offset itself unmirrored.
  cairo_translate(cr, w - 30, h + 10);
  cairo_scale(cr, -1, 1);
  CastWaves(cr, 0, 0, 40, 28, 5, 10, kBlue, 0.10);
  cairo_restore(cr);
  SetColor(cr, kBlue);
  cairo_rectangle(cr, 0, h - 3, w, 3);
  cairo_fill(cr);
}

// At 33 high the waves start at x = 35 with radii 6, 12 and 18. The widest ends at 53 plus half
// its line, exactly the picture's width of 54.
void MarkWithWaves(cairo_t* cr, int, int h) {
  ProductMark(cr, 0, 0, h);
  CastWaves(cr, h + 2, h * 0.72, 6, 6, 3, 2, kSky);
}

void Name(cairo_t* cr, int w, int h) {
  Text(cr, "Orvane无线投屏", 22, true, kWhite, 0, 0, w, h, TextAlign::kLeft);
}

}  // namespace

std::vector<Picture> SplashPictures() {
  return {
      {125, "splash_bk_125.png", 300, 180, Backdrop},
      {126, "splash_mark_126.png", 54, 33, MarkWithWaves},
      {127, "splash_name_127.png", 175, 35, Name},
  };
}

}  // namespace artwork
