// Timed harness (needs a display: xvfb-run -a build/bench/text_engine_bench). A document of
// 10,000 characters in 50 paragraphs with 20 embedded 32 x 32 pictures and 200 formatting runs
// is laid out at a new width and drawn into a 600 x 400 surface ("full layout"), then one
// character is inserted in the middle and the view redrawn ("keystroke"). Our engine and
// GtkTextView in an off-screen window do the same work with the same font, interleaved, and
// the ratio ours / GTK is reported per round: median and spread.

#include "platform/gfx/gdi_dc.h"
#include "platform/text/embeddable_object.h"
#include "platform/text/text_engine.h"
#include "tests/platform/text/fake_text_host.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace rtx;

constexpr int kWidth = 600;
constexpr int kHeight = 400;
constexpr int kParagraphs = 50;
constexpr int kChars = 10000;
constexpr int kObjects = 20;
constexpr int kRuns = 200;
constexpr int kPicture = 32;
constexpr int kRounds = 15;
// Calls per timed sample. The count is odd, so FullLayout ends each batch at the other width, on
// both sides alike.
constexpr int kBatch = 5;

// The document: words, paragraph marks every 200 characters, object positions and runs.
struct Document {
  std::wstring text;                      // '\r' paragraph marks
  std::vector<int> objects;               // cps of the pictures, in the final text
  std::vector<std::pair<int, int>> runs;  // [start, end) in the final text
};

// Words are added while a paragraph is shorter than 188; the longest step is 11 ("projection" and
// a space), so it stops at 198 at most and the padding to 199 never cuts a word. With the marks
// that makes 49 * 200 + 199 = 9,999 characters.
Document MakeDocument() {
  static const wchar_t* kWords[] = {L"projection", L"sender",   L"screen", L"share",   L"with",
                                    L"the",        L"receiver", L"over",   L"network", L"text"};
  Document d;
  int w = 0;
  const int per_paragraph = kChars / kParagraphs;
  for (int p = 0; p < kParagraphs; ++p) {
    std::wstring para;
    while (static_cast<int>(para.size()) < per_paragraph - 12) {
      para += kWords[w++ % 10];
      para += L' ';
    }
    para.resize(per_paragraph - 1, L'x');
    d.text += para;
    if (p + 1 < kParagraphs) d.text += L'\r';
  }
  // Cuts the text to 9,980, since each picture later takes one position and brings the total to
  // 10,000.
  d.text.resize(kChars - kObjects);
  // Positions 7, 507 and so on up to 9,507. Inserted in this ascending order, a picture never
  // moves one already placed, so each ends at its listed position.
  for (int i = 0; i < kObjects; ++i) d.objects.push_back(i * (kChars / kObjects) + 7);
  for (int i = 0; i < kRuns; ++i) {
    // Runs start 50 apart and are 20 long, so they never overlap; the last is [9953, 9973), inside
    // the text.
    const int start = i * (kChars / kRuns) + 3;
    d.runs.emplace_back(start, start + 20);
  }
  return d;
}

// ---- our engine ----

// The tests' host, set to the benchmark's page; its default format is the one the GTK side uses.
struct BenchHost : rtx::testing::FakeTextHost {
  BenchHost() {
    client = RECT{0, 0, kWidth, kHeight};
    scroll_bars = WS_VSCROLL;
    max_length = 100000;
  }
};

// A picture placeholder that paints itself, as the rich edit's image objects do.
class Picture final : public EmbeddableObject {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IViewObject) {
      *out = static_cast<IViewObject*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The count is fixed, so a release never deletes the picture: Ours::pictures owns it and must
  // outlive the engine's use of it.
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
  HRESULT SetClientSite(IOleClientSite*) override { return S_OK; }
  // The extent is in hundredths of a millimetre: 32 * 2540 / 96 gives 846 in whole numbers, for 32
  // pixels at 96 dpi.
  HRESULT GetExtent(DWORD, SIZEL* s) override {
    *s = SIZEL{kPicture * 2540 / 96, kPicture * 2540 / 96};
    return S_OK;
  }
  HRESULT GetUserClassID(CLSID*) override { return E_NOTIMPL; }
  HRESULT Close(DWORD) override { return S_OK; }
  HRESULT Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, const RECTL* b, const RECTL*,
               BOOL (*)(ULONG_PTR), ULONG_PTR) override {
    cairo_t* cr = cairo_create(GetDCSurface(dc));
    cairo_set_source_surface(cr, pixels, b->left, b->top);
    cairo_paint(cr);
    cairo_destroy(cr);
    return S_OK;
  }
  HRESULT SetAdvise(DWORD, DWORD, IAdviseSink*) override { return S_OK; }
  cairo_surface_t* pixels = nullptr;
};

