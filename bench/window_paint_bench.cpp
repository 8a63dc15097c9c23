// Timed harness, run by hand under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/window_paint_bench
// Side by side in one process and one display: a library window (a popup host, painted through
// WM_PAINT into its back buffer) holding 30 tiles, and a plain GTK 3 window holding 30
// GtkButtons, both 298 x 423. Reports
//   1. full repaints per second: the whole window painted into its buffer, synchronously (the
//      library: invalidate + UpdateWindow; GTK: gtk_widget_draw of the window into an image
//      surface); putting the buffer on the screen is left out on both sides;
//   2. the time from an XTest pointer motion onto a control until the screen shows its hover
//      colour (the pixel is read back from the X server on both sides).
// Rounds of the two sides alternate; medians and spreads are printed beside the goal (the
// library at least as fast as GTK on both).
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/win.h"
#include "tests/support/screenshot.h"
#include "tests/support/xtest_input.h"
#include "tests/uilib/controls/demo/demo_windows.h"
#include "uilib/base/dpi.h"
#include "uilib/windows/ui_host.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 298;
constexpr int kHeight = 423;
constexpr int kControls = 30;
constexpr int kColumns = 3;
constexpr int kRounds = 7;
constexpr int kHoverSamples = 15;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Stats {
  double median, low, high;
};

Stats Summarise(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}

// The colour the screen shows at (x, y).
uint32_t ScreenPixel(int x, int y) {
  cairo_surface_t* shot = CaptureScreenArea(x, y, 1, 1);
  if (shot == nullptr) return 0;
  cairo_surface_flush(shot);
  const uint32_t pixel = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(shot));
  cairo_surface_destroy(shot);
  return pixel & 0xFFFFFF;
}

struct GtkSide {
  GtkWidget* window = nullptr;
  std::vector<GtkWidget*> buttons;
};

void BuildGtk(GtkSide& side, int x, int y) {
  side.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(side.window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(side.window), kWidth, kHeight);
  gtk_window_move(GTK_WINDOW(side.window), x, y);
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_row_homogeneous(GTK_GRID(grid), TRUE);
  gtk_grid_set_column_homogeneous(GTK_GRID(grid), TRUE);
  gtk_container_set_border_width(GTK_CONTAINER(grid), 12);
  for (int i = 0; i < kControls; ++i) {
    const std::string label = "按钮 " + std::to_string(i + 1);
    GtkWidget* button = gtk_button_new_with_label(label.c_str());
    gtk_grid_attach(GTK_GRID(grid), button, i % kColumns, i / kColumns, 1, 1);
    side.buttons.push_back(button);
  }
  gtk_container_add(GTK_CONTAINER(side.window), grid);
  gtk_widget_show_all(side.window);
}

// Full repaints per second for about `seconds`.
double RepaintRate(const std::function<void()>& repaint, double seconds) {
  repaint();
  int count = 0;
  const auto start = Clock::now();
  while (Seconds(Clock::now() - start) < seconds) {
    repaint();
    ++count;
  }
  return count / Seconds(Clock::now() - start);
}

