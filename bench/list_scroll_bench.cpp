// Timed harness, run by hand under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/list_scroll_bench
// Side by side in one process and one display: a library window holding a list view of 200 rows
// (text and a 32 x 32 image each, 40 pixels high, vertical scroll bar) and a GTK 3 window holding
// a GtkTreeView of the same 200 rows in a scrolled window (overlay scroll bars off), both
// 298 x 423. Both are driven through the same sequence of scroll positions: the eased steps the
// list's scroll bar takes for wheel notches from the top to the end and back. Each position is
// applied and painted at once, outside any frame clock (the library: UpdateWindow; GTK: its
// window's pending updates processed at once), and the X server is waited on until it has handled
// the frame. Both draw their text in the same face at the same pixel size. Reports per side
//   frames per second while scrolling (as fast as each side can draw and push), and
//   CPU per frame: this process plus the X server.
// Each round also shows the X server's part of that CPU and the page faults per frame: frames
// that fault fresh memory in run at about half speed.
// Rounds of the two sides alternate (who goes first changes every round); medians and spreads
// are printed with the ratios and the goals.
#include <gtk/gtk.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/interleave.h"
#include "bench/cpu_time.h"
#include "platform/win/message_loop.h"
#include "platform/win/win.h"
#include "uilib/base/dpi.h"
#include "uilib/controls/button.h"
#include "uilib/windows/core_ui.h"
#include "uilib/controls/list_item.h"
#include "uilib/controls/list_view.h"
#include "uilib/windows/wnd_messages.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 298;
constexpr int kHeight = 423;
constexpr int kRows = 200;
constexpr int kRowHeight = 40;
constexpr int kRounds = 9;

struct Stats {
  double median, low, high;
};

Stats Summarise(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}

// The positions a list scroll bar takes for wheel notches of half a page, six eased steps each,
// from the top to the end and back.
std::vector<int> ScrollPath(int extent) {
  const int notch = kHeight / 2;
  std::vector<int> path;
  auto run = [&](int from, int to) {
    int start = from;
    while (start != to) {
      const int target = to > start ? std::min(start + notch, to) : std::max(start - notch, to);
      for (int step = 1; step <= 6; ++step) {
        const float fraction = std::min(1.0f, std::sin(step * 90.0f / 6.0f * 0.017453292f));
        path.push_back(start + static_cast<int>(static_cast<float>(target - start) * fraction));
      }
      start = target;
    }
  };
  run(0, extent);
  run(extent, 0);
  return path;
}

struct Sample {
  double fps;
  double cpuMsPerFrame;
  double serverMsPerFrame;
  double faultsPerFrame;
};

// ---- The library side ----

// Counts the frames the window paints, whichever path asked for them.
class CountingWindow : public CxCoreUi {
 public:
  void OnPrePaint(CxGraphics& g) override {
    CxCoreUi::OnPrePaint(g);
    ++frames;
  }
  long frames = 0;
};

