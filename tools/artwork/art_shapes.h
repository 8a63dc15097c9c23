#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

// Small drawing helpers shared by the pictures.
namespace artwork {

void SetColor(cairo_t* cr, uint32_t rgb, double alpha = 1.0);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
// A diagonal cross centred on (cx, cy) whose arms reach `half` from the centre.
void Cross(cairo_t* cr, double cx, double cy, double half, double line_width, uint32_t rgb);

enum class TextAlign { kLeft, kCentre };
// Text in the CJK face, vertically centred in the box; `px` is the pixel size.
void Text(cairo_t* cr, const std::string& text, double px, bool bold, uint32_t rgb, double x,
          double y, double w, double h, TextAlign align, double letter_spacing = 0);

// The product mark: a rounded blue square holding a white screen that casts waves. `size` is
// the square's side; the mark is pixel-aligned when x, y and size are whole numbers.
void ProductMark(cairo_t* cr, double x, double y, double size);

// A screen (monitor) outline with its stand, as the illustrations draw it.
void Monitor(cairo_t* cr, double x, double y, double w, double h, uint32_t frame, uint32_t glass);

// Quarter-circle waves from (cx, cy) opening up and to the right, like a cast signal.
void CastWaves(cairo_t* cr, double cx, double cy, double first_radius, double step, int count,
               double line_width, uint32_t rgb, double alpha = 1.0);

}  // namespace artwork
