// Timed harness, run by hand under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" build/bench/richedit_keypress_bench
// Side by side in one process and one display: a library window holding a CxRichEdit and a
// GTK 3 window holding a GtkTextView, both 520 x 360, both holding the same 10,000-character
// document with 20 pictures (the demo's PNG and its GIF, alternately; GTK shows the GIF's first
// frame). The caret sits on the document's empty first line; both carets blink (each side's
// default). A round types "x" and BackSpace through XTest a number of times on one side; each key
// waits until that side has the change in its text and has painted it, and the X server has
// handled what it was sent (both sides paint on their own schedule, as a user's key would make
// them). Measured: CPU per key, this process plus the X server, over the whole round (waits
// block and cost nothing). Latency to the screen is not measured: both sides meet the next
// refresh. Rounds alternate which side goes first. Printed: the medians over the rounds and their
// spread (10th to 90th percentile), and the ratio ours over GTK taken round by round, beside the
// goal (at most 1.0).
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "bench/cpu_time.h"
#include "bench/interleave.h"
#include "bench/richedit_side_by_side.h"
#include "platform/win/win.h"
#include "uilib/base/dpi.h"
#include "uilib/richedit/txt_win_host.h"

// After the library's headers: Xlib's macros (Status, None...) would rename their names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using richbench::CountDraw;
using richbench::CountingDemoWindow;
using richbench::kCharacters;
using richbench::kPictures;
using richbench::Spin;
constexpr int kRounds = 11;
constexpr int kKeyPairsPerRound = 10;
constexpr double kGoal = 1.0;

// Makes key events through XTest over a connection of its own.
class KeyMaker {
 public:
  KeyMaker() : display_(XOpenDisplay(nullptr)) {}
  ~KeyMaker() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  KeyMaker(const KeyMaker&) = delete;
  KeyMaker& operator=(const KeyMaker&) = delete;

  bool ok() const {
    int event = 0, error = 0, major = 0, minor = 0;
    return display_ != nullptr && XTestQueryExtension(display_, &event, &error, &major, &minor);
  }
  void Key(KeySym keysym, bool down) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, keysym), down ? True : False,
                      CurrentTime);
    XFlush(display_);
  }

 private:
  Display* display_;
};

// One side: how to give it the keyboard, whether its text now starts with the typed character,
// and whether it has painted everything since a given moment.
struct Side {
  std::function<void()> focus;
  std::function<bool()> typed;
  std::function<long()> frames;     // frames drawn so far
  std::function<bool()> unpainted;  // something invalidated is not drawn yet
};

// Presses and releases `key`, then waits until the text shows `typed` and the change is painted
// and handled by the X server. False when that never happened.
bool Key(KeyMaker& screen, Side& side, KeySym key, bool typed) {
  screen.Key(key, true);
  screen.Key(key, false);
  long before = -1;
  const bool done = Spin([&] {
    if (side.typed() != typed) return false;
    if (before < 0) before = side.frames();
    return side.frames() > before && !side.unpainted();
  });
  gdk_display_sync(gdk_display_get_default());
  return done;
}

// CPU milliseconds per key over a round of "x" and BackSpace pairs; negative on failure.
double RoundCpuPerKey(KeyMaker& screen, Side& side, int server) {
  side.focus();
  if (!Spin([&] { return !side.unpainted(); })) return -1;
  const double start = bench::CpuSeconds(server);
  for (int i = 0; i < kKeyPairsPerRound; ++i) {
    if (!Key(screen, side, XK_x, true) || !Key(screen, side, XK_BackSpace, false)) return -1;
  }
  return (bench::CpuSeconds(server) - start) * 1000 / (2 * kKeyPairsPerRound);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  KeyMaker screen;
  if (!screen.ok()) {
    std::fprintf(stderr, "needs an X display with XTest\n");
    return 1;
  }
  SetScreenDpiForTesting(96);
  richbench::BothSides both;
  if (!richbench::OpenBoth(both, true)) return 1;
  CountingDemoWindow& ours = both.ours;
  GtkWidget* view = both.view;
  GtkWidget* gtkWindow = both.gtkWindow;

  long gtkFrames = 0;
  g_signal_connect_after(view, "draw", G_CALLBACK(CountDraw), &gtkFrames);
  const int ourLength = ours.edit().GetTextLength();
  Side ourSide{[&] { ours.FocusEdit(); },
               [&] { return ours.edit().GetTextLength() == ourLength + 1; },
               [&] { return ours.frames; },
               [&] {
                 RECT pending;
                 return GetUpdateRect(ours.m_hWnd, &pending, FALSE) != FALSE;
               }};
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  const int gtkLength = gtk_text_buffer_get_char_count(buffer);
  Side gtkSide{[&] {
                 gdk_window_focus(gtk_widget_get_window(gtkWindow), GDK_CURRENT_TIME);
                 gtk_widget_grab_focus(view);
               },
               [&] { return gtk_text_buffer_get_char_count(buffer) == gtkLength + 1; },
               [&] { return gtkFrames; }, [] { return false; }};

  const int server = bench::ServerPid();
  bench::Comparison result;
  for (int round = -1; round < kRounds; ++round) {  // round -1 warms both sides up
    double a = 0, b = 0;
    bench::InRoundOrder(
        round, [&] { a = RoundCpuPerKey(screen, ourSide, server); },
        [&] { b = RoundCpuPerKey(screen, gtkSide, server); });
    if (a < 0 || b < 0) {
      std::fprintf(stderr, "a key was never typed and painted (%s)\n", a < 0 ? "library" : "GTK");
      return 1;
    }
    if (round < 0) continue;
    result.ours.values.push_back(a / 1000);
    result.reference.values.push_back(b / 1000);
    result.ratio.values.push_back(a / b);
  }
  gtk_widget_destroy(gtkWindow);

  std::printf(
      "CPU per key (this process + X server%s), %d characters and %d pictures, %d rounds of %d "
      "keys\n",
      server == 0 ? " not found: process only" : "", kCharacters, kPictures, kRounds,
      2 * kKeyPairsPerRound);
  bench::PrintTime("library CxRichEdit", result.ours);
  bench::PrintTime("GTK GtkTextView", result.reference);
  bench::PrintRatio(result.ratio, kGoal);
  return 0;
}
