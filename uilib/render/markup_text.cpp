/*
 * Walks a markup string from left to right, turning tags into changes of layout state and the rest
 * into measured or drawn runs. ReadMarkupTag finds the tags, MarkupPass applies them to the shared
 * CxTextLayout, and the layout grows, emits and ends the lines. Aligned text is processed twice: a
 * measuring call of the same function gives the block's size, then the real pass starts from the
 * placed rectangle. Font and colour live in the graphics context, so a run is drawn with whatever
 * the tags before it left there.
 */
#include "uilib/render/markup_text.h"

#include "uilib/render/cx_font.h"
#include "uilib/render/cx_graphics.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace {

const Gdiplus::Color kLinkColour(254, 51, 126, 209);
const Gdiplus::Color kLinkHoverColour(254, 30, 120, 180);

// A C long read from the tag's arguments (a size, an offset or an index), clamped so that later
// pixel sums cannot overflow.
long ReadNumber(const std::wstring& text, size_t from, size_t to, int base, size_t* end = nullptr) {
  const std::wstring arg = text.substr(from, to - from);
  wchar_t* stop = nullptr;
  long value = std::wcstol(arg.c_str(), &stop, base);
  // Without digits wcstol returns 0 and leaves `stop` at the start, so `end` comes back equal to
  // `from`.
  if (end) *end = from + static_cast<size_t>(stop - arg.c_str());
  return std::clamp(value, -1000000L, 1000000L);
}

