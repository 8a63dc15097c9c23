#pragma once

#include "platform/gfx/gdiplus_types.h"
#include "uilib/base/rect.h"
#include "uilib/render/font_holder.h"
#include "uilib/render/text_format.h"
#include "uilib/render/text_run_ops.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

class CxGraphics;
class CxFont;
struct StTextLink;

// The part of a caption record the text engine reads: pixels added between lines and between
// characters. The controls' caption record (StControlText) derives from it.
struct StTextSpacing {
  int lineSpacing = 0;
  int charSpacing = 0;
};

// Per-call run flags.
struct StTextRunFlags {
  int line = 1;
  bool overflow = false;
  bool stop = false;
  bool lineFull = false;
  bool newline = false;
  bool hadNewline = false;
};

struct StSizedValue {
  int count = 0;
  CxSize size;  // cx -1: not measured yet
};

struct StTextSegment {
  int endCount = 0;
  int gap = 0;
  int width = 0;
  std::wstring text;
};

// The state of one run while it grows.
struct StMarkupState {
  void Reset();
  int segStartCount = 0;
  int segStartWidth = 0;
  bool ellipsisReserve = false;
  CxSize ellipsis;
  StSizedValue run, drawn, lastFit, lastBreak;
  std::list<StTextSegment> segments;
};

// A run kept for per-line centring (DTX_LINECENTER).
struct StTextPiece {
  Gdiplus::RectF box;
  int line = 0;
  int width = 0;
  std::wstring text;
  Gdiplus::Color colour{255, 255, 255, 255};
  std::unique_ptr<CxFont> font;
};

// Estimated count of leading characters of `text` narrower than `width`; never cuts inside a
// character or grapheme cluster. 0 when width < 0 or count < 1. `cuts` may give the allowed
// cuts already (entry offset + i: before text[i]); otherwise they are worked out here.
int FitCharCount(CxGraphics& g, int width, const wchar_t* text, int count, CxFont* font,
                 ITextRunOps& ops, const std::vector<bool>* cuts = nullptr, int offset = 0);

// Moves the layout rectangle by the measured extent for vertical and horizontal alignment.
void AlignTextBlock(const CxRect& measured, int prepass, const StTextFormat& format, CxRect& rect);

// The layout machinery DrawPlainText and DrawMarkupText share: the line state, growing a run
// until it no longer fits, emitting it, line ends, per-line centring and the measured size.
// One per call; UI thread.
class CxTextLayout {
 public:
  // Link collection of markup; null for plain text.
  struct LinkState {
    bool inLink = false;
    CxPoint start;
    int data = 0;
    std::wstring text;
    StTextLink* links = nullptr;
    int capacity = 0;
    int count = 0;
  };

  CxTextLayout(CxGraphics& g, const StTextSpacing* spacing, ITextWindow* window, CxRect& rect,
               std::wstring text, unsigned flags, bool shadow, CxFont* font, ITextRunOps& ops,
               bool markup);

  // Line height from the sample "测g" and the pre-pass result, the ellipsis size, x and y.
  void Start(int prepass);
  // Grows a run from `start` that may end at `limit`; returns its length and sets line-full,
  // overflow and stop as the run was cut.
  int GrowRun(int start, int limit, bool lastLine);
  // Draws or keeps the run [start, start + count) and advances x.
  void EmitTextRun(int start, int count);
  // Whether the current line is the last one.
  bool IsLastLine() const;
  // A line feed at `pos` (or line-full): stops or moves to the next line. Returns the next
  // position to read.
  int EndOfLine(int pos, bool newline);
  // Centres the kept pieces per line (and the link rectangles with them) and draws them.
  void FinishPieces();
  // The measured extent written into the rectangle in DT_CALCRECT mode.
  void SetMeasuredRect(int* lineCount);

  // The run of text [start, start+count) as drawn (CR and LF removed after a single-line LF).
  std::wstring RunText(int start, int count) const;
  CxSize MeasureSize(const wchar_t* text, int count, const Gdiplus::StringFormat* format);
  // The next allowed cut after `pos` (cluster boundary).
  int NextBoundary(int pos) const;
  int PrevBoundary(int pos) const;
  const Gdiplus::StringFormat* NoWrapFormat() const { return no_wrap_.get(); }

  CxGraphics& g;
  const StTextSpacing* spacing;
  ITextWindow* window;
  CxRect& rect;
  std::wstring text;
  StTextFormat fmt;
  StTextRunFlags fl;
  StMarkupState st;
  StFontHolder font;
  ITextRunOps& ops;
  bool markup;
  bool shadow;
  int x = 0, y = 0;
  int lineHeight = 0;
  int tallest = 0;
  int widest = 0;
  int indent = 0;
  int v = 0;
  CxSize ellipsis;
  LinkState* link = nullptr;
  std::vector<StTextPiece> pieces;

 private:
  bool FitRun(int ch, int runStart, int runLimit);
  void CloseSegment(int runStart);
  void TrimSegmentSpaces();
  void DrawSegments(const Gdiplus::RectF& box, int runHeight);
  void DropSegmentsAfter(int count);
  int CharSpacing() const { return spacing ? spacing->charSpacing : 0; }
  int LineSpacing() const { return spacing ? spacing->lineSpacing : 0; }

  std::vector<bool> boundaries_;
  std::unique_ptr<Gdiplus::StringFormat> no_wrap_;
};
