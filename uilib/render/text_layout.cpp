/*
 * Breaks text into runs that fit a line and either draws them or works out their extent. Start
 * comes first, since it sets the line height, ellipsis size and position that the rest reads.
 * GrowRun then lengthens a run cluster by cluster and leaves the result in st, EmitTextRun draws
 * or keeps it and moves x, and EndOfLine goes to the next line or sets fl.stop. With line centring
 * the runs wait in pieces until FinishPieces shifts and draws them. With DT_CALCRECT nothing is
 * drawn, and SetMeasuredRect turns the final position into a rectangle.
 */
#include "uilib/render/text_layout.h"

#include "platform/gfx/gdiplus_font.h"
#include "platform/gfx/text_pango.h"
#include "uilib/render/cx_font.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/text_link.h"
#include "uilib/render/text_run.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

constexpr wchar_t kEllipsis[] = L"...";
constexpr wchar_t kSample[] = L"\u6d4bg";

}  // namespace

void StMarkupState::Reset() {
  segStartCount = 0;
  segStartWidth = 0;
  ellipsisReserve = false;
  run = drawn = lastFit = lastBreak = StSizedValue();
  segments.clear();
}

// Works by proportion instead of trying each length: 10 characters measuring 200 against a width
// of 100 give a first guess of 5, and if those measure 110 the next guess is floor(5 * 100 / 110)
// = 4. The guess only shrinks, so the result may fall short of the longest prefix that fits.
int FitCharCount(CxGraphics& g, int width, const wchar_t* text, int count, CxFont* font,
                 ITextRunOps& ops, const std::vector<bool>* cuts, int offset) {
  if (width < 0 || count < 1) return 0;
  std::vector<bool> own;
  if (!cuts) {
    own = gfx::ClusterBoundaries(text, static_cast<size_t>(count));
    cuts = &own;
    offset = 0;
  }
  auto snap = [&](int n) {
    while (n > 0 && n < count && !(*cuts)[static_cast<size_t>(offset + n)]) --n;
    return n;
  };
  const Gdiplus::StringFormat* format = g.GetStringFormat();
  double measured = ops.Measure(g, text, count, font, format).Width;
  // Text without width (zero-width characters) fits anywhere; never divide by it.
  if (measured < width || measured <= 0) return count;
  int estimate = snap(static_cast<int>(std::floor(count * static_cast<double>(width) / measured)));
  for (;;) {
    if (estimate <= 0) return 0;
    measured = ops.Measure(g, text, estimate, font, format).Width;
    if (measured < width || measured <= 0) return estimate;
    const int next =
        snap(static_cast<int>(std::floor(estimate * static_cast<double>(width) / measured)));
    // A prefix measuring exactly width yields the same guess again; returning it ends the loop.
    if (next >= estimate) return estimate;
    estimate = next;
  }
}

void AlignTextBlock(const CxRect& measured, int prepass, const StTextFormat& format, CxRect& rect) {
  const int w = measured.Width(), h = measured.Height();
  if (format.vcentre) {
    const int H = rect.Height();
    const int hh = std::min(h, H);
    // The two forms differ only when the rectangle's height is even and the text's is odd: with H
    // = 20 and hh = 11 the first adds 10 - 5 + 1 = 6, the second 4 + 1 = 5.
    if (prepass == 0 || format.lineCentre)
      rect.top += H / 2 - hh / 2 + (H - hh) % 2;
    else
      rect.top += (H - hh) / 2 + (H - hh) % 2;
    rect.bottom = rect.top + hh;
  } else if (format.bottom) {
    rect.top = rect.bottom - h;
  }
  if (format.right) {
    rect.left = std::max(rect.left, rect.right - w);
  } else if (format.hcentre) {
    const int d = rect.Width() / 2 - w / 2;
    if (d > 0) {
      rect.left += d;
      rect.right -= d;
    }
  }
}

