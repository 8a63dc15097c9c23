// Timed harness, run by hand under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" build/bench/richedit_scroll_bench
// Side by side in one process and one display: a library window holding a CxRichEdit and a
// GTK 3 window holding a GtkTextView, both 520 x 360, both holding the same 10,000-character
// document with 20 pictures (the demo's PNG and its GIF, alternately; GTK shows the GIF's first
// frame), neither focused. A round scrolls one side down by one line's height (the library's
// line) a number of times and back up as often, through each side's own scroll position (the
// text services' EM_SETSCROLLPOS, the text view's vertical adjustment); each step waits until
// that side has painted it on its own schedule and the X server has handled what it was sent.
// Measured: CPU per scroll step, this process plus the X server, over the whole round (waits
// block and cost nothing). Rounds alternate which side goes first. Printed: the medians over the
// rounds and their spread (10th to 90th percentile), and the ratio ours over GTK taken round by
// round, beside the goal (at most 1.0).
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/cpu_time.h"
#include "bench/interleave.h"
#include "platform/win/win.h"
#include "tests/uilib/richedit/demo/demo_window.h"
#include "uilib/base/dpi.h"
#include "uilib/richedit/txt_win_host.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = RichEditDemoWindow::kWidth;
constexpr int kHeight = RichEditDemoWindow::kHeight;
constexpr int kInset = RichEditDemoWindow::kEditInset;
constexpr int kCharacters = 10000;
constexpr int kPictures = 20;
constexpr int kRounds = 11;
constexpr int kStepsEachWay = 20;
constexpr double kGoal = 1.0;
const std::string kFixtures = RICH_EDIT_DEMO_FIXTURES;

// The document: paragraphs of words up to exactly kCharacters characters (paragraph marks
// included), with `mark` between paragraphs.
std::wstring MakeDocument(wchar_t mark) {
  static const wchar_t* const kWords[] = {L"screen", L"投屏",   L"receiver", L"network",
                                          L"设备",   L"frames", L"decoder",  L"连接",
                                          L"window", L"picture"};
  std::wstring text;
  int word = 0;
  while (static_cast<int>(text.size()) < kCharacters) {
    text += kWords[word % 10];
    ++word;
    text += word % 37 == 0 ? mark : L' ';
  }
  text.resize(kCharacters);
  return text;
}

// Where the pictures go, from the last to the first so earlier positions stay valid.
std::vector<int> PicturePositions() {
  std::vector<int> positions;
  for (int i = kPictures - 1; i >= 0; --i) positions.push_back(200 + i * (kCharacters - 400) / 20);
  return positions;
}

std::string Picture(int index) {
  return kFixtures + (index % 2 == 0 ? "/green_square.png" : "/three_colours.gif");
}

// Turns both loops (the library's messages and GLib's, which GTK uses), blocking while nothing
// is due, until done() or 5 s.
bool Spin(const std::function<bool()>& done) {
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  // Bounds each blocking turn so that the deadline is seen.
  const guint tick = g_timeout_add(
      50, [](gpointer) -> gboolean { return TRUE; }, nullptr);
  bool met = false;
  for (;;) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    if (done()) {
      met = true;
      break;
    }
    if (Clock::now() > deadline) break;
    g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(tick);
  return met;
}

// One side: how to scroll it by a number of pixels, and whether it has painted since.
struct Side {
  std::function<void(int)> scroll;
  std::function<long()> frames;     // frames drawn so far
  std::function<bool()> unpainted;  // something invalidated is not drawn yet
};

// Scrolls by `delta` pixels and waits until the side painted it and the X server handled it.
bool Step(Side& side, int delta) {
  const long before = side.frames();
  side.scroll(delta);
  const bool done = Spin([&] { return side.frames() > before && !side.unpainted(); });
  gdk_display_sync(gdk_display_get_default());
  return done;
}

// CPU milliseconds per step over a round down and back up, in all and the X server's part;
// negative on failure.
struct Cost {
  double all = -1;
  double server = -1;
};
Cost RoundCpuPerStep(Side& side, int line, int server) {
  if (!Spin([&] { return !side.unpainted(); })) return Cost{};
  const double start = bench::CpuSeconds(server);
  const double serverStart = bench::ServerCpuSeconds(server);
  for (int i = 0; i < kStepsEachWay; ++i) {
    if (!Step(side, line)) return Cost{};
  }
  for (int i = 0; i < kStepsEachWay; ++i) {
    if (!Step(side, -line)) return Cost{};
  }
  constexpr double kPerStep = 1000.0 / (2 * kStepsEachWay);
  return Cost{(bench::CpuSeconds(server) - start) * kPerStep,
              (bench::ServerCpuSeconds(server) - serverStart) * kPerStep};
}

bool FillOurs(RichEditDemoWindow& window) {
  CxRichEdit& edit = window.edit();
  edit.GetHost()->HandleMessage(EM_EXLIMITTEXT, 0, kCharacters * 2);
  edit.SetText(MakeDocument(L'\r'), false);
  int index = 0;
  for (const int position : PicturePositions()) {
    edit.SetSel(position, position);
    const std::string path = Picture(index++);
    if (!edit.InsertImageFile(std::wstring(path.begin(), path.end()), L"picture", false, 0, L"")) {
      return false;
    }
  }
  edit.SetSel(0, 0);
  const POINT top{0, 0};
  edit.SendTextMessage(rtx::EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&top));
  return edit.GetTextLength() == kCharacters + kPictures;
}