struct LibrarySide {
  LibrarySide() {
    list = new CxListView();
    list->SetAlign(kAlignStretchRight | kAlignStretchBottom);
    list->SetScrollFlags(kListScrollVertical);
    list->SetScrollBarWidth(12);
    list->SetScrollBarImages(0, 137, L"PNG", -1, L"", -1, L"", -1, L"");
    list->SetScrollBarImages(3, 138, L"PNG", 138, L"PNG", 138, L"PNG", -1, L"");
    list->SetBkColors(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    for (int i = 0; i < kRows; ++i) {
      auto* item = new CxListItem();
      item->SetText(L"Receiver " + std::to_wstring(i), false);
      item->SetTextRect(CxRect(48, 0, 8, 0), true);
      item->SetFixedHeight(kRowHeight);
      item->SetBkColors(0xFFFFFFFF, 0xFFDCE8F8, 0xFFB8D0F0, 0xFFEEEEEE);
      auto* icon = new CxButton();
      icon->SetBkImages(111, L"PNG", -1, L"", -1, L"", -1, L"");
      icon->CxAncestor::SetImageMode(2);
      const CxRect pos(8, 4, 40, 36);
      icon->SetPos(&pos, false);
      item->AddChild(icon, true);
      list->InsertItem(item, -1);
    }
    window.AddControl(list, true);
    window.SetLayered(true);
    window.Create(nullptr, RECT{0, 0, kWidth, kHeight}, L"list", WS_POPUP | WS_VISIBLE, 0);
    window.LayoutControls();
    window.RequestPaint();
    Settle();
  }
  ~LibrarySide() { DestroyWindow(window.m_hWnd); }
  void Settle() {
    const auto end = Clock::now() + std::chrono::milliseconds(300);
    MSG msg;
    while (Clock::now() < end) {
      if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }
  }
  int Extent() {
    StScrollInfo info;
    list->GetVScroll()->GetInfo(&info);
    return info.max - info.page;
  }
  // Paints the position now; false when no frame was drawn.
  bool Show(int pos) {
    const long before = window.frames;
    if (list->GetVScroll()->SetPosition(pos, true, true, false) != 0) return true;
    UpdateWindow(window.m_hWnd);
    gdk_display_sync(gdk_display_get_default());
    // The repaint request posted with the change finds nothing left to do.
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    return window.frames != before;
  }
  CountingWindow window;
  CxListView* list = nullptr;
};

// ---- The GTK side ----

gboolean CountDraw(GtkWidget*, cairo_t*, gpointer frames) {
  ++*static_cast<long*>(frames);
  return FALSE;
}

struct GtkSide {
  GtkSide() {
    GdkPixbuf* icon = gdk_pixbuf_new_from_file(ROW_ICON_PNG, nullptr);
    GtkListStore* store = gtk_list_store_new(2, GDK_TYPE_PIXBUF, G_TYPE_STRING);
    for (int i = 0; i < kRows; ++i) {
      GtkTreeIter iter;
      gtk_list_store_append(store, &iter);
      const std::string text = "Receiver " + std::to_string(i);
      gtk_list_store_set(store, &iter, 0, icon, 1, text.c_str(), -1);
    }
    view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    g_object_unref(store);
    if (icon != nullptr) g_object_unref(icon);
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
    gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(view), TRUE);
    GtkTreeViewColumn* column = gtk_tree_view_column_new();
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
    GtkCellRenderer* image = gtk_cell_renderer_pixbuf_new();
    gtk_cell_renderer_set_fixed_size(image, 40, kRowHeight);
    GtkCellRenderer* text = gtk_cell_renderer_text_new();
    // The face and pixel size the library's rows draw their text in.
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, "微软雅黑");
    pango_font_description_set_absolute_size(font, 12 * PANGO_SCALE);
    g_object_set(text, "font-desc", font, nullptr);
    pango_font_description_free(font);
    gtk_tree_view_column_pack_start(column, image, FALSE);
    gtk_tree_view_column_add_attribute(column, image, "pixbuf", 0);
    gtk_tree_view_column_pack_start(column, text, TRUE);
    gtk_tree_view_column_add_attribute(column, text, "text", 1);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
    scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    // A plain bar, as the library's: no fading overlay that would animate on its own.
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scrolled), FALSE);
    gtk_container_add(GTK_CONTAINER(scrolled), view);
    window = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_move(GTK_WINDOW(window), 400, 0);
    gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
    gtk_container_add(GTK_CONTAINER(window), scrolled);
    g_signal_connect_after(view, "draw", G_CALLBACK(CountDraw), &frames);
    gtk_widget_show_all(window);
    Settle();
    adjustment = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled));
  }
  ~GtkSide() { gtk_widget_destroy(window); }
  void Settle() {
    const auto end = Clock::now() + std::chrono::milliseconds(300);
    while (Clock::now() < end) g_main_context_iteration(nullptr, FALSE);
  }
  int Extent() {
    return static_cast<int>(gtk_adjustment_get_upper(adjustment) -
                            gtk_adjustment_get_page_size(adjustment));
  }
  // Paints the position now; false when no frame was drawn.
  bool Show(int pos) {
    const long before = frames;
    if (static_cast<int>(gtk_adjustment_get_value(adjustment)) == pos) return true;
    gtk_adjustment_set_value(adjustment, pos);
    // GTK's own synchronous repaint, not waiting for the frame clock.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_updates(gtk_widget_get_window(window), TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gdk_display_sync(gdk_display_get_default());
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    return frames != before;
  }
  GtkWidget* window = nullptr;
  GtkWidget* scrolled = nullptr;
  GtkWidget* view = nullptr;
  GtkAdjustment* adjustment = nullptr;
  long frames = 0;
};