// A "#rrggbb" colour value, read whole as a hexadecimal number: only its low 24 bits count.
unsigned long ReadColour(const std::wstring& text, size_t from, size_t to) {
  const std::wstring arg = text.substr(from, to - from);
  // The mask drops anything above the colour: "ff112233" gives 0x112233.
  return std::wcstoul(arg.c_str(), nullptr, 16) & 0xFFFFFFUL;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

class MarkupPass {
 public:
  MarkupPass(CxTextLayout& layout, const LOGFONTW& saved) : L(layout), saved_(saved) {}

  void Open(const StMarkupTag& tag);
  void Close(const StMarkupTag& tag);
  void Picture(const StMarkupTag& tag);
  // A link piece for the part of the link on the line that ends here.
  void WriteLinkPiece();
  void EndLink();

 private:
  void Refresh() { L.font.Refresh(); }
  CxGraphics& g() { return L.g; }
  CxTextLayout::LinkState& link() { return *L.link; }

  CxTextLayout& L;
  // A copy taken before this pass runs its first tag, because tags overwrite the context's LOGFONT
  // in place. Closing tags return to these values and not to those of an enclosing tag, so nested
  // heights do not stack.
  const LOGFONTW saved_;
};

void MarkupPass::Open(const StMarkupTag& tag) {
  const std::wstring& t = L.text;
  const bool hash = tag.argStart < tag.argEnd && t[tag.argStart] == L'#';
  switch (tag.letter) {
    case L'a':
      g().GetTextBrush().SetColor(kLinkColour);
      g().GetFont().lfUnderline = 1;
      Refresh();
      link().start = CxPoint(L.x, L.y);
      link().inLink = true;
      break;
    case L'b':
      g().GetFont().lfWeight = 700;
      Refresh();
      break;
    case L'c':
      if (hash) {
        const unsigned long v = ReadColour(t, tag.argStart + 1, tag.argEnd);
        g().GetTextBrush().SetColor(
            Gdiplus::Color(254, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
      } else {
        g().GetTextBrush().SetColor(g().GetTextColor());
      }
      break;
    case L'd':
      // The number goes into the link pieces written from here on. EndLink sets it back to 0, so
      // every link needs its own.
      if (hash)
        link().data = static_cast<int>(ReadNumber(t, tag.argStart + 1, tag.argEnd, 10));
      else
        g().GetTextBrush().SetColor(g().GetTextColor());
      break;
    case L'f':
      // Heights from outside stay within what a caption can show.
      g().GetFont().lfHeight = static_cast<int32_t>(std::clamp(
          ReadNumber(t, tag.argStart, tag.argEnd, 10), static_cast<long>(-kMaxMarkupFontHeight),
          static_cast<long>(kMaxMarkupFontHeight)));
      Refresh();
      break;
    case L'i':
      Picture(tag);
      break;
    case L'p':
      // At the right edge the width left for text on this line is 0.
      L.x = L.rect.right;
      L.indent = 0;
      g().GetFont().lfWeight = 400;
      g().GetTextBrush().SetColor(kLinkColour);
      break;
    case L'x':
      L.indent = static_cast<int>(ReadNumber(t, tag.argStart, tag.argEnd, 10));
      // The indent can only push the position forward; text already past it stays where it is.
      L.x = std::max(L.x, L.rect.left + L.indent);
      break;
    default:
      break;
  }
}

// Only makes room; nothing is drawn. "{i 7 32}" skips the 7, takes 32 as the size and moves x by
// 32 + 32 / 8 = 36. A missing size reads as 0 and is raised to 16, which moves x by 18.
void MarkupPass::Picture(const StMarkupTag& tag) {
  const std::wstring& t = L.text;
  int size = 16;
  if (tag.argStart < tag.argEnd && IsDigit(t[tag.argStart])) {
    size_t after = tag.argStart;
    ReadNumber(t, tag.argStart, tag.argEnd, 10, &after);  // the id is not used
    const long s = ReadNumber(t, after, tag.argEnd, 10);
    size = static_cast<int>(std::clamp(s, 16L, 4096L));
  }
  // At the line's start the room becomes the indent and the line height stays; further along, the
  // line grows to the picture's height instead.
  if (L.x == L.rect.left)
    L.indent = size + size / 8;
  else
    L.lineHeight = std::max(L.lineHeight, size);
  L.x += size + size / 8;
}

void MarkupPass::WriteLinkPiece() {
  CxTextLayout::LinkState& k = link();
  // With a capacity of 0 this returns before `links` is touched, so a null array is fine then.
  if (k.count >= k.capacity) return;
  StTextLink& e = k.links[k.count++];
  e.rect = CxRect(k.start.x, k.start.y, L.x, L.y + L.lineHeight);
  e.data = k.data;
  e.line = L.fl.line;
}

// Gives the finished link's text to all its recorded pieces, writes the last piece, then clears
// the data and text for the next link.
void MarkupPass::EndLink() {
  CxTextLayout::LinkState& k = link();
  if (k.count < k.capacity) {
    k.links[k.count].text = k.text;
    // Pieces written at line ends have no text yet. Going backwards fills them and stops at the
    // first entry that has one, which belongs to an earlier link: for a link over two lines, entry
    // 1 gets the text above and entry 0 gets it here.
    for (int i = k.count - 1; i >= 0 && k.links[i].text.empty(); --i) k.links[i].text = k.text;
    WriteLinkPiece();
  }
  k.data = 0;
  k.text.clear();
}

void MarkupPass::Close(const StMarkupTag& tag) {
  switch (tag.letter) {
    case L'a':
      // A stray close without an open link records nothing.
      if (link().inLink) EndLink();
      g().GetTextBrush().SetColor(g().GetTextColor());
      g().GetFont().lfUnderline = 0;
      Refresh();
      link().inLink = false;
      break;
    case L'b':
      g().GetFont().lfWeight = saved_.lfWeight;
      Refresh();
      break;
    case L'c':
      g().GetTextBrush().SetColor(g().GetTextColor());
      break;
    case L'f':
      g().GetFont().lfHeight = saved_.lfHeight;
      Refresh();
      break;
    default:
      break;
  }
}

// Turns the four visible characters backslash, n, backslash, r into one line feed. Null becomes an
// empty string.
std::wstring ReplaceBreakSequences(const wchar_t* text) {
  std::wstring t = text ? text : L"";
  static const std::wstring kSequence = L"\\n\\r";
  for (size_t at = t.find(kSequence); at != std::wstring::npos; at = t.find(kSequence, at + 1))
    t.replace(at, kSequence.size(), L"\n");
  return t;
}

}  // namespace

int DrawMarkupText(CxGraphics& g, const StTextSpacing* spacing, ITextWindow* window, CxRect& rect,
                   const wchar_t* text, StTextLink* links, int* linkCount, unsigned flags,
                   bool shadow, CxFont* font, ITextRunOps& ops) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return 0;
  std::wstring t = ReplaceBreakSequences(text);
  if (t.empty()) {
    rect.right = rect.left;
    rect.bottom = rect.top;
    if (linkCount) *linkCount = 0;
    return 0;
  }
  const LOGFONTW saved = g.GetFont();
  CxTextLayout L(g, spacing, window, rect, t, flags, shadow, font, ops, true);
  CxTextLayout::LinkState link;
  link.links = links;
  // Both the array and the count are needed to record links; a negative count is treated as 0.
  link.capacity = links && linkCount ? std::max(*linkCount, 0) : 0;
  L.link = &link;
  int prepass = 0;
  if (L.fmt.HasAlignment()) {
    // Single-line text is measured in a very wide box so that it does not wrap; other text gets
    // the real width, so it breaks as it will when drawn. The changed flags must leave no
    // alignment for the inner call to find, or it would measure again without end.
    CxRect measured(0, 0, (flags & DT_SINGLELINE) ? 100000 : rect.Width(), 100);
    int none = 0;
    Gdiplus::Color brush;
    g.GetTextBrush().GetColor(&brush);
    prepass =
        DrawMarkupText(g, spacing, window, measured, t.c_str(), nullptr, &none,
                       (flags | DT_CALCRECT) & ~(DT_RIGHT | DT_BOTTOM), shadow, L.font.Get(), ops);
    // The pre-pass ran the tags: lay out from the caller's font and colour, not where it ended.
    g.GetTextBrush().SetColor(brush);
    // The tags write straight into the LOGFONT, so comparing the bytes shows whether the measuring
    // call changed it. The layout's font has to be refreshed along with it.
    if (std::memcmp(&g.GetFont(), &saved, sizeof(saved)) != 0) {
      g.SetFont(saved);
      L.font.Refresh();
    }
    AlignTextBlock(measured, prepass, L.fmt, rect);
  }
  L.Start(prepass);
  link.start = CxPoint(L.x, L.y);
  MarkupPass pass(L, saved);
  const size_t n = L.text.size();
  size_t pos = 0;
  while (pos < n && !L.fl.stop) {
    const wchar_t c = L.text[pos];
    if (c == L'\n' && !L.fmt.multiLine) {
      ++pos;
      L.fl.hadNewline = true;
      continue;
    }
    if (L.fl.lineFull || c == L'\n') {
      // The piece must be written before EndOfLine moves the position, since its rectangle and
      // line number come from the current line. The next piece then begins where the new line
      // does.
      if (link.inLink) pass.WriteLinkPiece();
      pos = static_cast<size_t>(L.EndOfLine(static_cast<int>(pos), c == L'\n'));
      link.start = CxPoint(L.x, L.y);
      continue;
    }
    const StMarkupTag tag = ReadMarkupTag(L.text, pos);
    // The rest of the text is dropped: "x <b y" shows "x " and ends.
    if (tag.kind == StMarkupTag::kUnterminated) break;
    if (tag.kind == StMarkupTag::kOpen || tag.kind == StMarkupTag::kClose) {
      if (tag.kind == StMarkupTag::kOpen)
        pass.Open(tag);
      else
        pass.Close(tag);
      pos = tag.end;
      continue;
    }
    const float boxH = static_cast<float>(L.lineHeight);
    const Gdiplus::RectF box(static_cast<float>(L.x), static_cast<float>(L.y + L.v),
                             static_cast<float>(L.rect.right - L.x), boxH);
    if (c == L'&') {
      // As a prefix the ampersand draws an underscore and leaves x alone, so the next character
      // lands above it: "&Open" shows an underlined O.
      if (!(flags & DT_NOPREFIX)) {
        if (L.fmt.draw) ops.Draw(g, window, L"_", 1, L.font.Get(), box, DT_NOCLIP);
        ++pos;
        continue;
      }
      const CxSize sz = L.MeasureSize(L"&", 1, g.GetStringFormat());
      L.tallest = std::max(L.tallest, sz.cy);
      if (L.fmt.draw) ops.Draw(g, window, L"&", 1, L.font.Get(), box, DT_NOCLIP);
      L.x += sz.cx;
      ++pos;
      continue;
    }
    if (c == L' ') {
      const CxSize sz = L.MeasureSize(L" ", 1, L.NoWrapFormat());
      L.tallest = std::max(L.tallest, sz.cy);
      if (L.fmt.draw) ops.Draw(g, window, L" ", 1, L.font.Get(), box, DT_NOCLIP);
      L.x += sz.cx;
      ++pos;
      continue;
    }
    // A run: its first character is taken even when it is a "<" or "{" that opens no tag.
    size_t limit = L.text.find_first_of(L.fmt.multiLine ? L"<{&\n" : L"<{&", pos + 1);
    if (limit == std::wstring::npos) limit = n;
    if (!L.fmt.multiLine && L.text.find(L'\n', pos) < limit) L.fl.hadNewline = true;
    // Measured again for each run, because a tag in between may have changed the font.
    if (flags & DT_END_ELLIPSIS) L.ellipsis = L.MeasureSize(L"...", 3, g.GetStringFormat());
    const bool last = L.IsLastLine();
    const int count = L.GrowRun(static_cast<int>(pos), static_cast<int>(limit), last);
    L.EmitTextRun(static_cast<int>(pos), count);
    pos += static_cast<size_t>(count);
    // No line is left for the remaining text, so the walk ends instead of starting another line.
    if (L.fl.lineFull && last) break;
  }
  L.FinishPieces();
  if (linkCount) *linkCount = link.count;
  L.SetMeasuredRect(nullptr);
  return L.tallest;
}
