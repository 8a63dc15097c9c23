// Timed harness, run by hand under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/list_scroll_bench
// Side by side in one process and one display: a library window holding a list view of 200 rows
// (text and a 32 x 32 image each, 40 pixels high, vertical scroll bar) and a GTK 3 window holding
// a GtkTreeView of the same 200 rows in a scrolled window, both 298 x 423. Both are driven
// through the same sequence of scroll positions: the eased steps the list's scroll bar takes for
// wheel notches from the top to the end and back. Each position is applied, then the loop runs
// until that side has drawn the frame and the X server has it. Reports per side
//   frames per second while scrolling (as fast as each side can draw), and
//   CPU per frame: this process plus the X server (which composites GTK's drawing).
// GTK draws on its frame clock, at most once per display refresh (60 Hz here); the library draws
// as soon as its deferred paint message runs. Both loops sleep while they wait, so the CPU figures
// hold only work. Rounds of the two sides alternate; medians and spreads are printed with the ratio
// and the goal (the library at least as fast as GTK, at no more CPU per frame).
#include <gtk/gtk.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
constexpr int kRounds = 7;

struct Stats {
  double median, low, high;
};

Stats Summarise(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The X server's pid from the display's lock file; 0 when unknown.
int ServerPid() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] != ':') return 0;
  std::ifstream lock(std::string("/tmp/.X") + std::to_string(std::atoi(display + 1)) + "-lock");
  int pid = 0;
  lock >> pid;
  return pid;
}

double ServerCpuSeconds(int pid) {
  if (pid == 0) return 0;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // Fields after the command name in parentheses: utime and stime are the 12th and 13th.
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 1; i <= 13 && rest >> field; ++i) {
    if (i == 12) utime = std::stoull(field);
    if (i == 13) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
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
};

// ---- The library side ----

class CountingWindow : public CxCoreUi {
 public:
  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override {
    const bool handled = CxCoreUi::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
    if (msg == WM_CXPAINT) ++frames;
    return handled;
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
  void Show(int pos) {
    const long before = window.frames;
    if (list->GetVScroll()->SetPosition(pos, true, true, false) != 0) return;
    // A changed position always brings a frame; the loop sleeps until it comes.
    MSG msg;
    while (window.frames == before && GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    gdk_display_sync(gdk_display_get_default());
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
    gtk_tree_view_column_pack_start(column, image, FALSE);
    gtk_tree_view_column_add_attribute(column, image, "pixbuf", 0);
    gtk_tree_view_column_pack_start(column, text, TRUE);
    gtk_tree_view_column_add_attribute(column, text, "text", 1);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
    scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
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
  void Show(int pos) {
    const long before = frames;
    if (static_cast<int>(gtk_adjustment_get_value(adjustment)) == pos) return;
    gtk_adjustment_set_value(adjustment, pos);
    while (frames == before) g_main_context_iteration(nullptr, TRUE);
    gdk_display_sync(gdk_display_get_default());
  }
  GtkWidget* window = nullptr;
  GtkWidget* scrolled = nullptr;
  GtkWidget* view = nullptr;
  GtkAdjustment* adjustment = nullptr;
  long frames = 0;
};

template <class Side>
Sample Run(Side& side, const std::vector<int>& path, int server) {
  side.Show(0);
  const double cpu0 = ProcessCpuSeconds() + ServerCpuSeconds(server);
  const auto t0 = Clock::now();
  for (int pos : path) side.Show(pos);
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  const double cpu = ProcessCpuSeconds() + ServerCpuSeconds(server) - cpu0;
  const double frames = static_cast<double>(path.size());
  return {frames / wall, cpu * 1000.0 / frames};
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
  const int server = ServerPid();
  std::vector<double> ourFps, ourCpu, gtkFps, gtkCpu;
  for (int round = 0; round < kRounds; ++round) {
    const Sample a = Run(library, path, server);
    const Sample b = Run(gtk, path, server);
    ourFps.push_back(a.fps);
    ourCpu.push_back(a.cpuMsPerFrame);
    gtkFps.push_back(b.fps);
    gtkCpu.push_back(b.cpuMsPerFrame);
  }
  std::printf(
      "Smooth scrolling, %d rows, %d x %d, %zu frames per round (%d px each way), %d rounds%s\n",
      kRows, kWidth, kHeight, path.size(), extent, kRounds,
      server == 0 ? " (X server CPU not found: process CPU only)" : "");
  Print("frames per second", Summarise(ourFps), Summarise(gtkFps), "fps");
  Print("CPU per frame", Summarise(ourCpu), Summarise(gtkCpu), "ms ");
  std::printf("goal: fps ratio >= 1.00 and CPU-per-frame ratio <= 1.00\n");
  return 0;
}
