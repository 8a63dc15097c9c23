// Timed harness, run by hand under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" build/bench/richedit_keypress_bench
// Side by side in one process and one display: a library window holding a CxRichEdit and a
// GTK 3 window holding a GtkTextView, both 520 x 360, both holding the same 10,000-character
// document with 20 pictures (the demo's PNG and its GIF, alternately; GTK shows the GIF's first
// frame). The caret sits on the document's empty first line. One sample presses a key through
// XTest and times until the screen just right of the caret changes (read back from the X server
// with XGetImage, the same way on both sides); a BackSpace then restores the line, untimed.
// Rounds alternate which side goes first; each round keeps the median of its samples. Printed:
// the medians over the rounds and their spread (10th to 90th percentile), and the ratio ours
// over GTK taken round by round, beside the goal (at most 1.0).
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/interleave.h"
#include "platform/win/win.h"
#include "tests/uilib/richedit/demo/demo_window.h"
#include "uilib/base/dpi.h"
#include "uilib/richedit/txt_win_host.h"

// After the library's headers: Xlib's macros (Status, None...) would rename their names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = RichEditDemoWindow::kWidth;
constexpr int kHeight = RichEditDemoWindow::kHeight;
constexpr int kInset = RichEditDemoWindow::kEditInset;
constexpr int kCharacters = 10000;
constexpr int kPictures = 20;
constexpr int kRounds = 15;
constexpr int kSamplesPerRound = 5;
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

// Reads screen rectangles back from the X server and makes key events through XTest, over one
// connection. Keys are sent without waiting, so the time counts from the press itself.
class ScreenProbe {
 public:
  ScreenProbe() : display_(XOpenDisplay(nullptr)) {}
  ~ScreenProbe() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  ScreenProbe(const ScreenProbe&) = delete;
  ScreenProbe& operator=(const ScreenProbe&) = delete;

  bool ok() const {
    int event = 0, error = 0, major = 0, minor = 0;
    return display_ != nullptr && XTestQueryExtension(display_, &event, &error, &major, &minor);
  }
  void Key(KeySym keysym, bool down) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, keysym), down ? True : False,
                      CurrentTime);
    XFlush(display_);
  }
  // The pixels of the rectangle, row by row; empty when it could not be read.
  std::vector<uint32_t> Read(const RECT& r) {
    std::vector<uint32_t> pixels;
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), r.left, r.top,
                              r.right - r.left, r.bottom - r.top, AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    for (int y = 0; y < r.bottom - r.top; ++y) {
      for (int x = 0; x < r.right - r.left; ++x) {
        pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
      }
    }
    XDestroyImage(image);
    return pixels;
  }

 private:
  Display* display_;
};

