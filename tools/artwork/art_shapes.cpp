/*
 * Draws the basic shapes, text and emblem that the pictures are composed of, on a cairo context
 * the caller owns. RoundedRect only adds a path, leaving the caller to fill or stroke it, while
 * the larger shapes paint themselves by way of SetColor, RoundedRect and CastWaves. The context is
 * shared state: colour, line width and line cap stay as the last helper set them, so callers set
 * their own before drawing. ProductMark is the exception, as it saves and restores the context
 * around its scaling.
 */
#include "tools/artwork/art_shapes.h"

#include "tools/artwork/art_palette.h"

#include <pango/pangocairo.h>

#include <cmath>

namespace artwork {

// Splits 0xRRGGBB into bytes and scales them to cairo's 0 to 1 range: 0x0178D7 gives 1/255,
// 120/255 and 215/255.
void SetColor(cairo_t* cr, uint32_t rgb, double alpha) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                        (rgb & 0xFF) / 255.0, alpha);
}

// Four quarter arcs run clockwise from the top right corner, and cairo joins each to the next with
// a straight side. The radius is capped at half the shorter side, as larger arcs would overlap.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
  const double r = std::min(radius, std::min(w, h) / 2);
  // Without a new sub-path, cairo would draw a line from any current point to the first arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The round caps reach half the line width beyond the arms, so callers must leave that much
// margin.
void Cross(cairo_t* cr, double cx, double cy, double half, double line_width, uint32_t rgb) {
  SetColor(cr, rgb);
  cairo_set_line_width(cr, line_width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, cx - half, cy - half);
  cairo_line_to(cr, cx + half, cy + half);
  cairo_move_to(cr, cx + half, cy - half);
  cairo_line_to(cr, cx - half, cy + half);
  cairo_stroke(cr);
}

// Lays the text out with Pango, measures it, then moves it into the box. The width matters only
// for kCentre; the text is neither wrapped nor clipped to the box.
void Text(cairo_t* cr, const std::string& text, double px, bool bold, uint32_t rgb, double x,
          double y, double w, double h, TextAlign align, double letter_spacing) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Micro Hei");
  // An absolute size is in device units rather than points, so the font resolution does not change
  // it.
  pango_font_description_set_absolute_size(font, px * PANGO_SCALE);
  pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout, font);
  if (letter_spacing != 0) {
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(
        attributes, pango_attr_letter_spacing_new(static_cast<int>(letter_spacing * PANGO_SCALE)));
    pango_layout_set_attributes(layout, attributes);
    // The layout holds its own reference to the list, so ours is dropped here.
    pango_attr_list_unref(attributes);
  }
  pango_layout_set_text(layout, text.c_str(), -1);
  PangoRectangle ink;
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  const double left = align == TextAlign::kCentre ? x + (w - logical.width) / 2 : x;
  // Centre the ink, not the line box, so short words sit in the middle of their box.
  const double top = y + (h - ink.height) / 2 - ink.y;
  SetColor(cr, rgb);
  cairo_move_to(cr, std::round(left), std::round(top));
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(font);
  g_object_unref(layout);
}

void ProductMark(cairo_t* cr, double x, double y, double size) {
  const double u = size / 32;  // the mark is designed on a 32-unit grid
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, u, u);
  RoundedRect(cr, 1, 1, 30, 30, 7);
  SetColor(cr, palette::kBrand);
  cairo_fill(cr);
  // The screen, its neck and its foot.
  SetColor(cr, palette::kWhite);
  RoundedRect(cr, 8, 9, 16, 12, 1.5);
  cairo_fill(cr);
  cairo_rectangle(cr, 14.5, 21, 3, 2);
  cairo_rectangle(cr, 11, 23, 10, 1.5);
  cairo_fill(cr);
  // The cast signal from the screen's lower-left corner; too fine to read on the smallest icons.
  if (size < 20) {
    // The early way out must restore too, or the caller would go on drawing in the mark's scaled
    // grid.
    cairo_restore(cr);
    return;
  }
  cairo_arc(cr, 9.5, 19.5, 1.3, 0, 2 * M_PI);
  SetColor(cr, palette::kBrand);
  cairo_fill(cr);
  CastWaves(cr, 9.5, 19.5, 3.2, 2.6, 2, 1.3, palette::kBrand);
  cairo_restore(cr);
}

// The stand takes 16% of the height: 6.72 of 42, leaving 35.28 for the screen. The glass is inset
// by 3 on each side, so the width and the screen's height must both exceed 6.
void Monitor(cairo_t* cr, double x, double y, double w, double h, uint32_t frame, uint32_t glass) {
  const double stand = h * 0.16;
  RoundedRect(cr, x, y, w, h - stand, 3);
  SetColor(cr, frame);
  cairo_fill(cr);
  RoundedRect(cr, x + 3, y + 3, w - 6, h - stand - 6, 1.5);
  SetColor(cr, glass);
  cairo_fill(cr);
  SetColor(cr, frame);
  cairo_rectangle(cr, x + w / 2 - w * 0.06, y + h - stand, w * 0.12, stand * 0.6);
  cairo_fill(cr);
  // The foot starts 0.45 of the stand above the bottom and the neck ends at 0.4, so they overlap
  // and no gap shows.
  RoundedRect(cr, x + w * 0.3, y + h - stand * 0.45, w * 0.4, stand * 0.45, stand * 0.2);
  cairo_fill(cr);
}

// With y growing downwards, the angles from -90 degrees to 0 are the upper right quarter. Radii
// grow by step: 9, 8 and 3 waves give 9, 17 and 25. A step wider than the line keeps the waves
// apart.
void CastWaves(cairo_t* cr, double cx, double cy, double first_radius, double step, int count,
               double line_width, uint32_t rgb, double alpha) {
  SetColor(cr, rgb, alpha);
  cairo_set_line_width(cr, line_width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < count; ++i) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, first_radius + i * step, -M_PI / 2, 0);
    cairo_stroke(cr);
  }
}

}  // namespace artwork