// The caller's rectangle is held by reference, so SetMeasuredRect writes straight into it.
// boundaries_ is computed from the member text, which must therefore stay declared before it.
CxTextLayout::CxTextLayout(CxGraphics& graphics, const StTextSpacing* sp, ITextWindow* wnd,
                           CxRect& r, std::wstring t, unsigned flags, bool shadowed, CxFont* given,
                           ITextRunOps& o, bool isMarkup)
    : g(graphics),
      spacing(sp),
      window(wnd),
      rect(r),
      text(std::move(t)),
      fmt(flags),
      font(graphics, given),
      ops(o),
      markup(isMarkup),
      shadow(shadowed),
      boundaries_(gfx::ClusterBoundaries(text.data(), text.size())) {
  no_wrap_.reset(g.GetStringFormat()->Clone());
  no_wrap_->SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
}

// x and y are taken from rect as it stands, so any alignment of rect has to happen before this
// call.
void CxTextLayout::Start(int prepass) {
  const Gdiplus::RectF sample = ops.Measure(g, kSample, 2, font.Get(), no_wrap_.get());
  lineHeight = std::max(static_cast<int>(std::ceil(sample.Height)), prepass);
  if (fmt.flags & DT_END_ELLIPSIS) ellipsis = MeasureSize(kEllipsis, 3, g.GetStringFormat());
  v = g.IsYaHeiFont();
  x = rect.left;
  y = rect.top;
}

CxSize CxTextLayout::MeasureSize(const wchar_t* t, int count, const Gdiplus::StringFormat* f) {
  const Gdiplus::RectF r = ops.Measure(g, t, count, font.Get(), f);
  return CxSize(static_cast<int32_t>(std::ceil(r.Width)),
                static_cast<int32_t>(std::ceil(r.Height)));
}

std::wstring CxTextLayout::RunText(int start, int count) const {
  if (fl.hadNewline) return StripLineBreaks(text.data() + start, count);
  return text.substr(static_cast<size_t>(start), static_cast<size_t>(count));
}

int CxTextLayout::NextBoundary(int pos) const {
  const int n = static_cast<int>(text.size());
  int next = pos + 1;
  while (next < n && !boundaries_[static_cast<size_t>(next)]) ++next;
  return std::min(next, n);
}

int CxTextLayout::PrevBoundary(int pos) const {
  while (pos > 0 && !boundaries_[static_cast<size_t>(pos)]) --pos;
  return pos;
}

// Plain text is on its last line when another full line would not fit: with lineHeight 20 and
// bottom 50, y = 0 gives 40 and goes on, y = 20 gives 60 and is last. Markup skips this height
// test.
bool CxTextLayout::IsLastLine() const {
  if (!fmt.multiLine && !fmt.lineCentre) return true;
  if (fmt.lineLimit && fl.line >= fmt.maxLines) return true;
  return !markup && y + 2 * lineHeight > rect.bottom;
}

int CxTextLayout::GrowRun(int start, int limit, bool lastLine) {
  st.Reset();
  st.ellipsisReserve = lastLine && (fmt.flags & DT_END_ELLIPSIS);
  st.ellipsis = ellipsis;
  int count = 0;
  // Without spread or justify an estimate gives the loop a head start. The loop still has to try
  // the cluster after it, since FitRun is what records the overflow.
  if (!fmt.spread && !fmt.justify && fmt.wrapOrSingle) {
    const int room = rect.right - (st.ellipsisReserve ? ellipsis.cx : 0) - x;
    count = FitCharCount(g, room, text.data() + start, limit - start, font.Get(), ops, &boundaries_,
                         start);
    // Taken without measuring; sized when emitted.
    st.lastFit = StSizedValue{count, CxSize(-1, -1)};
    st.run = st.lastFit;
  }
  while (start + count < limit) {
    const int next = NextBoundary(start + count) - start;
    st.run.count = next;
    if (fl.hadNewline) {
      const std::wstring run = RunText(start, next);
      st.run.size = MeasureSize(run.c_str(), static_cast<int>(run.size()), g.GetStringFormat());
    } else {
      st.run.size = MeasureSize(text.data() + start, next, g.GetStringFormat());
    }
    count = next;
    if (FitRun(start + next - 1, start, limit)) return st.run.count;
  }
  return count;
}

