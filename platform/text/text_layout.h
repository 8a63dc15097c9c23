#pragma once

// Layout of the document through pango: one layout per paragraph, stacked; display (wrapped)
// lines, hit testing and drawing. Coordinates are content pixels: (0, 0) is the top-left of
// the text area before scrolling. Lazy: a paragraph not laid out yet counts as one line of the
// default font, and gets its real lines when something needs them (drawing, hit testing, line
// numbers) or when MeasureSome reaches it. Paragraphs measured only for their size keep no
// pango layout, so a large document costs little memory until it is drawn.

#include "platform/gfx/cairo_handles.h"
#include "platform/text/link_detect.h"
#include "platform/text/text_document.h"

#include <pango/pango.h>

#include <chrono>
#include <climits>
#include <functional>
#include <vector>

namespace rtx {

struct LayoutParams {
  int width = 0;  // text width in pixels; ignored without wrap
  bool wrap = true;
  wchar_t mask = 0;         // password character, 0 for clear text
  CharFormat base;          // the default format, every bit set
  COLORREF text_color = 0;  // for CFE_AUTOCOLOR
  bool detect_links = false;
  COLORREF link_color = 0;
  int dpi = 96;
  bool operator==(const LayoutParams&) const = default;
};

struct LineInfo {
  int start = 0;   // cp offset in the paragraph
  int length = 0;  // cps, without the mark
  int top = 0;     // relative to the paragraph
  int height = 0;
  int baseline = 0;
};

struct CaretPlace {
  int x = 0;
  int top = 0;
  int height = 0;
};

struct Colors {
  COLORREF highlight = 0;
  COLORREF highlight_text = 0;
};

class TextLayout {
 public:
  explicit TextLayout(const TextDocument& doc);
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  const LayoutParams& params() const { return params_; }
  void SetParams(const LayoutParams& params);
  void OnReplace(const ParagraphChange& change);
  void InvalidateParagraph(int paragraph);
  void InvalidateAll();
  // After a change of the wrap width alone: only paragraphs the width can change.
  void InvalidateWrapped();

  // The view's top (the owner's vertical scroll position), kept on the same text while the
  // paragraphs above it get their real heights, so that nothing on the screen moves. Null
  // (the default) keeps none; the int must outlive the layout.
  void KeepViewTop(int* y) { view_top_ = y; }

  // Whether every paragraph has its real lines.
  bool complete();
  // Lays out paragraphs still estimated for about `budget` and at most `most` of them, those
  // from the view's top down first; answers complete().
  bool MeasureSome(std::chrono::microseconds budget, int most = INT_MAX);
  // Lays out every paragraph above content y and the one at it: an absolute position asked
  // for then means what a whole layout means by it.
  void MeasureTo(int y);
  // Lays out the paragraph holding cp and those within `above` pixels above it and `below`
  // pixels below it, so that distances in that span are real.
  void MeasureAround(int cp, int above, int below);
  // Lays out every paragraph from the one at content y through the one holding cp.
  void MeasureBetween(int y, int cp);
  void MeasureAll();
  // How many paragraph layouts were made so far: the cost of what changed.
  long layout_runs() const { return layout_runs_; }
  // How many paragraphs hold a pango layout now: what drawing keeps for the next paint.
  int kept_layouts() const { return kept_layouts_; }
  // Sizes with estimates for paragraphs not laid out yet: what a scroll range needs.
  int height();
  int width();
  // Line numbers are exact: they lay out every paragraph up to the one asked about.
  int line_count();

  // Top of the paragraph in content pixels; the layout's height for the one past the last.
  int ParagraphTop(int paragraph);

  int LineFromCp(int cp);
  int LineStart(int line);   // -1 beyond the last line
  int LineLength(int line);  // without the mark
  int LineTop(int line);
  int LineAtY(int y);  // clamped to the lines
  // The display line holding cp: its first character and its length (without the mark); lays
  // out only cp's paragraph.
  void LineAround(int cp, int* start, int* length);
  // The top of the display line `lines` lines after (before, when negative) the one at y,
  // clamped to the text; lays out only the paragraphs it passes.
  int LineTopAway(int y, int lines);
  // Positions lay out the paragraph they are in; what lies between it and the view may still
  // be estimated (MeasureBetween, MeasureAround).
  CaretPlace PosFromCp(int cp);
  int CpFromPoint(int x, int y);

  // Word edges around cp (pango's word boundaries).
  int WordStart(int cp);
  int WordEnd(int cp);
  // The link holding cp, if any, as a document range.
  bool LinkAt(int cp, int* start, int* end);
  // The object's rectangle in content pixels.
  RECT ObjectRect(int cp);

  using ObjectPainter = std::function<void(int cp, const RECT& content_rect)>;
  // Draws the lines meeting [y_from, y_to) with the content origin at (ox, oy); [sel_from,
  // sel_to) gets the highlight.
  void Draw(cairo_t* cr, double ox, double oy, int y_from, int y_to, int sel_from, int sel_to,
            const Colors& colors, const ObjectPainter& paint_object);

 private:
  struct Para;
  class Batch;
  void UpdateGeometry();
  // Lays out the estimated paragraphs in [first, last]; `keep` keeps their pango layouts.
  void Measure(int first, int last, bool keep);
  // The paragraph with its real lines and its pango layout.
  void Realize(int index);
  void MeasureThroughLine(int line);
  void LayoutParagraph(int index);
  void DropLayout(int index);
  PangoAttrList* BuildAttributes(int index, const Para& para);
  int ParaAtY(int y);
  int ByteOf(const Para& para, int offset) const;
  int OffsetOf(const Para& para, int byte) const;
  int LineIndexIn(const Para& para, int offset) const;

  const TextDocument& doc_;
  LayoutParams params_;
  gfx::GObjectPtr<PangoContext> context_;
  std::vector<Para> paras_;
  int* view_top_ = nullptr;
  int first_dirty_ = 0;     // no paragraph before it is estimated
  int estimated_line_ = 1;  // the height of one line of the default font
  bool geometry_dirty_ = true;
  int height_ = 0;
  int width_ = 0;
  int lines_ = 0;
  int descent_ = 0;  // of the default font, in pixels
  long layout_runs_ = 0;
  int kept_layouts_ = 0;
  unsigned draws_ = 0;  // Draw calls so far; each paragraph notes the last that drew it
};

}  // namespace rtx
