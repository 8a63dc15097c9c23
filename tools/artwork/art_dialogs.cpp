// Pictures of the white dialogs: message boxes, the about window, the add-device history and
// the tray menu.
#include "tools/artwork/art_palette.h"
#include "tools/artwork/art_pictures.h"
#include "tools/artwork/art_shapes.h"

#include <cmath>

namespace artwork {
namespace {

using namespace palette;

// Square corners: the menu draws it as a nine-grid at device scale.
void TrayMenu(cairo_t* cr, int w, int h) {
  // Paint covers all the pixels, corners included. The rectangle then runs from 0.5 to 31.5 in the
  // 32-pixel picture, so its 1-wide stroke fills the outermost row and column exactly instead of
  // smearing over two.
  SetColor(cr, kWhite);
  cairo_paint(cr);
  SetColor(cr, kMenuBorder);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
  cairo_stroke(cr);
}

// Serves both close marks, since the arms follow the width: 3 units from the centre at 8 pixels, 4
// at 10. The 1-unit margin leaves room for the round caps, which reach 0.6 past the ends.
void SmallClose(cairo_t* cr, int w, int h) {
  Cross(cr, w / 2.0, h / 2.0, w / 2.0 - 1, 1.2, kGreyText);
}

// The path is filled first and stroked second. In the other order the white would cover the inner
// half of the border. Nothing is painted outside the rounded corners.
void DialogBackground(cairo_t* cr, int w, int h) {
  RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 6);
  SetColor(cr, kWhite);
  cairo_fill_preserve(cr);
  SetColor(cr, kGreyBorder);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// Affirm buttons carry blue text: white faces with a blue rim.
void OutlineButton(cairo_t* cr, int w, int h, uint32_t fill) {
  // The half-pixel inset keeps the 1-wide rim inside the picture and on whole pixels along the
  // straight sides.
  RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 4);
  SetColor(cr, fill);
  cairo_fill_preserve(cr);
  SetColor(cr, kBlue);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}
void AffirmNormal(cairo_t* cr, int w, int h) { OutlineButton(cr, w, h, kWhite); }
void AffirmHover(cairo_t* cr, int w, int h) { OutlineButton(cr, w, h, 0xEAF4FD); }
void AffirmPressed(cairo_t* cr, int w, int h) { OutlineButton(cr, w, h, 0xD2E7F9); }

// Buttons with white text: filled blue faces.
void FilledButton(cairo_t* cr, int w, int h, uint32_t fill) {
  // With no rim to stroke, the shape needs no inset and reaches the picture's edges.
  RoundedRect(cr, 0, 0, w, h, 4);
  SetColor(cr, fill);
  cairo_fill(cr);
}
void CancelNormal(cairo_t* cr, int w, int h) { FilledButton(cr, w, h, kBlue); }
void CancelHover(cairo_t* cr, int w, int h) { FilledButton(cr, w, h, kBlueHover); }
void CancelPressed(cairo_t* cr, int w, int h) { FilledButton(cr, w, h, kBluePressed); }
void LogButton(cairo_t* cr, int w, int h) { FilledButton(cr, w, h, kBlue); }

// A chevron pointing down, as y grows downwards: in the 16 by 25 picture it runs (4, 10.5), (8,
// 14.5), (12, 10.5). Its size is fixed and only its position follows the picture.
void HistoryArrow(cairo_t* cr, int w, int h) {
  SetColor(cr, 0x777777);
  cairo_set_line_width(cr, 1.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, w / 2.0 - 4, h / 2.0 - 2);
  cairo_line_to(cr, w / 2.0, h / 2.0 + 2);
  cairo_line_to(cr, w / 2.0 + 4, h / 2.0 - 2);
  cairo_stroke(cr);
}

}  // namespace

// The affirm faces differ in size, 107 by 36 at rest and 115 by 35 otherwise. OutlineButton takes
// its measures from the entry, so a size can be changed here alone.
std::vector<Picture> DialogPictures() {
  return {
      {111, "menu_bk_111.png", 32, 32, TrayMenu},
      {143, "small_close_143.png", 8, 8, SmallClose},
      {161, "about_close_161.png", 10, 10, SmallClose},
      {165, "dialog_bk_165.png", 284, 130, DialogBackground},
      {151, "affirm_151.png", 107, 36, AffirmNormal},
      {152, "affirm_hover_152.png", 115, 35, AffirmHover},
      {153, "affirm_pressed_153.png", 115, 35, AffirmPressed},
      {154, "cancel_154.png", 105, 34, CancelNormal},
      {155, "cancel_hover_155.png", 105, 34, CancelHover},
      {156, "cancel_pressed_156.png", 105, 34, CancelPressed},
      {163, "log_button_163.png", 170, 35, LogButton},
      {164, "history_arrow_164.png", 16, 25, HistoryArrow},
  };
}

}  // namespace artwork