// Judges st.run after one more cluster, whose last character is ch. Either it fits along with the
// ellipsis reserve and becomes lastFit, or it fits only without the reserve and growth goes on, or
// it is too wide and is cut back. With W = 100 and a reserve of 12, a width of 85 is remembered,
// 95 is tolerated in case the text ends there, and 105 cuts back to 85.
bool CxTextLayout::FitRun(int ch, int runStart, int runLimit) {
  const int s = CharSpacing();
  int extra = 0;
  // Spacing counts once for each character of lastFit that is not an ASCII letter: with a spacing
  // of 2, three such characters add 6 pixels.
  if (s != 0) {
    for (int i = 0; i < st.lastFit.count; ++i)
      if (!IsAsciiLetter(text[static_cast<size_t>(runStart + i)])) extra += s;
  }
  const int reserve = st.ellipsisReserve ? st.ellipsis.cx : 0;
  // A markup run may start anywhere on the line: it has the room left, not the whole width.
  const int W = markup ? rect.right - x : rect.Width();
  const int width = st.run.size.cx;
  if (width + extra + reserve <= W) {
    st.lastFit = st.run;
    // With justify or character spacing, a segment ends unless this character and the next are
    // both ASCII letters, which keeps words whole: "a bc" yields "a", " " and "bc". Under spread
    // alone each cluster that fits closes a segment.
    const bool a = IsAsciiLetter(text[static_cast<size_t>(ch)]);
    const bool b = ch + 1 < runLimit && IsAsciiLetter(text[static_cast<size_t>(ch + 1)]);
    if ((!a || !b) && (fmt.justify || s != 0) && fmt.draw)
      CloseSegment(runStart);
    else if (fmt.spread && fmt.draw)
      CloseSegment(runStart);
    if (!a) st.lastBreak = st.lastFit;
  }
  if (W < width + extra) {
    fl.lineFull = true;
    const bool atLineStart = x <= rect.left + indent;
    StSizedValue cut = st.lastFit;
    // With neither flag set the cut backs up to just after the last non-letter: "one two"
    // overflowing at the w is cut to "one ". With either flag it stays at the last cluster that
    // fitted.
    if (!(fmt.flags & (DT_WORDBREAK | DT_SINGLELINE))) {
      if (st.lastBreak.count != 0)
        cut = st.lastBreak.count < st.run.count ? st.lastBreak : st.run;
      else if (markup && !atLineStart)
        cut = StSizedValue();  // the word goes to the next line whole
    }
    st.run = cut;
    // Segments may have been closed for characters now beyond the cut; if kept, they would be
    // drawn here and again with the next run.
    DropSegmentsAfter(cut.count);
    fl.overflow = true;
    // Nothing fits even on an empty line: stop rather than loop.
    if (cut.count == 0 && (atLineStart || !markup)) fl.stop = true;
    return true;
  }
  // The next step measures st.run afresh, so the spacing does not pile up from step to step.
  st.run.size.cx += extra;
  return false;
}

// Widths are differences between measured prefixes: prefixes of 30 and 52 pixels give a second
// segment of 22, so the segments add up to the prefix they cover.
void CxTextLayout::CloseSegment(int runStart) {
  StTextSegment seg;
  seg.endCount = st.lastFit.count;
  seg.width = st.run.size.cx - st.segStartWidth;
  seg.text = RunText(runStart + st.segStartCount, st.lastFit.count - st.segStartCount);
  st.segments.push_back(std::move(seg));
  st.segStartCount = st.run.count;
  st.segStartWidth = st.run.size.cx;
}

void CxTextLayout::DropSegmentsAfter(int count) {
  st.segments.remove_if([count](const StTextSegment& s) { return s.endCount > count; });
}

// Only a segment that is exactly one space counts. This runs before DrawSegments, so the width of
// removed spaces becomes room for the gaps.
void CxTextLayout::TrimSegmentSpaces() {
  auto isSpace = [](const StTextSegment& s) { return s.text == L" "; };
  if (fmt.flags & DTX_TRIMEDGESPACES) {
    while (!st.segments.empty() && isSpace(st.segments.front())) st.segments.pop_front();
    while (!st.segments.empty() && isSpace(st.segments.back())) st.segments.pop_back();
  } else if (fmt.flags & DTX_DROPSPACES) {
    st.segments.remove_if(isSpace);
  }
}

