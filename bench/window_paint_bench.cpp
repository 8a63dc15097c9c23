// Timed harness, run by hand under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/window_paint_bench
// Side by side in one process and one display: a library window (a popup host, painted through
// WM_PAINT into its back buffer) holding 30 tiles, and a GTK 3 window holding 30 drawing areas
// that draw what the tiles draw (a filled rectangle, a one-pixel border, a centred caption in the
// same face and pixel size), both 298 x 423 on the same light background. Each GTK tile keeps
// its caption's layout from one draw to the next, as a GtkLabel does (the library keeps its
// own). Reports
//   1. full repaints per second, each pushed to the X server and waited for: the library
//      invalidates and calls UpdateWindow; GTK invalidates and processes its window's updates at
//      once (its own synchronous repaint, no frame clock on either side); and the CPU each
//      repaint costs, this process and the X server together;
//   2. the time from an XTest pointer motion onto a tile until the screen shows its hover
//      colour (the pixel is read back from the X server on both sides).
// Rounds of the two sides alternate (who goes first changes every round); medians and spreads
// are printed beside the goals (the library at least as fast as GTK on both, at no more CPU).
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/cpu_time.h"
#include "bench/interleave.h"
#include "platform/gfx/system_font.h"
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
constexpr int kRounds = 11;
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

// What DemoTile draws, in GTK: its colours, border and caption. The caption's layout is made on
// the first draw and kept, as a GtkLabel keeps its own.
struct GtkTile {
  std::string caption;
  bool hover = false;
  PangoLayout* layout = nullptr;
  ~GtkTile() {
    if (layout != nullptr) g_object_unref(layout);
  }
};

void SetSource(cairo_t* cr, uint32_t rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                       (rgb & 0xFF) / 255.0);
}

// The face and pixel size the library's tiles draw their captions in (its default font).
PangoFontDescription* TileFont() {
  LOGFONTW font{};
  GetIconTitleLogFont(&font);
  const std::wstring face(font.lfFaceName, wcsnlen(font.lfFaceName, LF_FACESIZE));
  gchar* utf8 = g_ucs4_to_utf8(reinterpret_cast<const gunichar*>(face.data()),
                               static_cast<glong>(face.size()), nullptr, nullptr, nullptr);
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, utf8 != nullptr ? utf8 : "");
  g_free(utf8);
  pango_font_description_set_absolute_size(description, std::abs(font.lfHeight) * PANGO_SCALE);
  return description;
}

gboolean DrawTile(GtkWidget* widget, cairo_t* cr, gpointer data) {
  auto* tile = static_cast<GtkTile*>(data);
  const int w = gtk_widget_get_allocated_width(widget);
  const int h = gtk_widget_get_allocated_height(widget);
  SetSource(cr, tile->hover ? 0xC9DBF5 : 0xE8ECF2);
  cairo_paint(cr);
  SetSource(cr, 0x6D7B8F);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
  cairo_stroke(cr);
  if (tile->layout == nullptr) {
    tile->layout = gtk_widget_create_pango_layout(widget, tile->caption.c_str());
    PangoFontDescription* font = TileFont();
    pango_layout_set_font_description(tile->layout, font);
    pango_font_description_free(font);
  }
  int tw = 0, th = 0;
  pango_layout_get_pixel_size(tile->layout, &tw, &th);
  SetSource(cr, 0x181818);
  cairo_move_to(cr, (w - tw) / 2, (h - th) / 2);
  pango_cairo_show_layout(cr, tile->layout);
  return TRUE;
}

gboolean CrossTile(GtkWidget* widget, GdkEventCrossing* event, gpointer data) {
  static_cast<GtkTile*>(data)->hover = event->type == GDK_ENTER_NOTIFY;
  gtk_widget_queue_draw(widget);
  return FALSE;
}

gboolean DrawBackground(GtkWidget*, cairo_t* cr, gpointer) {
  cairo_set_source_rgb(cr, 250 / 255.0, 250 / 255.0, 250 / 255.0);
  cairo_paint(cr);
  return FALSE;
}

struct GtkSide {
  GtkWidget* window = nullptr;
  std::vector<GtkWidget*> tiles;
  std::vector<std::unique_ptr<GtkTile>> state;
};

// The tiles at the places AddTileGrid gives the library's.
void BuildGtk(GtkSide& side, const std::vector<CxRect>& places, int x, int y) {
  side.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(side.window), FALSE);
  gtk_widget_set_app_paintable(side.window, TRUE);
  gtk_window_set_default_size(GTK_WINDOW(side.window), kWidth, kHeight);
  gtk_window_move(GTK_WINDOW(side.window), x, y);
  g_signal_connect(side.window, "draw", G_CALLBACK(DrawBackground), nullptr);
  GtkWidget* fixed = gtk_fixed_new();
  for (size_t i = 0; i < places.size(); ++i) {
    side.state.push_back(std::make_unique<GtkTile>());
    side.state.back()->caption = "按钮 " + std::to_string(i + 1);
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, places[i].Width(), places[i].Height());
    gtk_widget_add_events(area, GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
    g_signal_connect(area, "draw", G_CALLBACK(DrawTile), side.state.back().get());
    g_signal_connect(area, "enter-notify-event", G_CALLBACK(CrossTile), side.state.back().get());
    g_signal_connect(area, "leave-notify-event", G_CALLBACK(CrossTile), side.state.back().get());
    gtk_fixed_put(GTK_FIXED(fixed), area, places[i].left, places[i].top);
    side.tiles.push_back(area);
  }
  gtk_container_add(GTK_CONTAINER(side.window), fixed);
  gtk_widget_show_all(side.window);
}

