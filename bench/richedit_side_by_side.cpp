/*
 * Builds the two windows that the keypress and scroll benches compare, a library rich edit and a
 * GTK text view, with the same text, the same pictures at the same offsets and the same font.
 * OpenBoth drives it: it fills the library control first, reads that control's font, and styles
 * the GTK view with it. It then waits for both windows to paint and refuses to go on if the fonts
 * differ. Spin is the shared wait, used here and by the benches for each key or scroll step, and
 * CountDraw gives the benches their GTK frame count.
 */
#include "bench/richedit_side_by_side.h"

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <vector>

#include "platform/win/win.h"
#include "uilib/richedit/txt_win_host.h"

namespace richbench {
namespace {

constexpr int kInset = RichEditDemoWindow::kEditInset;
const std::string kFixtures = RICH_EDIT_DEMO_FIXTURES;

// Where the pictures go, from the last to the first so earlier positions stay valid.
std::vector<int> PicturePositions() {
  std::vector<int> positions;
  // With 10,000 characters the step is 9600 / 20 = 480, so the list runs 9320, 8840, ... down to
  // 200. Both sides walk it in this order, which puts the same picture at the same offset in each.
  for (int i = kPictures - 1; i >= 0; --i) positions.push_back(200 + i * (kCharacters - 400) / 20);
  return positions;
}

std::string Picture(int index) {
  return kFixtures + (index % 2 == 0 ? "/green_square.png" : "/three_colours.gif");
}

// The face and size the library's control draws its text in (its default character format),
// as a font description: the GTK side's view draws in the same.
PangoFontDescription* OurFont(RichEditDemoWindow& window) {
  rtx::CHARFORMATW format;
  window.edit().GetDefaultCharFormat(&format);
  // The bounded length copes with a face name that fills the array without a terminator.
  const std::wstring face(format.szFaceName, wcsnlen(format.szFaceName, LF_FACESIZE));
  gchar* utf8 = g_ucs4_to_utf8(reinterpret_cast<const gunichar*>(face.data()),
                               static_cast<glong>(face.size()), nullptr, nullptr, nullptr);
  PangoFontDescription* font = pango_font_description_new();
  // The text engine's own choice for a format without a face.
  pango_font_description_set_family(font, utf8 != nullptr && utf8[0] != '\0' ? utf8 : "Sans");
  g_free(utf8);
  // Twips: twentieths of a point, as the text engine sizes its fonts.
  pango_font_description_set_size(font, format.yHeight * PANGO_SCALE / 20);
  return font;
}

// Gives the view the font through its style, as an application styles its widgets.
void SetViewFont(GtkWidget* view, const PangoFontDescription* font) {
  char css[256];
  std::snprintf(css, sizeof(css), "textview { font-family: \"%s\"; font-size: %.2fpt; }",
                pango_font_description_get_family(font),
                pango_font_description_get_size(font) / static_cast<double>(PANGO_SCALE));
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(view), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The style context holds its own reference, so the provider lives on with the view.
  g_object_unref(provider);
}

}  // namespace

// The mark is one character for either side ('\r' or '\n'), so offsets agree between the two
// documents. The empty first line counts towards kCharacters.
std::wstring MakeDocument(wchar_t mark, bool emptyFirstLine) {
  static const wchar_t* const kWords[] = {L"screen", L"投屏",   L"receiver", L"network",
                                          L"设备",   L"frames", L"decoder",  L"连接",
                                          L"window", L"picture"};
  std::wstring text;
  if (emptyFirstLine) text += mark;
  int word = 0;
  while (static_cast<int>(text.size()) < kCharacters) {
    text += kWords[word % 10];
    ++word;
    // Every 37th word ends a paragraph. As 37 is no multiple of the 10 words, the second paragraph
    // starts at word 7 rather than repeating the first.
    text += word % 37 == 0 ? mark : L' ';
  }
  // The loop can overshoot by part of a word; the cut makes the length exact, which FillOurs
  // relies on in its final check.
  text.resize(kCharacters);
  return text;
}

bool FillOurs(RichEditDemoWindow& window, bool emptyFirstLine) {
  CxRichEdit& edit = window.edit();
  edit.GetHost()->HandleMessage(EM_EXLIMITTEXT, 0, kCharacters * 2);
  edit.SetText(MakeDocument(L'\r', emptyFirstLine), false);
  int index = 0;
  for (const int position : PicturePositions()) {
    // An empty selection, so the picture is inserted and replaces no text.
    edit.SetSel(position, position);
    const std::string path = Picture(index++);
    if (!edit.InsertImageFile(std::wstring(path.begin(), path.end()), L"picture", false, 0, L"")) {
      return false;
    }
  }
  // The insertions leave the caret among the pictures; caret and scroll position both go back to
  // the top, where the measurements start.
  edit.SetSel(0, 0);
  const POINT top{0, 0};
  edit.SendTextMessage(rtx::EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&top));
  // Each picture counts as one character: 10,000 + 20 = 10,020 when nothing was cut off or
  // refused.
  return edit.GetTextLength() == kCharacters + kPictures;
}