// Moves into the window's margin at `margin`, then onto `target`; the time until the screen at
// `probe` differs from what it showed before the second motion. Negative when it never did.
double HoverLatencyMs(POINT margin, POINT target, POINT probe) {
  test_input::MoveTo(margin.x, margin.y);
  test_input::MoveTo(margin.x + 1, margin.y + 1);
  PumpFor(std::chrono::milliseconds(200));
  const uint32_t before = ScreenPixel(probe.x, probe.y);
  const auto start = Clock::now();
  test_input::MoveTo(target.x, target.y);
  Clock::time_point seen;
  if (!PumpUntil(
          [&] {
            if (ScreenPixel(probe.x, probe.y) == before) return false;
            seen = Clock::now();
            return true;
          },
          std::chrono::seconds(5))) {
    return -1;
  }
  return Seconds(seen - start) * 1000;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (!test_input::Available()) {
    std::fprintf(stderr, "needs an X display with XTest\n");
    return 1;
  }
  SetScreenDpiForTesting(96);
  CxUiHost host;
  auto tiles =
      AddTileGrid(host, kControls, kColumns, CxRect(12, 12, kWidth - 12, kHeight - 12, true));
  host.SetBkColor(Gdiplus::Color(255, 250, 250, 250));
  if (host.Create(nullptr, RECT{50, 50, 50 + kWidth, 50 + kHeight}, L"bench", WS_POPUP | WS_VISIBLE,
                  0) == nullptr) {
    std::fprintf(stderr, "cannot create the library window\n");
    return 1;
  }
  GtkSide gtk;
  BuildGtk(gtk, 450, 50);
  PumpFor(std::chrono::milliseconds(500));

  // 1. Full repaints, rounds alternating.
  std::vector<double> ours, theirs, ratios;
  cairo_surface_t* offscreen = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  for (int round = 0; round < kRounds; ++round) {
    ours.push_back(RepaintRate(
        [&] {
          InvalidateRect(host.m_hWnd, nullptr, FALSE);
          UpdateWindow(host.m_hWnd);
        },
        0.4));
    theirs.push_back(RepaintRate(
        [&] {
          cairo_t* cr = cairo_create(offscreen);
          gtk_widget_draw(gtk.window, cr);
          cairo_destroy(cr);
        },
        0.4));
    ratios.push_back(ours.back() / theirs.back());
    PumpFor(std::chrono::milliseconds(50));
  }
  cairo_surface_destroy(offscreen);
  const Stats ourRate = Summarise(ours), gtkRate = Summarise(theirs);
  const Stats rateRatio = Summarise(ratios);

  // 2. Pointer motion to the hover colour on the screen, alternating sides.
  std::vector<double> ourHover, gtkHover;
  RECT hostRect{};
  GetWindowRect(host.m_hWnd, &hostRect);
  int gtkX = 0, gtkY = 0;
  gdk_window_get_origin(gtk_widget_get_window(gtk.window), &gtkX, &gtkY);
  for (int i = 0; i < kHoverSamples; ++i) {
    const int index = (i * 7) % kControls;
    const CxRect tile = *tiles[index]->GetRect();
    const double ourMs =
        HoverLatencyMs(POINT{hostRect.left + 4, hostRect.top + 4},
                       POINT{hostRect.left + (tile.left + tile.right) / 2,
                             hostRect.top + (tile.top + tile.bottom) / 2},
                       POINT{hostRect.left + tile.left + 5, hostRect.top + tile.top + 5});
    if (ourMs >= 0) ourHover.push_back(ourMs);

    GtkAllocation a;
    gtk_widget_get_allocation(gtk.buttons[index], &a);
    const double gtkMs = HoverLatencyMs(POINT{gtkX + 4, gtkY + 4},
                                        POINT{gtkX + a.x + a.width / 2, gtkY + a.y + a.height / 2},
                                        POINT{gtkX + a.x + 5, gtkY + a.y + a.height / 2});
    if (gtkMs >= 0) gtkHover.push_back(gtkMs);
  }
  gtk_widget_destroy(gtk.window);
  // The window goes before the tiles it holds.
  DestroyWindow(host.m_hWnd);
  if (ourHover.empty() || gtkHover.empty()) {
    std::fprintf(stderr, "no hover was seen on the screen (ours %zu, GTK %zu)\n", ourHover.size(),
                 gtkHover.size());
    return 1;
  }
  const Stats ourLatency = Summarise(ourHover), gtkLatency = Summarise(gtkHover);

  std::printf("full repaints/s   library %.0f [%.0f..%.0f]   GTK %.0f [%.0f..%.0f]\n",
              ourRate.median, ourRate.low, ourRate.high, gtkRate.median, gtkRate.low, gtkRate.high);
  std::printf("  ratio library/GTK %.2f [%.2f..%.2f] per round   goal >= 1.00\n", rateRatio.median,
              rateRatio.low, rateRatio.high);
  std::printf(
      "motion->hover on screen ms  library %.2f [%.2f..%.2f] (n=%zu)   GTK %.2f [%.2f..%.2f] "
      "(n=%zu)\n",
      ourLatency.median, ourLatency.low, ourLatency.high, ourHover.size(), gtkLatency.median,
      gtkLatency.low, gtkLatency.high, gtkHover.size());
  std::printf("  ratio GTK/library %.2f (medians)   goal >= 1.00\n",
              gtkLatency.median / ourLatency.median);
  return 0;
}