// Runs both loops (the library's messages and GLib's, which GTK uses) until done() or 5 s.
bool Spin(const std::function<bool()>& done) {
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  for (;;) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (done()) return true;
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// One side: the screen rectangle right of its caret, how to give it the keyboard, and whether
// its text now starts with the typed character (so a change on the screen was the character).
struct Side {
  RECT probe{};
  std::function<void()> focus;
  std::function<bool()> typed;
  std::vector<uint32_t> rest;  // the probe while the first line is empty
};

// Milliseconds from the key press until the probe changes, then restores the line; negative
// when the change or the restore was never seen.
double PressToScreenMs(ScreenProbe& screen, Side& side) {
  side.focus();
  if (!Spin([&] { return screen.Read(side.probe) == side.rest; })) return -1;
  const auto start = Clock::now();
  // Released at once: a key held while the screen is read would repeat.
  screen.Key(XK_x, true);
  screen.Key(XK_x, false);
  Clock::time_point seen;
  const bool changed = Spin([&] {
                         if (screen.Read(side.probe) == side.rest) return false;
                         seen = Clock::now();
                         return true;
                       }) &&
                       side.typed();
  screen.Key(XK_BackSpace, true);
  screen.Key(XK_BackSpace, false);
  if (!changed || !Spin([&] { return screen.Read(side.probe) == side.rest; })) return -1;
  return std::chrono::duration<double, std::milli>(seen - start).count();
}

// The median of a round's samples; negative when one failed.
double RoundMedian(ScreenProbe& screen, Side& side) {
  std::vector<double> samples;
  for (int i = 0; i < kSamplesPerRound; ++i) {
    const double ms = PressToScreenMs(screen, side);
    if (ms < 0) return -1;
    samples.push_back(ms);
  }
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

RECT ProbeRight(int x, int y) { return RECT{x + 3, y + 2, x + 40, y + 14}; }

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

bool GtkTextStartsWithX(GtkWidget* view) {
  GtkTextIter start;
  gtk_text_buffer_get_start_iter(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), &start);
  return gtk_text_iter_get_char(&start) == 'x';
}

// The GTK caret's screen position (its line's top left).
POINT GtkCaret(GtkWidget* view) {
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  GtkTextIter start;
  gtk_text_buffer_get_start_iter(buffer, &start);
  GdkRectangle location;
  gtk_text_view_get_iter_location(GTK_TEXT_VIEW(view), &start, &location);
  int x = 0, y = 0;
  gtk_text_view_buffer_to_window_coords(GTK_TEXT_VIEW(view), GTK_TEXT_WINDOW_TEXT, location.x,
                                        location.y, &x, &y);
  int originX = 0, originY = 0;
  gdk_window_get_origin(gtk_text_view_get_window(GTK_TEXT_VIEW(view), GTK_TEXT_WINDOW_TEXT),
                        &originX, &originY);
  return POINT{originX + x, originY + y};
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  ScreenProbe screen;
  if (!screen.ok()) {
    std::fprintf(stderr, "needs an X display with XTest\n");
    return 1;
  }
  g_object_set(gtk_settings_get_default(), "gtk-cursor-blink", FALSE, nullptr);
  SetScreenDpiForTesting(96);
  RichEditDemoWindow ours;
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

  RECT window{};
  GetWindowRect(ours.m_hWnd, &window);
  const POINT caret = ours.edit().PosFromChar(0);
  Side ourSide{ProbeRight(window.left + caret.x, window.top + caret.y),
               [&] { ours.FocusEdit(); },
               [&] { return ours.edit().GetText().starts_with(L'x'); },
               {}};
  const POINT gtkCaret = GtkCaret(view);
  Side gtkSide{ProbeRight(gtkCaret.x, gtkCaret.y),
               [&] {
                 gdk_window_focus(gtk_widget_get_window(gtkWindow), GDK_CURRENT_TIME);
                 gtk_widget_grab_focus(view);
               },
               [&] { return GtkTextStartsWithX(view); },
               {}};
  for (Side* side : {&ourSide, &gtkSide}) {
    side->focus();
    Spin([] { return false; });
    side->rest = screen.Read(side->probe);
  }

  bench::Comparison result;
  for (int round = -1; round < kRounds; ++round) {  // round -1 warms both sides up
    double a = 0, b = 0;
    if (round % 2 == 0) {
      a = RoundMedian(screen, ourSide);
      b = RoundMedian(screen, gtkSide);
    } else {
      b = RoundMedian(screen, gtkSide);
      a = RoundMedian(screen, ourSide);
    }
    if (a < 0 || b < 0) {
      std::fprintf(stderr, "a key press never reached the screen (%s)\n",
                   a < 0 ? "library" : "GTK");
      return 1;
    }
    if (round < 0) continue;
    result.ours.values.push_back(a / 1000);
    result.reference.values.push_back(b / 1000);
    result.ratio.values.push_back(a / b);
  }
  gtk_widget_destroy(gtkWindow);

  std::printf(
      "key press to the repainted character, %d characters and %d pictures, %d rounds "
      "of %d presses\n",
      kCharacters, kPictures, kRounds, kSamplesPerRound);
  bench::PrintTime("library CxRichEdit", result.ours);
  bench::PrintTime("GTK GtkTextView", result.reference);
  bench::PrintRatio(result.ratio, kGoal);
  return 0;
}
