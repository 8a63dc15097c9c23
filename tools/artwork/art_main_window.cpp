// The main window's pictures: drawn for the navy background, white text and blue buttons.
#include "tools/artwork/art_palette.h"
#include "tools/artwork/art_pictures.h"
#include "tools/artwork/art_shapes.h"

#include <cmath>

namespace artwork {
namespace {

using namespace palette;

// The mark takes a square of side h, so at 12 high the name starts at x = 16. That size is below
// ProductMark's limit of 20, so the mark appears without its cast signal.
void Logo(cairo_t* cr, int, int h) {
  ProductMark(cr, 0, 0, h);
  Text(cr, "ORVANE", 11, true, kWhite, h + 4, 0, 80, h, TextAlign::kLeft, 1.2);
}

// Rounding h / 2 down starts the bar on a whole pixel for odd heights too. At 10 high it covers y
// from 5 to 6.5.
void Minimise(cairo_t* cr, int w, int h) {
  SetColor(cr, kWhite, 0.85);
  cairo_rectangle(cr, 1, std::floor(h / 2.0), w - 2, 1.5);
  cairo_fill(cr);
}

// At 12 pixels the arms end at 1.5 and 10.5. The round caps add 0.7, which still fits the picture.
void Close(cairo_t* cr, int w, int h) { Cross(cr, w / 2.0, h / 2.0, w / 2.0 - 1.5, 1.4, kWhite); }

// A ring around a letter i. At 14 wide the radius is 6.25 and the stroke adds 0.6, so the ring
// ends at 6.85, just inside the half width of 7. The dot and stem have fixed heights made for this
// size, so a taller picture would leave them off centre.
void About(cairo_t* cr, int w, int h) {
  const double r = w / 2.0 - 0.75;
  SetColor(cr, kMuted);
  cairo_set_line_width(cr, 1.2);
  cairo_arc(cr, w / 2.0, h / 2.0, r, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_arc(cr, w / 2.0, 4.2, 0.9, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_rectangle(cr, w / 2.0 - 0.65, 6, 1.3, 4.5);
  cairo_fill(cr);
}

// A disc with a plus made of two crossing bars. The bars keep 6.5 units from each edge, which
// gives arms 11 long at 24 pixels. A side of 13 or less would leave them no length.
void AddButton(cairo_t* cr, int w, int h, uint32_t fill, uint32_t mark) {
  cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 0.5, 0, 2 * M_PI);
  SetColor(cr, fill);
  cairo_fill(cr);
  SetColor(cr, mark);
  cairo_rectangle(cr, w / 2.0 - 0.9, 6.5, 1.8, h - 13);
  cairo_rectangle(cr, 6.5, h / 2.0 - 0.9, w - 13, 1.8);
  cairo_fill(cr);
}
void AddNormal(cairo_t* cr, int w, int h) { AddButton(cr, w, h, kBlue, kWhite); }
void AddDisabled(cairo_t* cr, int w, int h) { AddButton(cr, w, h, kDisabled, kDisabledMark); }

// Most measures here are fixed for a 12 by 13 picture, and the height is not read at all. The
// grooves are painted in kNavy, the main window's background, so they look cut through the bin; on
// another background they would show as dark bars.
void DeleteDevice(cairo_t* cr, int w, int) {
  // A small bin: lid with handle, then a tapered body with two grooves.
  SetColor(cr, kMuted);
  cairo_rectangle(cr, 4.5, 0.5, 3, 1.2);
  cairo_rectangle(cr, 0.5, 2, w - 1, 1.4);
  cairo_fill(cr);
  cairo_move_to(cr, 1.8, 4.2);
  cairo_line_to(cr, w - 1.8, 4.2);
  cairo_line_to(cr, w - 2.6, 12.6);
  cairo_line_to(cr, 2.6, 12.6);
  cairo_close_path(cr);
  cairo_fill(cr);
  SetColor(cr, kNavy);
  cairo_rectangle(cr, 4.4, 6, 1, 5);
  cairo_rectangle(cr, 6.6, 6, 1, 5);
  cairo_fill(cr);
}

// An alpha of 0.06 only tints the row and does not cover it.
void ListHover(cairo_t* cr, int w, int h) {
  SetColor(cr, kWhite, 0.06);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
}

// A blue wash at 0.28 with a solid bar, 3 wide, at the left edge. The colour is set a second time
// because the wash's alpha would otherwise still apply to the bar.
void ListSelected(cairo_t* cr, int w, int h) {
  SetColor(cr, kBlue, 0.28);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  SetColor(cr, kBlue);
  cairo_rectangle(cr, 0, 0, 3, h);
  cairo_fill(cr);
}

// The groove is 4 wide and centred, from x = 4 to 8 in the 12-wide picture.
void ScrollTrack(cairo_t* cr, int w, int h) {
  SetColor(cr, kWhite, 0.05);
  cairo_rectangle(cr, w / 2.0 - 2, 0, 4, h);
  cairo_fill(cr);
}

// One unit wider than the track, so it overlaps the groove by half a unit on both sides. A radius
// of half its width makes the ends semicircles.
void ScrollThumb(cairo_t* cr, int w, int h) {
  SetColor(cr, kMuted);
  RoundedRect(cr, w / 2.0 - 2.5, 0, 5, h, 2.5);
  cairo_fill(cr);
}

// The searching page: a screen sending out waves, the search in progress.
void Searching(cairo_t* cr, int w, int h) {
  // The backing disc follows the picture's centre, (58, 47) at 116 by 94, and leaves 2 pixels
  // above and below. The drawings on it use fixed coordinates, so another picture size would pull
  // them apart.
  cairo_arc(cr, w / 2.0, h / 2.0, 45, 0, 2 * M_PI);
  SetColor(cr, kNavyLight, 0.55);
  cairo_fill(cr);
  Monitor(cr, 24, 30, 56, 42, 0x3A5A8C, 0x0D2A5E);
  // At 16 units the mark is centred on x = 52, the middle of the monitor, which spans 24 to 80. It
  // is drawn after the monitor, whose glass would otherwise hide it.
  ProductMark(cr, 44, 41, 16);
  // Arcs of radius 9, 17 and 25 around (72, 34). The dot drawn next marks their common centre.
  CastWaves(cr, 72, 34, 9, 8, 3, 2.4, kBlue);
  cairo_arc(cr, 72, 34, 2.6, 0, 2 * M_PI);
  SetColor(cr, kSky);
  cairo_fill(cr);
  (void)h;
}

// The nothing-found page: a dim screen whose waves find no one.
void NothingFound(cairo_t* cr, int w, int h) {
  // Disc, monitor and waves keep the places they have in Searching, so the two pages line up. Move
  // them in both functions together.
  cairo_arc(cr, w / 2.0, h / 2.0, 45, 0, 2 * M_PI);
  SetColor(cr, kNavyLight, 0.4);
  cairo_fill(cr);
  Monitor(cr, 24, 30, 56, 42, 0x34405C, 0x101C3A);
  // CastWaves sets round caps, which lengthen a dash by half the line width at each end. With a
  // width of 2, the 2.5 on and 3 off show as 4.5 on and 1 off.
  cairo_set_dash(cr, (const double[]){2.5, 3}, 2, 0);
  CastWaves(cr, 72, 34, 9, 8, 3, 2, kDisabledMark, 0.8);
  // The dash pattern stays on the context until it is cleared, and would break up later strokes.
  cairo_set_dash(cr, nullptr, 0, 0);
  // A question badge on the screen.
  cairo_arc(cr, 52, 48, 9, 0, 2 * M_PI);
  SetColor(cr, kMuted);
  cairo_fill(cr);
  // The 18 by 18 box is the square around the badge, whose centre is (52, 48) and radius 9, so
  // centring in the box centres the mark on the badge.
  Text(cr, "?", 13, true, kNavy, 43, 39, 18, 18, TextAlign::kCentre);
}

// A radius of half the shape's height turns the ends into semicircles: 16.5 for a 34-high button.
void StartButton(cairo_t* cr, int w, int h, uint32_t fill) {
  RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, (h - 1) / 2.0);
  SetColor(cr, fill);
  cairo_fill(cr);
}
void StartNormal(cairo_t* cr, int w, int h) { StartButton(cr, w, h, kBlue); }
void StartHover(cairo_t* cr, int w, int h) { StartButton(cr, w, h, kBlueHover); }
void StartPressed(cairo_t* cr, int w, int h) { StartButton(cr, w, h, kBluePressed); }
void StartDisabled(cairo_t* cr, int w, int h) { StartButton(cr, w, h, kDisabled); }

// The stop button carries red text, so it is a light pill with a red rim.
void StopButton(cairo_t* cr, int w, int h) {
  // The rim is 1.5 wide and centred on a path 1 unit in, so its outer edge stays 0.25 inside the
  // picture.
  RoundedRect(cr, 1, 1, w - 2, h - 2, (h - 2) / 2.0);
  SetColor(cr, kWhite);
  cairo_fill_preserve(cr);
  SetColor(cr, kRed);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

// The floating stop button shown while the desktop is shared.
void Floating(cairo_t* cr, int w, int h, uint32_t fill) {
  // The shadow goes first and sits 1 unit lower. At 46 pixels it ends at y = 45 while the disc
  // with its rim ends at 44.5, so only a thin edge shows below.
  cairo_arc(cr, w / 2.0, h / 2.0 + 1, w / 2.0 - 2, 0, 2 * M_PI);
  SetColor(cr, 0x000000, 0.25);
  cairo_fill(cr);
  // The radius of 20.5 is the middle of the 2-wide rim, which therefore covers 19.5 to 21.5. The
  // path is kept after the fill so that the same circle can be stroked.
  cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 2.5, 0, 2 * M_PI);
  SetColor(cr, fill);
  cairo_fill_preserve(cr);
  SetColor(cr, kWhite, 0.9);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  RoundedRect(cr, w / 2.0 - 7, h / 2.0 - 7, 14, 14, 2.5);
  SetColor(cr, kWhite);
  cairo_fill(cr);
}
void FloatingNormal(cairo_t* cr, int w, int h) { Floating(cr, w, h, kRed); }
void FloatingHover(cairo_t* cr, int w, int h) { Floating(cr, w, h, kRedHover); }
void FloatingPressed(cairo_t* cr, int w, int h) { Floating(cr, w, h, kRedPressed); }

}  // namespace

// The number at the end of a file name repeats the entry's id, so change both together. Sizes are
// not free to change everywhere: DeleteDevice, Searching and NothingFound draw largely at fixed
// coordinates.
std::vector<Picture> MainWindowPictures() {
  return {
      {104, "logo_104.png", 90, 12, Logo},
      {107, "minimise_107.png", 12, 10, Minimise},
      {149, "close_149.png", 12, 12, Close},
      {159, "about_159.png", 14, 14, About},
      {145, "add_145.png", 24, 24, AddNormal},
      {148, "add_disabled_148.png", 24, 24, AddDisabled},
      {146, "delete_device_146.png", 12, 13, DeleteDevice},
      {142, "item_hover_142.png", 260, 30, ListHover},
      {118, "item_selected_118.png", 260, 30, ListSelected},
      {137, "scroll_track_137.png", 12, 40, ScrollTrack},
      {138, "scroll_thumb_138.png", 12, 40, ScrollThumb},
      {128, "searching_128.png", 116, 94, Searching},
      {119, "nothing_found_119.png", 116, 94, NothingFound},
      {166, "start_166.png", 115, 34, StartNormal},
      {167, "start_hover_167.png", 115, 34, StartHover},
      {168, "start_pressed_168.png", 115, 34, StartPressed},
      {169, "start_disabled_169.png", 115, 34, StartDisabled},
      {170, "stop_170.png", 115, 34, StopButton},
      {123, "floating_stop_123.png", 46, 46, FloatingNormal},
      {124, "floating_stop_hover_124.png", 46, 46, FloatingHover},
      {121, "floating_stop_pressed_121.png", 46, 46, FloatingPressed},
  };
}

}  // namespace artwork
