// Timed harness, run by hand under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" build/bench/richedit_large_paste_bench
// A large paste: 1 MB of plain text in 31,250 lines of 32 characters (paragraph marks included)
// goes in at the caret of an empty CxRichEdit (520 x 360, the demo window) through the
// control's ReplaceSel, the way a paste inserts what it read, and of a GtkTextView of the same
// size (gtk_text_buffer_insert_at_cursor). The time runs from the call until the first screen
// is painted and the X server has it: the library paints at once (UpdateWindow), GTK processes
// its window's updates at once; neither waits for a frame clock. Rounds alternate; the text is
// emptied between them. Printed: medians and spreads beside the goal (the first screen within
// 100 ms) and the ratio to GTK. The library lays out the rest of the text after the first
// screen, in slices on a timer, while the rounds pump; emptying the text ends that work.
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/interleave.h"
#include "platform/win/win.h"
#include "tests/support/xtest_input.h"
#include "tests/uilib/richedit/demo/demo_window.h"
#include "uilib/base/dpi.h"
#include "uilib/richedit/txt_win_host.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLines = 31250;
constexpr int kLineLength = 32;  // with its paragraph mark
constexpr int kRounds = 5;
constexpr double kGoalMs = 100;

std::wstring MakeText(wchar_t mark) {
  std::wstring text;
  text.reserve(static_cast<size_t>(kLines) * kLineLength);
  for (int i = 0; i < kLines; ++i) {
    std::wstring line = L"line " + std::to_wstring(i) + L" of the pasted text ";
    line.resize(kLineLength - 1, L'x');
    text += line;
    text += mark;
  }
  return text;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Stats {
  double median, low, high;
};

Stats Summarise(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  SetScreenDpiForTesting(96);
  RichEditDemoWindow ours;
  if (!ours.Open(40, 40, false)) {
    std::fprintf(stderr, "cannot open the library window\n");
    return 1;
  }
  CxRichEdit& edit = ours.edit();
  edit.GetHost()->HandleMessage(EM_EXLIMITTEXT, 0, kLines * kLineLength * 2);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(window), RichEditDemoWindow::kWidth,
                              RichEditDemoWindow::kHeight);
  gtk_window_move(GTK_WINDOW(window), 40 + RichEditDemoWindow::kWidth + 40, 40);
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_set_border_width(GTK_CONTAINER(scrolled), RichEditDemoWindow::kEditInset);
  GtkWidget* view = gtk_text_view_new();
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
  gtk_container_add(GTK_CONTAINER(scrolled), view);
  gtk_container_add(GTK_CONTAINER(window), scrolled);
  gtk_widget_show_all(window);
  PumpFor(std::chrono::milliseconds(500));
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));

  const std::wstring ourText = MakeText(L'\r');
  const std::wstring gtkWide = MakeText(L'\n');
  gchar* gtkText = g_ucs4_to_utf8(reinterpret_cast<const gunichar*>(gtkWide.data()),
                                  static_cast<glong>(gtkWide.size()), nullptr, nullptr, nullptr);
  GdkDisplay* display = gdk_display_get_default();

  const auto ourPaste = [&] {
    edit.SetText(L"", false);
    PumpFor(std::chrono::milliseconds(100));
    const auto start = Clock::now();
    edit.ReplaceSel(ourText, false);
    UpdateWindow(ours.m_hWnd);
    gdk_display_sync(display);
    return Ms(Clock::now() - start);
  };
  const auto gtkPaste = [&] {
    gtk_text_buffer_set_text(buffer, "", 0);
    PumpFor(std::chrono::milliseconds(100));
    const auto start = Clock::now();
    gtk_text_buffer_insert_at_cursor(buffer, gtkText, -1);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_updates(gtk_widget_get_window(window), TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gdk_display_sync(display);
    return Ms(Clock::now() - start);
  };

  std::vector<double> ourMs, gtkMs;
  for (int round = 0; round < kRounds; ++round) {
    bench::InRoundOrder(
        round, [&] { ourMs.push_back(ourPaste()); }, [&] { gtkMs.push_back(gtkPaste()); });
  }
  const bool whole = edit.GetTextLength() == static_cast<int>(ourText.size()) ||
                     edit.GetTextLength() == static_cast<int>(ourText.size()) - 1;
  g_free(gtkText);
  gtk_widget_destroy(window);
  if (!whole) {
    std::fprintf(stderr, "the library took %d of %zu characters\n", edit.GetTextLength(),
                 ourText.size());
    return 1;
  }
  const Stats a = Summarise(ourMs), b = Summarise(gtkMs);
  std::printf("paste of %d lines (%d characters) to its first screen, %d rounds\n", kLines,
              kLines * kLineLength, kRounds);
  std::printf("  library CxRichEdit  median %8.1f ms  (spread %.1f .. %.1f)\n", a.median, a.low,
              a.high);
  std::printf("  GTK GtkTextView     median %8.1f ms  (spread %.1f .. %.1f)\n", b.median, b.low,
              b.high);
  std::printf("  ratio library/GTK %.2f   goal: library at most %.0f ms -> %s\n",
              a.median / b.median, kGoalMs, a.median <= kGoalMs ? "met" : "NOT met");
  return 0;
}
