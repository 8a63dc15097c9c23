// Timed harness: repaints of a 298 x 423 window of 20 buttons, and the cost of a nine-grid
// image blit relative to the same pieces drawn with plain cairo calls. Ours and the reference
// are interleaved round by round (bench/interleave.h); medians and spreads are printed.
#include "bench/interleave.h"
#include "platform/gfx/draw_text_flags.h"
#include "uilib/render/cx_font.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/draw_primitives.h"
#include "uilib/render/image_blits.h"
#include "uilib/render/img.h"
#include "uilib/render/plain_text.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 298;
constexpr int kHeight = 423;

// Cairo hands over the PNG in chunks, so each call must add to the string that out points to; any
// status but success would end the writing.
cairo_status_t Append(void* out, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// A 30 x 30 button skin with a border and a soft fill.
gfx::CairoSurfacePtr SkinSurface() {
  gfx::CairoSurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 30, 30));
  gfx::CairoPtr cr(cairo_create(s.get()));
  // At 0.9 alpha the fill is translucent, so drawing the skin has to blend with what lies below.
  cairo_set_source_rgba(cr.get(), 0.2, 0.5, 0.9, 0.9);
  cairo_paint(cr.get());
  cairo_set_source_rgba(cr.get(), 0.1, 0.2, 0.5, 1);
  // Cairo's default line width is 2, so the stroke reaches from -0.5 to 1.5: the outer pixel is
  // fully covered and the next one half.
  cairo_rectangle(cr.get(), 0.5, 0.5, 29, 29);
  cairo_stroke(cr.get());
  return s;
}

// Passes the surface through an in-memory PNG, so that the library's image and the plain cairo
// side start from the same picture. A failed load shows only in IsLoaded, which main checks before
// timing.
std::unique_ptr<CxImg> SkinImage(cairo_surface_t* skin) {
  std::string png;
  cairo_surface_write_to_png_stream(skin, Append, &png);
  auto img = std::make_unique<CxImg>();
  img->LoadMemory(reinterpret_cast<const uint8_t*>(png.data()), png.size(), L"");
  return img;
}

// Paints one whole frame. The graphics object, font and gradient are built anew on each call, so
// their set-up counts in the repaint time.
void PaintButtons(Gdiplus::Bitmap& frame, CxImg* skin, bool captions) {
  CxGraphics g(&frame, RECT{0, 0, kWidth, kHeight});
  CxFont font;
  font.Create(g);
  g.Clear(Gdiplus::Color(255, 255, 255, 255));
  StGradient gradient(3);
  gradient.GetColors()[0] = Gdiplus::Color(255, 250, 250, 250);
  gradient.GetColors()[1] = Gdiplus::Color(255, 230, 235, 245);
  gradient.GetColors()[2] = Gdiplus::Color(255, 210, 220, 240);
  gradient.GetPositions()[0] = 0;
  gradient.GetPositions()[1] = 0.5f;
  gradient.GetPositions()[2] = 1;
  for (int i = 0; i < 20; ++i) {
    // Two columns of ten rows: the last button, i = 19, gets col 1 and row 9, so it spans 153..290
    // by 377..412 and stays inside the frame.
    const int col = i % 2, row = i / 2;
    const int l = 8 + col * 145, t = 8 + row * 41, r = l + 137, b = t + 35;
    CxRect rect(l, t, r, b);
    FillGradientRect(g, &rect, &gradient);
    DrawImageNineGridAuto(g, l, t, r, b, false, skin, nullptr);
    DrawRoundRect(g, l, t, r - l, b - t, 8, Gdiplus::Color(255, 40, 90, 200), 1, false, true);
    DrawCapsule(g, l + 6, t + 10, 30, 14, 0, Gdiplus::Color(255, 60, 180, 90), 1, true, true);
    DrawLine(g, Gdiplus::Color(255, 200, 200, 200), l + 4, b - 3, r - 4, b - 3, 1);
    if (captions) {
      CxRect caption(l + 40, t, r - 4, b);
      DrawSimpleText(g, nullptr, nullptr, caption, L"投屏设备 Device",
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE, &font);
    }
  }
}

