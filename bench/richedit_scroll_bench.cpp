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
// round, beside the goal (at most 1.0). The library window is measured plain (its scroll moves the
// pixels already drawn) and then layered (every frame is composed whole).
#include <gtk/gtk.h>

#include <cstdio>
#include <functional>

#include "bench/cpu_time.h"
#include "bench/interleave.h"
#include "bench/richedit_side_by_side.h"
#include "platform/win/win.h"
#include "uilib/base/dpi.h"
#include "uilib/richedit/txt_win_host.h"

namespace {

using richbench::CountDraw;
using richbench::CountingDemoWindow;
using richbench::kCharacters;
using richbench::kPictures;
using richbench::Spin;
constexpr int kRounds = 11;
constexpr int kStepsEachWay = 20;
constexpr double kGoal = 1.0;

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

// Both sides scrolled in interleaved rounds; prints the costs beside the goal. False when a step
// was never painted.
bool Compare(const char* title, Side& ours, Side& gtk, int line, int server) {
  bench::Comparison result;
  bench::Comparison serverPart;
  for (int round = -1; round < kRounds; ++round) {  // round -1 warms both sides up
    Cost a, b;
    bench::InRoundOrder(
        round, [&] { a = RoundCpuPerStep(ours, line, server); },
        [&] { b = RoundCpuPerStep(gtk, line, server); });
    if (a.all < 0 || b.all < 0) {
      std::fprintf(stderr, "a scroll step was never painted (%s)\n", a.all < 0 ? "library" : "GTK");
      return false;
    }
    if (round < 0) continue;
    result.ours.values.push_back(a.all / 1000);
    result.reference.values.push_back(b.all / 1000);
    result.ratio.values.push_back(a.all / b.all);
    serverPart.ours.values.push_back(a.server / 1000);
    serverPart.reference.values.push_back(b.server / 1000);
  }

  std::printf(
      "CPU per scroll step of %d px %s (this process + X server%s), %d characters and %d "
      "pictures, %d rounds of %d steps\n",
      line, title, server == 0 ? " not found: process only" : "", kCharacters, kPictures, kRounds,
      2 * kStepsEachWay);
  bench::PrintTime("library CxRichEdit", result.ours);
  bench::PrintTime("GTK GtkTextView", result.reference);
  bench::PrintRatio(result.ratio, kGoal);
  std::printf("of which the X server:\n");
  bench::PrintTime("library CxRichEdit", serverPart.ours);
  bench::PrintTime("GTK GtkTextView", serverPart.reference);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  SetScreenDpiForTesting(96);
  richbench::BothSides both;
  if (!richbench::OpenBoth(both, false)) return 1;
  CountingDemoWindow& ours = both.ours;
  GtkWidget* view = both.view;
  GtkWidget* gtkWindow = both.gtkWindow;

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
  if (!Compare("in a plain window", ourSide, gtkSide, line, server)) return 1;
  // A layered window composes its whole frame on every paint: no pixels are kept to move.
  ours.SetLayered(true);
  ours.Invalidate();
  Spin([] { return false; });
  if (!Compare("in a layered window", ourSide, gtkSide, line, server)) return 1;
  gtk_widget_destroy(gtkWindow);
  return 0;
}