// Frames that did not draw are counted as missed; a fair run misses none.
template <class Side>
Sample Run(Side& side, const std::vector<int>& path, int server, long* missed) {
  side.Show(0);
  rusage u0{};
  getrusage(RUSAGE_SELF, &u0);
  const double server0 = bench::ServerCpuSeconds(server);
  const double cpu0 = bench::CpuSeconds(server);
  const auto t0 = Clock::now();
  for (int pos : path) *missed += side.Show(pos) ? 0 : 1;
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  const double cpu = bench::CpuSeconds(server) - cpu0;
  const double serverCpu = bench::ServerCpuSeconds(server) - server0;
  rusage u1{};
  getrusage(RUSAGE_SELF, &u1);
  const double frames = static_cast<double>(path.size());
  return {frames / wall, cpu * 1000.0 / frames, serverCpu * 1000.0 / frames,
          static_cast<double>(u1.ru_minflt - u0.ru_minflt) / frames};
}

void Print(const char* what, const Stats& ours, const Stats& theirs, const char* unit) {
  std::printf("%-18s library %8.2f (%.2f .. %.2f)   GTK %8.2f (%.2f .. %.2f) %s   ratio %.2f\n",
              what, ours.median, ours.low, ours.high, theirs.median, theirs.low, theirs.high, unit,
              ours.median / theirs.median);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  SetScreenDpiForTesting(96);
  LibrarySide library;
  GtkSide gtk;
  const int extent = std::min(library.Extent(), gtk.Extent());
  if (extent <= 0) {
    std::fprintf(stderr, "nothing to scroll (library %d, GTK %d)\n", library.Extent(),
                 gtk.Extent());
    return 1;
  }
  const std::vector<int> path = ScrollPath(extent);
  const int server = bench::ServerPid();
  std::vector<double> ourFps, ourCpu, gtkFps, gtkCpu;
  long ourMissed = 0, gtkMissed = 0;
  for (int round = 0; round < kRounds; ++round) {
    Sample a{}, b{};
    bench::InRoundOrder(
        round, [&] { a = Run(library, path, server, &ourMissed); },
        [&] { b = Run(gtk, path, server, &gtkMissed); });
    std::printf(
        "round %d  library %5.0f fps %.2f ms (X %.2f, %4.1f faults)   GTK %5.0f fps %.2f ms (X "
        "%.2f, %4.1f faults)\n",
        round, a.fps, a.cpuMsPerFrame, a.serverMsPerFrame, a.faultsPerFrame, b.fps, b.cpuMsPerFrame,
        b.serverMsPerFrame, b.faultsPerFrame);
    ourFps.push_back(a.fps);
    ourCpu.push_back(a.cpuMsPerFrame);
    gtkFps.push_back(b.fps);
    gtkCpu.push_back(b.cpuMsPerFrame);
  }
  if (ourMissed != 0 || gtkMissed != 0) {
    std::fprintf(stderr, "positions painted no frame: library %ld, GTK %ld\n", ourMissed,
                 gtkMissed);
    return 1;
  }
  std::printf(
      "Smooth scrolling, %d rows, %d x %d, %zu frames per round (%d px each way), %d rounds%s\n",
      kRows, kWidth, kHeight, path.size(), extent, kRounds,
      server == 0 ? " (X server CPU not found: process CPU only)" : "");
  const Stats ourFpsStats = Summarise(ourFps), gtkFpsStats = Summarise(gtkFps);
  const Stats ourCpuStats = Summarise(ourCpu), gtkCpuStats = Summarise(gtkCpu);
  Print("frames per second", ourFpsStats, gtkFpsStats, "fps");
  Print("CPU per frame", ourCpuStats, gtkCpuStats, "ms ");
  const double fpsRatio = ourFpsStats.median / gtkFpsStats.median;
  const double cpuRatio = ourCpuStats.median / gtkCpuStats.median;
  std::printf("goal: fps ratio >= 1.00 -> %s; CPU-per-frame ratio <= 1.00 -> %s (<= 0.60 -> %s)\n",
              fpsRatio >= 1.0 ? "met" : "NOT met", cpuRatio <= 1.0 ? "met" : "NOT met",
              cpuRatio <= 0.6 ? "met" : "NOT met");
  return 0;
}