// Full repaints for about `seconds`: how many a second, and the CPU each took (this process and
// the X server together, in milliseconds).
struct RepaintSample {
  double rate;
  double cpuMs;
};

RepaintSample MeasureRepaints(const std::function<void()>& repaint, double seconds, int server) {
  repaint();
  int count = 0;
  const double cpu0 = bench::CpuSeconds(server);
  const auto start = Clock::now();
  while (Seconds(Clock::now() - start) < seconds) {
    repaint();
    ++count;
  }
  const double wall = Seconds(Clock::now() - start);
  const double cpu = bench::CpuSeconds(server) - cpu0;
  return {count / wall, cpu * 1000.0 / count};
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
  // The tiles have their places once the window has laid them out.
  PumpFor(std::chrono::milliseconds(300));
  std::vector<CxRect> places;
  for (const auto& tile : tiles) places.push_back(*tile->GetRect());
  GtkSide gtk;
  BuildGtk(gtk, places, 450, 50);
  PumpFor(std::chrono::milliseconds(500));

  // 1. Full repaints pushed to the X server, rounds alternating.
  std::vector<double> ours, theirs, rateRatios, ourCpu, theirCpu, cpuRatios;
  GdkDisplay* display = gdk_display_get_default();
  const int server = bench::ServerPid();
  const auto ourRepaint = [&] {
    InvalidateRect(host.m_hWnd, nullptr, FALSE);
    UpdateWindow(host.m_hWnd);
    gdk_display_sync(display);
  };
  const auto gtkRepaint = [&] {
    gtk_widget_queue_draw(gtk.window);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_updates(gtk_widget_get_window(gtk.window), TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gdk_display_sync(display);
  };
  for (int round = 0; round < kRounds; ++round) {
    RepaintSample a{}, b{};
    bench::InRoundOrder(
        round, [&] { a = MeasureRepaints(ourRepaint, 0.4, server); },
        [&] { b = MeasureRepaints(gtkRepaint, 0.4, server); });
    ours.push_back(a.rate);
    theirs.push_back(b.rate);
    rateRatios.push_back(a.rate / b.rate);
    ourCpu.push_back(a.cpuMs);
    theirCpu.push_back(b.cpuMs);
    cpuRatios.push_back(a.cpuMs / b.cpuMs);
    PumpFor(std::chrono::milliseconds(50));
  }
  const Stats ourRate = Summarise(ours), gtkRate = Summarise(theirs);
  const Stats rateRatio = Summarise(rateRatios);
  const Stats ourCost = Summarise(ourCpu), gtkCost = Summarise(theirCpu);
  const Stats costRatio = Summarise(cpuRatios);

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
    gtk_widget_get_allocation(gtk.tiles[index], &a);
    const double gtkMs = HoverLatencyMs(POINT{gtkX + 4, gtkY + 4},
                                        POINT{gtkX + a.x + a.width / 2, gtkY + a.y + a.height / 2},
                                        POINT{gtkX + a.x + 5, gtkY + a.y + 5});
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

  std::printf("%d rounds of %.1f s a side, interleaved%s\n", kRounds, 0.4,
              server == 0 ? " (X server CPU not found: process CPU only)" : "");
  std::printf("full repaints/s   library %.0f [%.0f..%.0f]   GTK %.0f [%.0f..%.0f]\n",
              ourRate.median, ourRate.low, ourRate.high, gtkRate.median, gtkRate.low, gtkRate.high);
  std::printf("  ratio library/GTK %.2f [%.2f..%.2f] per round   goal >= 1.00 -> %s\n",
              rateRatio.median, rateRatio.low, rateRatio.high,
              rateRatio.median >= 1.0 ? "met" : "NOT met");
  std::printf(
      "CPU per repaint (process + X server) ms   library %.3f [%.3f..%.3f]   GTK %.3f "
      "[%.3f..%.3f]\n",
      ourCost.median, ourCost.low, ourCost.high, gtkCost.median, gtkCost.low, gtkCost.high);
  std::printf("  ratio library/GTK %.2f [%.2f..%.2f] per round   goal <= 1.00 -> %s\n",
              costRatio.median, costRatio.low, costRatio.high,
              costRatio.median <= 1.0 ? "met" : "NOT met");
  std::printf(
      "motion->hover on screen ms  library %.2f [%.2f..%.2f] (n=%zu)   GTK %.2f [%.2f..%.2f] "
      "(n=%zu)\n",
      ourLatency.median, ourLatency.low, ourLatency.high, ourHover.size(), gtkLatency.median,
      gtkLatency.low, gtkLatency.high, gtkHover.size());
  std::printf("  ratio GTK/library %.2f (medians)   goal >= 1.00\n",
              gtkLatency.median / ourLatency.median);
  return 0;
}