void CxTextLayout::DrawSegments(const Gdiplus::RectF& box, int runHeight) {
  const int W = rect.Width();
  const int n = static_cast<int>(st.segments.size());
  int sum = 0;
  for (const StTextSegment& seg : st.segments) sum += seg.width;
  const int s = CharSpacing();
  double start = x;
  if (s != 0) {
    for (StTextSegment& seg : st.segments) seg.gap = s;
    if (fmt.right)
      start = x + (W - sum - (n - 1) * s);
    else if (fmt.hcentre)
      start = x + (W - sum - (n - 1) * s) / 2;
  } else if (fmt.spread && n == 1) {
    start = x + (W - sum) / 2;
  } else if (fl.overflow && n > 1) {
    // The leftover pixels go one each to the first gaps: 11 pixels over 3 gaps give 4, 4 and 3.
    // Without overflow the gaps stay 0, so a line that was not cut keeps its natural spacing.
    const int room = W - sum;
    const int q = room / (n - 1), extra = room % (n - 1);
    int i = 0;
    for (StTextSegment& seg : st.segments) seg.gap = q + (i++ < extra ? 1 : 0);
  }
  Gdiplus::StringFormat* format = g.GetStringFormat();
  const int saved = format->GetFormatFlags();
  // The format is shared through g, so its flags are put back after the loop.
  format->SetFormatFlags(saved | Gdiplus::StringFormatFlagsNoFitBlackBox);
  const float h = static_cast<float>(lineHeight - (tallest - runHeight) / 2);
  for (const StTextSegment& seg : st.segments) {
    ops.Draw(g, window, seg.text.c_str(), static_cast<int>(seg.text.size()), font.Get(),
             Gdiplus::RectF(static_cast<float>(start), box.Y, static_cast<float>(W), h), DT_NOCLIP);
    start += seg.width + seg.gap;
  }
  format->SetFormatFlags(saved);
}

void CxTextLayout::EmitTextRun(int start, int count) {
  if (count <= 0) return;
  // A run taken by estimate carries cx -1, and the count asked for may differ from the one left in
  // st; both cases need a fresh measurement.
  if (st.run.size.cx < 0 || st.run.count != count) {
    const std::wstring run = RunText(start, count);
    st.run = StSizedValue{
        count, MeasureSize(run.c_str(), static_cast<int>(run.size()), g.GetStringFormat())};
  }
  st.drawn = st.run;
  const int runW = st.run.size.cx, runH = st.run.size.cy;
  tallest = std::max(tallest, runH);
  if (fmt.draw) {
    const std::wstring run = RunText(start, count);
    const Gdiplus::RectF box(static_cast<float>(x), static_cast<float>(y + v),
                             static_cast<float>(rect.right - x),
                             static_cast<float>(lineHeight - (tallest - runH) / 2));
    // Centring needs the width of the whole line, so the run is stored with its own colour and
    // font: g may hold others by the time FinishPieces draws.
    if (fmt.lineCentre) {
      StTextPiece piece;
      piece.box = box;
      piece.line = fl.line;
      piece.width = runW;
      piece.text = run;
      g.GetTextBrush().GetColor(&piece.colour);
      piece.font = std::make_unique<CxFont>();
      if (font.Get()->GetGdiplusFont())
        piece.font->CreateGdiplusFont(nullptr, &g.GetFont());
      else
        piece.font->SetD3DXFont(font.Get()->GetD3DXFont());
      pieces.push_back(std::move(piece));
    } else {
      if (link && link->inLink && window) {
        const CxPoint cursor(window->GetCursorPos());
        if (cursor.x >= box.X && cursor.x < rect.right && cursor.y >= box.Y &&
            cursor.y < box.Y + box.Height)
          g.GetTextBrush().SetColor(Gdiplus::Color(254, 30, 120, 180));
        link->text += run;
      }
      TrimSegmentSpaces();
      const bool segmented = !st.segments.empty() && (fmt.spread || fmt.justify || CharSpacing());
      if (shadow && font.Get()->GetGdiplusFont()) {
        ops.DrawShadowed(g, window,
                         CxRect(x, static_cast<int32_t>(box.Y), rect.right,
                                static_cast<int32_t>(box.Y + box.Height)),
                         run);
      } else if (segmented) {
        DrawSegments(box, runH);
      } else {
        // The dots are placed at x + runW, which is right only if the run starts at x, so right
        // alignment is skipped when they are due.
        const bool ellipsisDue = fl.overflow && st.ellipsisReserve;
        Gdiplus::StringFormat* format = g.GetStringFormat();
        if (fmt.right && !ellipsisDue) format->SetAlignment(Gdiplus::StringAlignmentFar);
        ops.Draw(g, window, run.c_str(), static_cast<int>(run.size()), font.Get(), box, DT_NOCLIP);
        if (fmt.right && !ellipsisDue) format->SetAlignment(Gdiplus::StringAlignmentNear);
      }
      if (fl.overflow && st.ellipsisReserve && (fmt.flags & DT_END_ELLIPSIS)) {
        const CxSize e = MeasureSize(kEllipsis, 3, g.GetStringFormat());
        const float h =
            static_cast<float>(lineHeight - static_cast<int>(std::ceil((tallest - e.cy) / 2.0)));
        ops.Draw(g, window, kEllipsis, 3, font.Get(),
                 Gdiplus::RectF(static_cast<float>(x + runW), box.Y,
                                static_cast<float>(rect.right - x - runW), h),
                 DT_NOCLIP);
      }
    }
  }
  if (runW >= 0) x += runW;
  widest = std::max(widest, x - rect.left);
}