// The same nine pieces as DrawImageNineGridAuto for a 30 x 30 image in a 137 x 35 rect,
// drawn with cairo directly.
void PlainNineGrid(cairo_t* cr, cairo_surface_t* skin, int l, int t, int r, int b) {
  const int W = 30, H = 30, cx = 10, cy = 10;
  // Maps the source rectangle at (sx, sy) onto the target at (x, y). The clip is set before the
  // scale, so it stays in target pixels; the source is set after it, so that the scale applies to
  // the skin. Save and restore keep both from leaking into the next piece.
  auto piece = [&](double x, double y, double w, double h, double sx, double sy, double sw,
                   double sh) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w / sw, h / sh);
    cairo_set_source_surface(cr, skin, -sx, -sy);
    cairo_paint(cr);
    cairo_restore(cr);
  };
  piece(l, t, cx, cy, 0, 0, cx, cy);
  piece(r - cx, t, cx, cy, W - cx, 0, cx, cy);
  // Edges are tiled, not stretched. From l = 8 to r = 145 the gap is 18..135, which takes eleven
  // tiles of 10 and a last one cut to 7; source and target share that width, so the scale stays 1.
  for (int x = l + cx; x < r - cx; x += W - 2 * cx) {
    const int w = std::min(W - 2 * cx, r - cx - x);
    piece(x, t, w, cy, cx, 0, w, cy);
  }
  piece(l, b - cy, cx, cy, 0, H - cy, cx, cy);
  piece(r - cx, b - cy, cx, cy, W - cx, H - cy, cx, cy);
  for (int x = l + cx; x < r - cx; x += W - 2 * cx) {
    const int w = std::min(W - 2 * cx, r - cx - x);
    piece(x, b - cy, w, cy, cx, H - cy, w, cy);
  }
  // The sides tile the same way: with t = 8 and b = 43 the strips are 10 and 5 high.
  for (int y = t + cy; y < b - cy; y += H - 2 * cy) {
    const int h = std::min(H - 2 * cy, b - cy - y);
    piece(l, y, cx, h, 0, cy, cx, h);
    piece(r - cx, y, cx, h, W - cx, cy, cx, h);
  }
  // Only the centre is stretched, here from 10 x 10 to 117 x 15.
  piece(l + cx, t + cy, r - l - 2 * cx, b - t - 2 * cy, cx, cy, W - 2 * cx, H - 2 * cy);
}

// With 41 rounds the median is the sorted value at index 20, and the spread runs from index 4 to
// 36.
constexpr int kRounds = 41;
constexpr double kNineGridGoal = 1.3;

}  // namespace

int main() {
  auto skin_surface = SkinSurface();
  auto skin = SkinImage(skin_surface.get());
  if (!skin->IsLoaded()) {
    std::fprintf(stderr, "render_bench: the skin image did not load\n");
    return 1;
  }
  Gdiplus::Bitmap frame(kWidth, kHeight);

  for (bool captions : {false, true}) {
    // Each round averages 10 repaints, after one untimed warm-up call made by Repeat.
    const bench::Series repaint =
        bench::Repeat([&] { PaintButtons(frame, skin.get(), captions); }, kRounds, 10);
    std::printf("full repaint, %d x %d, 20 buttons (primitives, images%s), %d rounds:\n", kWidth,
                kHeight, captions ? ", captions" : "", kRounds);
    bench::PrintTime("one repaint", repaint);
    const double rate = 1 / repaint.Median();
    std::printf("  %.0f per second (goal: at least 60 per second) -> %s\n", rate,
                rate >= 60 ? "met" : "NOT met");
  }

  // The same 20 blits on both sides, each into a fresh context on the same frame.
  const bench::Comparison nine = bench::Interleave(
      [&] {
        // The context is made inside the timed call, as on the cairo side, so both pay for one per
        // 20 blits. The targets are 35 high but 20 apart, so they overlap, and the last ends at
        // 423, the frame's height.
        CxGraphics g(&frame, RECT{0, 0, kWidth, kHeight});
        for (int i = 0; i < 20; ++i)
          DrawImageNineGridAuto(g, 8, 8 + i * 20, 145, 43 + i * 20, false, skin.get(), nullptr);
      },
      [&] {
        gfx::CairoPtr cr(cairo_create(frame.surface()));
        for (int i = 0; i < 20; ++i)
          PlainNineGrid(cr.get(), skin_surface.get(), 8, 8 + i * 20, 145, 43 + i * 20);
      },
      kRounds, 100);
  std::printf("nine-grid blit, 20 per call, %d interleaved rounds:\n", kRounds);
  bench::PrintTime("ours", nine.ours);
  bench::PrintTime("plain cairo", nine.reference);
  // The exit status is 0 when the ratio goal is met, 2 when it is missed and 1 when the skin did
  // not load; the repaint rate is only printed.
  return bench::PrintRatio(nine.ratio, kNineGridGoal) ? 0 : 2;
}
