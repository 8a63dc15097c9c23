#pragma once

// What the rich edit benchmarks share: the same document with the same pictures in a library
// window holding a CxRichEdit and in a GTK 3 window holding a GtkTextView, both the demo's size,
// and the loop that turns both the library's messages and GLib's while a side works.

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "tests/uilib/richedit/demo/demo_window.h"

namespace richbench {

constexpr int kWidth = RichEditDemoWindow::kWidth;
constexpr int kHeight = RichEditDemoWindow::kHeight;
constexpr int kCharacters = 10000;
constexpr int kPictures = 20;

// Paragraphs of words, English and Chinese, up to exactly kCharacters characters (paragraph
// marks included), `mark` between paragraphs; with `emptyFirstLine` the first line is empty.
std::wstring MakeDocument(wchar_t mark, bool emptyFirstLine);

// Puts the document and its kPictures pictures into the library's control, the view at the top.
bool FillOurs(RichEditDemoWindow& window, bool emptyFirstLine);

// The GTK window at (x, y) with the same document and pictures (a GIF shows its first frame),
// its text in `font`; null when a picture cannot be read.
GtkWidget* BuildGtk(int x, int y, bool emptyFirstLine, const PangoFontDescription* font,
                    GtkWidget** view);

// Turns both loops, blocking while nothing is due, until done() or 5 s; false on the timeout.
bool Spin(const std::function<bool()>& done);

// The library's demo window, counting the times it paints.
class CountingDemoWindow : public RichEditDemoWindow {
 public:
  void OnPaintBeforeControls(CxGraphics& g) override {
    RichEditDemoWindow::OnPaintBeforeControls(g);
    ++frames;
  }
  void OnPrePaint(CxGraphics& g) override {
    RichEditDemoWindow::OnPrePaint(g);
    ++frames;
  }
  long frames = 0;
};

// The library window at (40, 40) and the GTK window beside it, both with the document in the
// same face and size, once both are mapped and painted; false after saying on stderr what failed
// (also when the two sides' fonts differ).
struct BothSides {
  CountingDemoWindow ours;
  GtkWidget* gtkWindow = nullptr;
  GtkWidget* view = nullptr;
};
bool OpenBoth(BothSides& both, bool emptyFirstLine);

// A "draw" handler counting into the long that `frames` points at.
gboolean CountDraw(GtkWidget*, cairo_t*, gpointer frames);

}  // namespace richbench