int CxTextLayout::EndOfLine(int pos, bool newline) {
  const bool last = IsLastLine();
  const int n = static_cast<int>(text.size());
  if (last && (fl.overflow || newline)) {
    fl.stop = true;
    return pos;
  }
  // A newline as the final character opens no further empty line.
  if (newline && pos == n - 1) {
    fl.stop = true;
    return pos;
  }
  if (newline) ++pos;
  if (!last) {
    widest = std::max(widest, x - rect.left);
    ++fl.line;
    x = rect.left + indent;
    y += lineHeight + LineSpacing();
  }
  fl.overflow = fl.lineFull = fl.newline = false;
  // Spaces at the break are swallowed so that the next markup line does not start with them. An
  // indent that leaves no room stops the layout.
  if (markup) {
    while (pos < n && text[static_cast<size_t>(pos)] == L' ') ++pos;
    if (x >= rect.right) fl.stop = true;
  }
  return pos;
}

void CxTextLayout::FinishPieces() {
  for (int line = 1; line <= fl.line; ++line) {
    int sum = 0;
    bool any = false;
    for (const StTextPiece& p : pieces)
      if (p.line == line) {
        sum += p.width;
        any = true;
      }
    const int d = any ? (rect.right - rect.left - sum) / 2 : 0;
    for (StTextPiece& p : pieces)
      if (p.line == line) p.box.X += static_cast<float>(d);
    if (link)
      for (int i = 0; i < link->count; ++i)
        if (link->links[i].line == line) {
          link->links[i].rect.left += d;
          link->links[i].rect.right += d;
        }
  }
  if (pieces.empty()) return;
  Gdiplus::Color brush, colour = g.GetTextColor();
  g.GetTextBrush().GetColor(&brush);
  for (StTextPiece& p : pieces) {
    g.GetTextBrush().SetColor(p.colour);
    g.SetTextColor(p.colour);
    ops.Draw(g, window, p.text.c_str(), static_cast<int>(p.text.size()), p.font.get(), p.box,
             DT_SINGLELINE);
  }
  g.GetTextBrush().SetColor(brush);
  g.SetTextColor(colour);
}

// Works from where the last line ended: y is its top, so one lineHeight is added to reach the
// bottom.
void CxTextLayout::SetMeasuredRect(int* lineCount) {
  if (fmt.draw) return;
  if (!markup) {
    if (fmt.multiLine) {
      rect.right = rect.left + 2 + widest;
      rect.bottom = y + lineHeight + 2;
    } else {
      rect.bottom = y + lineHeight;
      if (lineCount && lineHeight > 0) *lineCount = (rect.bottom - rect.top) / lineHeight;
      rect.right = x + 1;
    }
    return;
  }
  if (!fl.hadNewline) {
    rect.right = rect.left + 2 + widest;
    rect.bottom = y + lineHeight;
  } else {
    rect.bottom = y + lineHeight + LineSpacing();
    if (!fmt.multiLine || fl.line == 1) rect.right = x + 1;
  }
}