GtkWidget* BuildGtk(int x, int y, GtkWidget** view) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
  gtk_window_move(GTK_WINDOW(window), x, y);
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_set_border_width(GTK_CONTAINER(scrolled), kInset);
  *view = gtk_text_view_new();
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(*view), GTK_WRAP_WORD_CHAR);
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(*view));
  const std::wstring document = MakeDocument(L'\n');
  gchar* utf8 = g_ucs4_to_utf8(reinterpret_cast<const gunichar*>(document.data()),
                               static_cast<glong>(document.size()), nullptr, nullptr, nullptr);
  gtk_text_buffer_set_text(buffer, utf8, -1);
  g_free(utf8);
  int index = 0;
  for (const int position : PicturePositions()) {
    GdkPixbufAnimation* animation =
        gdk_pixbuf_animation_new_from_file(Picture(index++).c_str(), nullptr);
    if (animation == nullptr) return nullptr;
    GtkTextIter at;
    gtk_text_buffer_get_iter_at_offset(buffer, &at, position);
    gtk_text_buffer_insert_pixbuf(buffer, &at, gdk_pixbuf_animation_get_static_image(animation));
    g_object_unref(animation);
  }
  GtkTextIter start;
  gtk_text_buffer_get_start_iter(buffer, &start);
  gtk_text_buffer_place_cursor(buffer, &start);
  gtk_container_add(GTK_CONTAINER(scrolled), *view);
  gtk_container_add(GTK_CONTAINER(window), scrolled);
  gtk_widget_show_all(window);
  return window;
}

// The library's demo window, counting the areas it paints.
class CountingDemoWindow : public RichEditDemoWindow {
 public:
  void OnPaintBeforeControls(CxGraphics& g) override {
    RichEditDemoWindow::OnPaintBeforeControls(g);
    ++frames;
  }
  long frames = 0;
};

gboolean CountDraw(GtkWidget*, cairo_t*, gpointer frames) {
  ++*static_cast<long*>(frames);
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  SetScreenDpiForTesting(96);
  CountingDemoWindow ours;
  if (!ours.Open(40, 40, false) || !FillOurs(ours)) {
    std::fprintf(stderr, "cannot open the library window with its document\n");
    return 1;
  }
  GtkWidget* view = nullptr;
  GtkWidget* gtkWindow = BuildGtk(40 + kWidth + 40, 40, &view);
  if (gtkWindow == nullptr) {
    std::fprintf(stderr, "cannot build the GTK window with its document\n");
    return 1;
  }
  Spin([] { return false; });  // both windows mapped and painted (5 s)

  CxRichEdit& edit = ours.edit();
  const int line = edit.PosFromChar(edit.LineIndex(2)).y - edit.PosFromChar(edit.LineIndex(1)).y;
  if (line <= 0) {
    std::fprintf(stderr, "cannot measure the library's line height\n");
    return 1;
  }
  Side ourSide{[&](int delta) {
                 LONG y = 0;
                 edit.GetTextServices()->TxGetVScroll(nullptr, nullptr, &y, nullptr, nullptr);
                 POINT at{0, y + delta};
                 edit.SendTextMessage(rtx::EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&at));
               },
               [&] { return ours.frames; },
               [&] {
                 RECT pending;
                 return GetUpdateRect(ours.m_hWnd, &pending, FALSE) != FALSE;
               }};
  long gtkFrames = 0;
  g_signal_connect_after(view, "draw", G_CALLBACK(CountDraw), &gtkFrames);
  GtkAdjustment* adjustment = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view));
  Side gtkSide{[&](int delta) {
                 gtk_adjustment_set_value(adjustment, gtk_adjustment_get_value(adjustment) + delta);
               },
               [&] { return gtkFrames; }, [] { return false; }};

  const int server = bench::ServerPid();
  bench::Comparison result;
  bench::Comparison serverPart;
  for (int round = -1; round < kRounds; ++round) {  // round -1 warms both sides up
    Cost a, b;
    if (round % 2 == 0) {
      a = RoundCpuPerStep(ourSide, line, server);
      b = RoundCpuPerStep(gtkSide, line, server);
    } else {
      b = RoundCpuPerStep(gtkSide, line, server);
      a = RoundCpuPerStep(ourSide, line, server);
    }
    if (a.all < 0 || b.all < 0) {
      std::fprintf(stderr, "a scroll step was never painted (%s)\n", a.all < 0 ? "library" : "GTK");
      return 1;
    }
    if (round < 0) continue;
    result.ours.values.push_back(a.all / 1000);
    result.reference.values.push_back(b.all / 1000);
    result.ratio.values.push_back(a.all / b.all);
    serverPart.ours.values.push_back(a.server / 1000);
    serverPart.reference.values.push_back(b.server / 1000);
  }
  gtk_widget_destroy(gtkWindow);

  std::printf(
      "CPU per scroll step of %d px (this process + X server%s), %d characters and %d pictures, "
      "%d rounds of %d steps\n",
      line, server == 0 ? " not found: process only" : "", kCharacters, kPictures, kRounds,
      2 * kStepsEachWay);
  bench::PrintTime("library CxRichEdit", result.ours);
  bench::PrintTime("GTK GtkTextView", result.reference);
  bench::PrintRatio(result.ratio, kGoal);
  std::printf("of which the X server:\n");
  bench::PrintTime("library CxRichEdit", serverPart.ours);
  bench::PrintTime("GTK GtkTextView", serverPart.reference);
  return 0;
}