GtkWidget* BuildGtk(int x, int y, bool emptyFirstLine, const PangoFontDescription* font,
                    GtkWidget** view) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
  gtk_window_move(GTK_WINDOW(window), x, y);
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_set_border_width(GTK_CONTAINER(scrolled), kInset);
  *view = gtk_text_view_new();
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(*view), GTK_WRAP_WORD_CHAR);
  SetViewFont(*view, font);
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(*view));
  const std::wstring document = MakeDocument(L'\n', emptyFirstLine);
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
    // Fetched anew for each picture, because changing the buffer invalidates iterators.
    gtk_text_buffer_get_iter_at_offset(buffer, &at, position);
    gtk_text_buffer_insert_pixbuf(buffer, &at, gdk_pixbuf_animation_get_static_image(animation));
    // The static image belongs to the animation; the buffer keeps its own reference to it.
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

// Runs both the library's message queue and the GLib loop until `done` holds, or gives up after
// about 5 seconds and returns false. A condition that is always false makes it a plain timed wait.
bool Spin(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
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
    // Tested after the queue is drained and before the deadline, so a condition met in the last
    // turn still counts.
    if (done()) {
      met = true;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) break;
    // Blocks until something happens, so waiting uses next to no CPU and hardly disturbs the
    // per-key and per-step figures.
    g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(tick);
  return met;
}

bool OpenBoth(BothSides& both, bool emptyFirstLine) {
  if (!both.ours.Open(40, 40, false) || !FillOurs(both.ours, emptyFirstLine)) {
    std::fprintf(stderr, "cannot open the library window with its document\n");
    return false;
  }
  PangoFontDescription* font = OurFont(both.ours);
  // With a width of 520 this is x = 600, 40 pixels right of the library window, so neither covers
  // the other.
  both.gtkWindow = BuildGtk(40 + kWidth + 40, 40, emptyFirstLine, font, &both.view);
  if (both.gtkWindow == nullptr) {
    pango_font_description_free(font);
    std::fprintf(stderr, "cannot build the GTK window with its document\n");
    return false;
  }
  Spin([] { return false; });  // both windows mapped and painted (5 s)
  // What the view draws in after its style is applied, beside what the control draws in.
  const PangoFontDescription* theirs =
      pango_context_get_font_description(gtk_widget_get_pango_context(both.view));
  gchar* ourText = pango_font_description_to_string(font);
  gchar* theirText = pango_font_description_to_string(theirs);
  std::printf("font: library \"%s\", GTK \"%s\"\n", ourText, theirText);
  // The description in `theirs` belongs to the Pango context and must not be freed; `font` is ours
  // and has to live until this comparison.
  const bool same = pango_font_description_equal(font, theirs);
  g_free(ourText);
  g_free(theirText);
  pango_font_description_free(font);
  if (!same) std::fprintf(stderr, "the two sides draw in different fonts\n");
  return same;
}

// Handler for the "draw" signal; `frames` must point to a long that outlives the connection.
// Returning FALSE lets the signal go on to other handlers.
gboolean CountDraw(GtkWidget*, cairo_t*, gpointer frames) {
  ++*static_cast<long*>(frames);
  return FALSE;
}

}  // namespace richbench