struct Ours {
  BenchHost host;
  // An int cannot become a Picture, so the braces give 20 default pictures. The vector is never
  // resized, which keeps the addresses handed to InsertObject valid.
  std::vector<Picture> pictures{kObjects};
  ITextServices* services = nullptr;
  cairo_surface_t* surface = nullptr;
  HDC dc = nullptr;

  // The order matters: text first, then pictures, then formatting, because the run positions count
  // the pictures. Nothing here is timed.
  Ours(const Document& d, cairo_surface_t* picture) {
    IUnknown* unknown = nullptr;
    CreateTextServices(nullptr, &host, &unknown);
    services = static_cast<TextEngine*>(unknown);
    services->OnTxInPlaceActivate(nullptr);
    LRESULT r;
    services->TxSendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(d.text.c_str()), &r);
    IRichEditOle* ole = nullptr;
    services->TxSendMessage(EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&ole), &r);
    for (int i = 0; i < kObjects; ++i) {
      pictures[i].pixels = picture;
      REOBJECT re;
      re.cp = d.objects[i];
      re.poleobj = &pictures[i];
      ole->InsertObject(&re);
    }
    ole->Release();
    // Each run is selected and then formatted through the selection. The first, [3, 23), includes
    // the picture at 7.
    for (size_t i = 0; i < d.runs.size(); ++i) {
      CHARRANGE range{d.runs[i].first, d.runs[i].second};
      services->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range), &r);
      CHARFORMAT2W cf;
      cf.cbSize = sizeof(cf);
      // dwMask decides which field counts: odd runs turn bold and ignore crTextColor, even runs
      // take the colour and leave the weight alone. The GTK side alternates in the same way.
      cf.dwMask = i % 2 ? CFM_BOLD : CFM_COLOR;
      cf.dwEffects = i % 2 ? CFE_BOLD : 0;
      cf.crTextColor = RGB(200, 0, 0);
      services->TxSendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf), &r);
    }
    // One pixel wider than kWidth, because FullLayout also lays out at 601.
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth + 1, kHeight);
    dc = CreateDCForSurface(surface);
  }
  // The DC goes before the surface it draws on. The pictures are members, destroyed only after
  // this body, so they still exist when the engine is released.
  ~Ours() {
    DeleteDC(dc);
    cairo_surface_destroy(surface);
    services->Release();
  }
  void Draw() {
    RECT update{0, 0, host.client.right, kHeight};
    services->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, nullptr, nullptr, &update,
                     nullptr, 0, TXTVIEW_ACTIVE);
    cairo_surface_flush(surface);
  }
  void FullLayout() {
    // Switches between 600 and 601, so each call brings a width that differs from the last
    // layout's; the notification below tells the engine that the host's rectangle changed.
    host.client.right = host.client.right == kWidth ? kWidth + 1 : kWidth;
    services->OnTxPropertyBitsChange(TXTBIT_CLIENTRECTCHANGE, TXTBIT_CLIENTRECTCHANGE);
    Draw();
  }
  void Keystroke() {
    LRESULT r;
    // An empty range at 5,000 puts the caret there again before each character, so a new 'k' goes
    // in front of the earlier ones.
    CHARRANGE middle{kChars / 2, kChars / 2};
    services->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&middle), &r);
    services->TxSendMessage(WM_CHAR, L'k', 0, &r);
    Draw();
  }
};

// ---- GtkTextView ----

std::string Utf8(const std::wstring& w) {
  std::string out;
  for (wchar_t c : w) {
    const char32_t u = c == L'\r' ? U'\n' : static_cast<char32_t>(c);
    char buf[8];
    const int n = g_unichar_to_utf8(u, buf);
    out.append(buf, n);
  }
  return out;
}

struct Gtk {
  GtkWidget* window = nullptr;
  GtkWidget* view = nullptr;
  GtkTextBuffer* buffer = nullptr;
  cairo_surface_t* surface = nullptr;
  int width = kWidth;

