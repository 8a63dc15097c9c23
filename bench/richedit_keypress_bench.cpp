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

// After the library's headers: Xlib's macros (Status, None...) would rename their names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = RichEditDemoWindow::kWidth;
constexpr int kHeight = RichEditDemoWindow::kHeight;
constexpr int kInset = RichEditDemoWindow::kEditInset;
constexpr int kCharacters = 10000;
constexpr int kPictures = 20;
constexpr int kRounds = 11;
constexpr int kKeyPairsPerRound = 10;
constexpr double kGoal = 1.0;
const std::string kFixtures = RICH_EDIT_DEMO_FIXTURES;

// The document: an empty first line for the caret, then paragraphs of words up to exactly
// kCharacters characters (paragraph marks included), with `mark` between paragraphs.
std::wstring MakeDocument(wchar_t mark) {
  static const wchar_t* const kWords[] = {L"screen", L"投屏",   L"receiver", L"network",
                                          L"设备",   L"frames", L"decoder",  L"连接",
                                          L"window", L"picture"};
  std::wstring text(1, mark);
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

// The library's demo window, counting the frames it paints.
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
  KeyMaker screen;
  if (!screen.ok()) {
    std::fprintf(stderr, "needs an X display with XTest\n");
    return 1;
  }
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
    if (round % 2 == 0) {
      a = RoundCpuPerKey(screen, ourSide, server);
      b = RoundCpuPerKey(screen, gtkSide, server);
    } else {
      b = RoundCpuPerKey(screen, gtkSide, server);
      a = RoundCpuPerKey(screen, ourSide, server);
    }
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
