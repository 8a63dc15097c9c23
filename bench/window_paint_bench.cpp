// Timed harness, run by hand under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/window_paint_bench
// Side by side in one process and one display: a library window (a popup host, painted through
// WM_PAINT into its back buffer) holding 30 tiles, and a plain GTK 3 window holding 30
// GtkButtons, both 298 x 423. Reports
//   1. full repaints per second (invalidate the whole window, paint it synchronously, flush);
//   2. the time from an XTest pointer motion onto a control to the end of the paint that shows
//      its hover state.
// Rounds of the two sides alternate; medians and spreads are printed beside the goal (the
// library at least as fast as GTK on both).
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win/win.h"
#include "tests/support/xtest_input.h"
#include "tests/uilib/controls/demo/demo_windows.h"
#include "uilib/base/dpi.h"
#include "uilib/controls/ui_host.h"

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

// The library's side: a popup host whose WM_PAINT tells when it ended.
class BenchHost : public CxUiHost {
 public:
  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override {
    const bool handled = CxUiHost::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
    if (msg == WM_PAINT) {
      ++paints;
      last_paint_end = Clock::now();
    }
    return handled;
  }
  int paints = 0;
  Clock::time_point last_paint_end;
};

// The GTK side: a window of buttons; the "draw" handler runs after each button's own drawing.
struct GtkSide {
  GtkWidget* window = nullptr;
  std::vector<GtkWidget*> buttons;
  int draws = 0;
  GtkWidget* watched = nullptr;
  bool hover_drawn = false;
  Clock::time_point hover_drawn_at;
};

gboolean AfterButtonDraw(GtkWidget* button, cairo_t*, gpointer data) {
  auto* side = static_cast<GtkSide*>(data);
  if (button == side->watched && !side->hover_drawn &&
      (gtk_widget_get_state_flags(button) & GTK_STATE_FLAG_PRELIGHT) != 0) {
    side->hover_drawn = true;
    side->hover_drawn_at = Clock::now();
  }
  return FALSE;
}

gboolean AfterWindowDraw(GtkWidget*, cairo_t*, gpointer data) {
  ++static_cast<GtkSide*>(data)->draws;
  return FALSE;
}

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
    g_signal_connect_after(button, "draw", G_CALLBACK(AfterButtonDraw), &side);
    gtk_grid_attach(GTK_GRID(grid), button, i % kColumns, i / kColumns, 1, 1);
    side.buttons.push_back(button);
  }
  gtk_container_add(GTK_CONTAINER(side.window), grid);
  g_signal_connect_after(side.window, "draw", G_CALLBACK(AfterWindowDraw), &side);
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

// Screen centre of a rect given in window client coordinates of `origin`.
POINT Centre(POINT origin, const CxRect& rect) {
  return POINT{origin.x + (rect.left + rect.right) / 2, origin.y + (rect.top + rect.bottom) / 2};
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (!test_input::Available()) {
    std::fprintf(stderr, "needs an X display with XTest\n");
    return 1;
  }
  SetScreenDpiForTesting(96);
  BenchHost host;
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
  PumpUntil([&] { return host.paints > 0 && gtk.draws > 0; });
  PumpFor(std::chrono::milliseconds(300));
  GdkDisplay* display = gdk_display_get_default();

  // 1. Full repaints, rounds alternating.
  std::vector<double> ours, theirs;
  for (int round = 0; round < kRounds; ++round) {
    ours.push_back(RepaintRate(
        [&] {
          InvalidateRect(host.m_hWnd, nullptr, FALSE);
          UpdateWindow(host.m_hWnd);
          gdk_display_flush(display);
        },
        0.4));
    GdkWindow* gdkWindow = gtk_widget_get_window(gtk.window);
    theirs.push_back(RepaintRate(
        [&] {
          gdk_window_invalidate_rect(gdkWindow, nullptr, TRUE);
          // The synchronous paint GTK 3 still offers; the frame clock would add its own pacing.
          G_GNUC_BEGIN_IGNORE_DEPRECATIONS
          gdk_window_process_updates(gdkWindow, TRUE);
          G_GNUC_END_IGNORE_DEPRECATIONS
          gdk_display_flush(display);
        },
        0.4));
  }
  const Stats ourRate = Summarise(ours), gtkRate = Summarise(theirs);
  std::vector<double> ratios;
  for (int i = 0; i < kRounds; ++i) ratios.push_back(ours[i] / theirs[i]);
  const Stats rateRatio = Summarise(ratios);

  // 2. Pointer motion to repainted hover, alternating sides, a different control each time.
  std::vector<double> ourHover, gtkHover;
  RECT hostRect{};
  GetWindowRect(host.m_hWnd, &hostRect);
  const POINT hostOrigin{hostRect.left, hostRect.top};
  int gtkX = 0, gtkY = 0;
  gdk_window_get_origin(gtk_widget_get_window(gtk.window), &gtkX, &gtkY);
  for (int i = 0; i < kHoverSamples; ++i) {
    const int index = (i * 7) % kControls;
    test_input::MoveTo(5, 900);  // away from both windows
    PumpFor(std::chrono::milliseconds(150));
    DemoTile& tile = *tiles[index];
    const int before = tile.hover_paints();
    const POINT at = Centre(hostOrigin, *tile.GetRect());
    auto start = Clock::now();
    test_input::MoveTo(at.x, at.y);
    if (PumpUntil([&] { return tile.hover_paints() > before && host.last_paint_end > start; },
                  std::chrono::seconds(5))) {
      ourHover.push_back(Seconds(host.last_paint_end - start) * 1000);
    }

    test_input::MoveTo(5, 900);
    PumpFor(std::chrono::milliseconds(150));
    GtkWidget* button = gtk.buttons[index];
    GtkAllocation a;
    gtk_widget_get_allocation(button, &a);
    gtk.watched = button;
    gtk.hover_drawn = false;
    start = Clock::now();
    test_input::MoveTo(gtkX + a.x + a.width / 2, gtkY + a.y + a.height / 2);
    if (PumpUntil([&] { return gtk.hover_drawn; }, std::chrono::seconds(5))) {
      gtkHover.push_back(Seconds(gtk.hover_drawn_at - start) * 1000);
    }
  }
  if (ourHover.empty() || gtkHover.empty()) {
    std::fprintf(stderr, "no hover repaint was seen (ours %zu, GTK %zu)\n", ourHover.size(),
                 gtkHover.size());
    return 1;
  }
  const Stats ourLatency = Summarise(ourHover), gtkLatency = Summarise(gtkHover);

  std::printf("full repaints/s   library %.0f [%.0f..%.0f]   GTK %.0f [%.0f..%.0f]\n",
              ourRate.median, ourRate.low, ourRate.high, gtkRate.median, gtkRate.low, gtkRate.high);
  std::printf("  ratio library/GTK %.2f [%.2f..%.2f] per round   goal >= 1.00\n", rateRatio.median,
              rateRatio.low, rateRatio.high);
  std::printf(
      "motion->hover ms  library %.2f [%.2f..%.2f] (n=%zu)   GTK %.2f [%.2f..%.2f] (n=%zu)\n",
      ourLatency.median, ourLatency.low, ourLatency.high, ourHover.size(), gtkLatency.median,
      gtkLatency.low, gtkLatency.high, gtkHover.size());
  std::printf("  ratio GTK/library %.2f (medians)   goal >= 1.00\n",
              gtkLatency.median / ourLatency.median);
  gtk_widget_destroy(gtk.window);
  DestroyWindow(host.m_hWnd);
  return 0;
}