  Gtk(const Document& d, GdkPixbuf* picture) {
    window = gtk_offscreen_window_new();
    view = gtk_text_view_new();
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "textview { font: 10pt \"DejaVu Sans\"; }", -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(view), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_set_size_request(view, kWidth, kHeight);
    buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    // The text without the pictures, then the pictures at their places.
    std::wstring text = d.text;
    gtk_text_buffer_set_text(buffer, Utf8(text).c_str(), -1);
    // An inserted pixbuf counts as one character, so the ascending positions work as they do in
    // our engine.
    for (int cp : d.objects) {
      GtkTextIter at;
      gtk_text_buffer_get_iter_at_offset(buffer, &at, cp);
      gtk_text_buffer_insert_pixbuf(buffer, &at, picture);
    }
    GtkTextTag* bold =
        gtk_text_buffer_create_tag(buffer, "b", "weight", PANGO_WEIGHT_BOLD, nullptr);
    GtkTextTag* red = gtk_text_buffer_create_tag(buffer, "c", "foreground", "#c80000", nullptr);
    for (size_t i = 0; i < d.runs.size(); ++i) {
      GtkTextIter a, b;
      gtk_text_buffer_get_iter_at_offset(buffer, &a, d.runs[i].first);
      gtk_text_buffer_get_iter_at_offset(buffer, &b, d.runs[i].second);
      gtk_text_buffer_apply_tag(buffer, i % 2 ? bold : red, &a, &b);
    }
    gtk_widget_show_all(window);
    // Finishes the first layout before any timing begins.
    Settle();
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth + 1, kHeight);
  }
  ~Gtk() {
    cairo_surface_destroy(surface);
    gtk_widget_destroy(window);
  }
  // Allocates the view at the current width and runs its pending layout (including the idle
  // validation of the whole buffer).
  void Settle() {
    GtkAllocation area{0, 0, width, kHeight};
    gtk_widget_size_allocate(window, &area);
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    if (gtk_widget_get_allocated_width(view) != width) std::fprintf(stderr, "view not allocated\n");
  }
  void Draw() {
    GtkAllocation area{0, 0, width, kHeight};
    gtk_widget_size_allocate(window, &area);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(view, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
  }
  void FullLayout() {
    width = width == kWidth ? kWidth + 1 : kWidth;
    // The request moves with the width, otherwise a minimum of 601 would remain when 600 is
    // allocated.
    gtk_widget_set_size_request(view, width, kHeight);
    Settle();
    Draw();
  }
  void Keystroke() {
    GtkTextIter middle;
    // Inserting invalidates iterators, so the position is looked up anew each time.
    gtk_text_buffer_get_iter_at_offset(buffer, &middle, kChars / 2);
    gtk_text_buffer_place_cursor(buffer, &middle);
    gtk_text_buffer_insert_at_cursor(buffer, "k", 1);
    // Runs the revalidation caused by the insertion inside the timed body, before drawing.
    Settle();
    Draw();
  }
};

// Times a batch and answers the mean seconds per call, so one sample covers five calls.
double Seconds(const std::function<void()>& body) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kBatch; ++i) body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kBatch;
}

struct Stats {
  double median, low, high;
};

// Takes a copy, because it sorts. `v` must not be empty; 15 values give index 7, the middle one.
Stats Summarise(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return Stats{v[v.size() / 2], v.front(), v.back()};
}

void Report(const char* what, const std::vector<double>& ours, const std::vector<double>& gtk) {
  std::vector<double> ratios;
  // Samples with the same index come from the same round, so slow drift touches both halves of a
  // ratio. The verdict uses the median of these ratios, not the ratio of the medians.
  for (size_t i = 0; i < ours.size(); ++i) ratios.push_back(ours[i] / gtk[i]);
  const Stats o = Summarise(ours), g = Summarise(gtk), r = Summarise(ratios);
  std::printf("%s: ours %.3f ms [%.3f..%.3f], GtkTextView %.3f ms [%.3f..%.3f]\n", what,
              o.median * 1e3, o.low * 1e3, o.high * 1e3, g.median * 1e3, g.low * 1e3, g.high * 1e3);
  std::printf(
      "  ratio ours/GTK: median %.2f [%.2f..%.2f] over %zu rounds; goal at most 1.0 -> %s\n",
      r.median, r.low, r.high, ratios.size(), r.median <= 1.0 ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "text_engine_bench: no display (run under xvfb-run)\n");
    return 1;
  }
  const Document d = MakeDocument();
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, kPicture, kPicture);
  gdk_pixbuf_fill(pixbuf, 0x3080c0ff);
  cairo_surface_t* picture = gdk_cairo_surface_create_from_pixbuf(pixbuf, 1, nullptr);

  Ours ours(d, picture);
  Gtk gtk(d, pixbuf);
  std::vector<double> ours_full, gtk_full, ours_key, gtk_key;
  // The sides take turns within a round. Each keystroke batch adds five characters to both
  // documents, so they stay equally long and later layouts handle the same text.
  for (int round = 0; round < kRounds; ++round) {
    ours_full.push_back(Seconds([&] { ours.FullLayout(); }));
    gtk_full.push_back(Seconds([&] { gtk.FullLayout(); }));
    ours_key.push_back(Seconds([&] { ours.Keystroke(); }));
    gtk_key.push_back(Seconds([&] { gtk.Keystroke(); }));
  }
  std::printf("document: %d characters, %d paragraphs, %d pictures, %d runs; view %d x %d\n",
              kChars, kParagraphs, kObjects, kRuns, kWidth, kHeight);
  Report("full layout + draw", ours_full, gtk_full);
  Report("keystroke + redraw", ours_key, gtk_key);
  cairo_surface_destroy(picture);
  g_object_unref(pixbuf);
  return 0;
}
