/*
 * Draws or measures text that has no tags, either wrapped over lines or as one string operation.
 * The wrapped form loops over the text: CxTextLayout grows a run up to a line feed or the edge,
 * emits it, and EndOfLine gives the position where the next line starts. Aligned text is first
 * measured by a call of the same function, and the result places the block. The simple form skips
 * the layout and lets the string format or DrawTextRun do the aligning.
 */
#include "uilib/render/plain_text.h"

#include "uilib/render/cx_font.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/text_run.h"

#include <cmath>
#include <cwchar>

int DrawPlainText(CxGraphics& g, const StTextSpacing* spacing, ITextWindow* window, CxRect& rect,
                  const wchar_t* text, int* lineCount, unsigned flags, bool shadow, CxFont* font,
                  ITextRunOps& ops) {
  if (!text || text[0] == L'\0') {
    rect.right = rect.left;
    rect.bottom = rect.top;
    return 0;
  }
  CxTextLayout L(g, spacing, window, rect, std::wstring(text), flags, shadow, font, ops, false);
  int prepass = 0;
  if (L.fmt.HasAlignment()) {
    // The wide box keeps single-line text from wrapping while it is measured. DT_CALCRECT keeps
    // the inner call from drawing, and that call must find no alignment of its own.
    CxRect measured(0, 0, (flags & DT_SINGLELINE) ? 100000 : rect.Width(), 100);
    prepass =
        DrawPlainText(g, spacing, window, measured, text, nullptr,
                      (flags | DT_CALCRECT) & ~(DT_RIGHT | DT_BOTTOM), shadow, L.font.Get(), ops);
    AlignTextBlock(measured, prepass, L.fmt, rect);
  }
  L.Start(prepass);
  const int n = static_cast<int>(L.text.size());
  int pos = 0;
  while (pos < n && !L.fl.stop) {
    const wchar_t c = L.text[static_cast<size_t>(pos)];
    if (c == L'\n' && L.fmt.multiLine) {
      pos = L.EndOfLine(pos, true);
      continue;
    }
    int limit = n;
    if (L.fmt.multiLine) {
      // A run stops before the line feed, which the next turn of the loop passes to EndOfLine as a
      // real break.
      const size_t lf = L.text.find(L'\n', static_cast<size_t>(pos));
      if (lf != std::wstring::npos) limit = static_cast<int>(lf);
    } else if (L.text.find(L'\n', static_cast<size_t>(pos)) != std::wstring::npos) {
      L.fl.hadNewline = true;
    }
    const bool last = L.IsLastLine();
    const int count = L.GrowRun(pos, limit, last);
    L.EmitTextRun(pos, count);
    pos += count;
    if (L.fl.stop) break;
    // A full last line ends the text; any other full line continues at the position EndOfLine
    // returns.
    if (L.fl.lineFull) {
      if (last) break;
      pos = L.EndOfLine(pos, false);
    }
  }
  L.FinishPieces();
  L.SetMeasuredRect(lineCount);
  return L.lineHeight;
}

int DrawSimpleText(CxGraphics& g, const void*, ITextWindow* window, CxRect& rect,
                   const wchar_t* text, unsigned flags, CxFont* font) {
  if (!font) {
    rect.right = rect.left;
    rect.bottom = rect.top;
    return 0;
  }
  const int count = text ? static_cast<int>(wcslen(text)) : 0;
  if (flags & DT_CALCRECT) {
    const float W = (flags & DT_SINGLELINE) ? 100000.0f : static_cast<float>(rect.Width());
    // A clone, so that turning wrapping off does not reach the context's own format.
    std::unique_ptr<Gdiplus::StringFormat> noWrap(g.GetStringFormat()->Clone());
    noWrap->SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
    Gdiplus::RectF out;
    MeasureTextRun(g, text, count, font, Gdiplus::RectF(0, 0, W, 100), noWrap.get(), &out, 0);
    // Rounded up so that the text fits: a width of 41.2 adds 42 to left.
    rect.right = rect.left + static_cast<int32_t>(std::ceil(out.Width));
    rect.bottom = rect.top + static_cast<int32_t>(std::ceil(out.Height));
    return 0;
  }
  const Gdiplus::RectF box(static_cast<float>(rect.left), static_cast<float>(rect.top),
                           static_cast<float>(rect.Width()), static_cast<float>(rect.Height()));
  // These cases pass the flags on and leave the GDI+ string format untouched.
  if (g.IsD3D9() || g.IsD2D() || !font->GetGdiplusFont()) {
    DrawTextRun(g, window, text, count, font, box, flags);
    return 0;
  }
  Gdiplus::StringFormat* format = g.GetStringFormat();
  const int savedFlags = format->GetFormatFlags();
  const Gdiplus::StringTrimming savedTrimming = format->GetTrimming();
  // When flags are combined, centring wins over bottom and right.
  format->SetLineAlignment((flags & DT_VCENTER)  ? Gdiplus::StringAlignmentCenter
                           : (flags & DT_BOTTOM) ? Gdiplus::StringAlignmentFar
                                                 : Gdiplus::StringAlignmentNear);
  format->SetAlignment((flags & DT_CENTER)  ? Gdiplus::StringAlignmentCenter
                       : (flags & DT_RIGHT) ? Gdiplus::StringAlignmentFar
                                            : Gdiplus::StringAlignmentNear);
  // This replaces the whole set of format flags, which is why the old set was saved.
  if (flags & DT_SINGLELINE) format->SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
  if (flags & DT_END_ELLIPSIS) format->SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
  DrawTextRun(g, window, text, count, font, box, flags);
  format->SetFormatFlags(savedFlags);
  format->SetTrimming(savedTrimming);
  // Alignment goes back to fixed values and not to saved ones, so a caller that set its own must
  // set it again.
  format->SetAlignment(Gdiplus::StringAlignmentNear);
  format->SetLineAlignment(Gdiplus::StringAlignmentFar);
  return 0;
}
