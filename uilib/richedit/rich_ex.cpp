/*
 * Ties bubble controls to character ranges of a rich edit and turns those ranges into pixel
 * rectangles. AddItem and OnTextChanged maintain the list and send new or changed items through
 * LayoutItem, which reads the paragraph format by moving the owner's selection and then calls
 * PlaceBubble. PaintItems calls PlaceBubble directly, with the alignment and indents read last, so
 * scrolling needs no event of its own. The walk in PaintItems relies on the list being in text
 * order.
 */
#include "uilib/richedit/rich_ex.h"

#include <algorithm>

#include "platform/gfx/gdi_types.h"
#include "platform/text/text_formats.h"
#include "uilib/base/dpi.h"
#include "uilib/controls/tab.h"
#include "uilib/richedit/rich_edit.h"
#include "uilib/richedit/rich_image_object.h"

namespace {

constexpr DWORD kFormatMask = rtx::PFM_STARTINDENT | rtx::PFM_RIGHTINDENT | rtx::PFM_ALIGNMENT;

// Indents come in twips; the screen decides how many pixels that is.
int IndentPixels(int twips) { return rtx::TwipsToPixels(twips, ScreenPixelsPerInch(LOGPIXELSX)); }

}  // namespace

void BubbleDelete::operator()(CxBubbleCtrl* bubble) const {
  // Detaching needs a live bubble, so it comes before the delete. No null test is needed, as
  // unique_ptr does not call its deleter for null.
  bubble->Detach();
  delete bubble;
}

// The default member initialisers run before the assignment, so a copy starts with a null bubble;
// AddItem then gives it one.
StBubbleItem::StBubbleItem(const StBubbleItem& other) { *this = other; }

StBubbleItem& StBubbleItem::operator=(const StBubbleItem& other) {
  if (this == &other) return *this;
  start = other.start;
  end = other.end;
  alignment = other.alignment;
  startIndent = other.startIndent;
  rightIndent = other.rightIndent;
  notifyOnPaint = other.notifyOnPaint;
  margins = other.margins;
  return *this;
}

// Searches from the back, so where ranges overlap the later item wins. Both ends are inclusive: an
// item 5 to 9 holds 9 but not 10. The list keeps ownership of the result.
StBubbleItem* CxRichEx::GetItemAt(int cp) {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if ((*it)->start <= cp && cp <= (*it)->end) return it->get();
  }
  return nullptr;
}

CxBubbleCtrl* CxRichEx::GetItemControlAt(int cp) {
  StBubbleItem* item = GetItemAt(cp);
  return item != nullptr ? item->bubble.get() : nullptr;
}

void CxRichEx::SetItemMargins(const RECT& margins) {
  margins_ = CxRect(ScaleByDpi(margins.left), ScaleByDpi(margins.top), ScaleByDpi(margins.right),
                    ScaleByDpi(margins.bottom), true);
}

void CxRichEx::AddItem(const StBubbleItem& item, bool inOrder) {
  auto added = std::make_unique<StBubbleItem>(item);
  // Overrides whatever margins the template carried.
  added->margins = margins_;
  added->bubble.reset(new CxBubbleCtrl());
  added->bubble->SetOwnerWindow(owner_->GetOwnerHwnd(), owner_->GetWndCore());
  // The raw pointer is taken now because added is empty once it has been moved into the list.
  StBubbleItem* placed = added.get();
  auto at = items_.end();
  if (inOrder) {
    // With items starting at 0 and 20, a new one from 10 to 15 goes before the second. Without
    // inOrder the item goes last, so the caller must know that its text follows all the others.
    at = std::find_if(items_.begin(), items_.end(),
                      [&](const auto& other) { return other->start > placed->end; });
  }
  items_.insert(at, std::move(added));
  LayoutItem(placed, owner_->GetHostRect());
}

void CxRichEx::OnTextChanged(int position, int end, int delta) {
  // A replacement is a removal of [position, end) and an insertion there; a deletion past an
  // empty selection removes what the length lost.
  const int removed = std::max(end - position, std::max(0, -delta));
  const int inserted = delta + removed;
  const int removedEnd = position + removed;
  for (auto it = items_.begin(); it != items_.end();) {
    StBubbleItem& item = **it;
    const int oldStart = item.start;
    const int oldEnd = item.end;
    if (removed > 0 && item.end >= position) {
      if (item.start >= position && item.end < removedEnd) {
        // Erasing also destroys the bubble through BubbleDelete. The iterator already points at
        // the next item, so the increment below must be skipped.
        it = items_.erase(it);
        continue;
      }
      // For an item 10 to 20, removing [5, 12) leaves 5 to 13, and removing [15, 25) leaves 10 to
      // 14. The end is the last character kept, hence position - 1.
      item.start = item.start >= removedEnd ? item.start - removed : std::min(item.start, position);
      item.end = item.end >= removedEnd ? item.end - removed : position - 1;
    }
    // An insertion at an item's end leaves it alone; inside, it stretches the end; before it,
    // it moves both. Inside is judged on the item as it was: a replacement that ends at the
    // item's last character still lies inside it.
    const bool lastKept = removed == 0 || oldEnd >= removedEnd;
    if (inserted > 0 && oldEnd > position && lastKept) {
      // For an item 10 to 20, three characters inserted at 10 move it to 13 to 23; inserted at 15
      // they stretch it to 10 to 23.
      if (item.start >= position) item.start += inserted;
      item.end += inserted;
    }
    if (item.start != oldStart || item.end != oldEnd) LayoutItem(&item, owner_->GetHostRect());
    ++it;
  }
}

void CxRichEx::LayoutItem(StBubbleItem* item, const CxRect& client) {
  LONG selStart = 0;
  LONG selEnd = 0;
  owner_->GetSel(&selStart, &selEnd);
  // GetParaFormat reads the format of the selection, so the item's range is selected for the query
  // and the user's selection is put back at the end. An early return added in between would lose
  // that selection.
  owner_->SetSel(item->start, item->end);
  rtx::PARAFORMAT2 format;
  format.dwMask = kFormatMask;
  owner_->GetParaFormat(&format);
  // The values for left, right and centre match the kBubbleAlign constants. Others, such as
  // justified, are stored too, and PlaceBubble then leaves the bubble where it was.
  item->alignment = static_cast<uint8_t>(format.wAlignment & 0xFF);
  item->startIndent = format.dxStartIndent;
  item->rightIndent = format.dxRightIndent;
  PlaceBubble(item, client);
  owner_->SetSel(selStart, selEnd);
}

// The width of the item's text; *left receives the left edge a centred bubble starts from.
int CxRichEx::TextWidth(StBubbleItem* item, const CxRect& client, int* left) {
  const POINT first = owner_->PosFromChar(item->start);
  const LONG firstLine = owner_->LineFromChar(item->start);
  const LONG lastLine = owner_->LineFromChar(item->end);
  // Twips are 1/1440 inch: at 96 pixels per inch an indent of 720 becomes 48 pixels.
  const int startIndent = IndentPixels(item->startIndent);
  const int rightIndent = IndentPixels(item->rightIndent);
  *left = first.x;
  int width = 0;
  switch (item->alignment) {
    case kBubbleAlignLeft:
      // Measured from the client's left edge, not from the text, so the start indent is part of
      // the width. This fits the x of 0 that PlaceBubble gives left-aligned bubbles.
      if (firstLine == lastLine) return owner_->PosFromChar(item->end).x - client.left;
      for (LONG line = firstLine; line <= lastLine; ++line) {
        const LONG index = owner_->LineIndex(line);
        const LONG length = owner_->LineLength(index);
        if (length <= 0) continue;
        const int e = owner_->PosFromChar(index + length).x;
        // A line that ends left of where the text began wrapped: the text fills the width.
        if (e <= first.x) return client.Width() - rightIndent;
        width = std::max(width, e - client.left);
      }
      return width;
    case kBubbleAlignCenter:
      if (firstLine == lastLine) return owner_->PosFromChar(item->end).x - *left;
      for (LONG line = firstLine; line <= lastLine; ++line) {
        const LONG index = owner_->LineIndex(line);
        const LONG length = owner_->LineLength(index);
        if (length <= 0) continue;
        // *left follows the leftmost line while the width grows: lines at 120 to 180 and 90 to 210
        // give 60 first, then *left 90 and width 120.
        const int a = owner_->PosFromChar(index).x;
        const int b = owner_->PosFromChar(index + length).x;
        *left = std::min(*left, a);
        if (b <= *left) {
          *left = std::min(*left, b);
          return client.Width() - startIndent - rightIndent;
        }
        width = std::max(width, b - *left);
      }
      return width;
    case kBubbleAlignRight:
      if (firstLine == lastLine) return std::max(0, client.right - first.x);
      // The line that starts furthest left decides: with the client's right edge at 300, lines
      // starting at 200 and 150 give 150.
      for (LONG line = firstLine; line <= lastLine; ++line)
        width = std::max(width, client.right - owner_->PosFromChar(owner_->LineIndex(line)).x);
      return width;
    default:
      return 0;
  }
}

void CxRichEx::PlaceBubble(StBubbleItem* item, const CxRect& client) {
  if (!item->bubble || item->alignment < kBubbleAlignLeft || item->alignment > kBubbleAlignCenter)
    return;
  const POINT first = owner_->PosFromChar(item->start);
  // The character after the item gives the bottom edge, so the height covers the last line only if
  // the item's last character ends that line.
  const POINT after = owner_->PosFromChar(item->end + 1);
  const CxRect& m = item->margins;
  int left = 0;
  const int width = TextWidth(item, client, &left);
  const CxSize* minimum = item->bubble->GetMinSize();
  const int minWidth = minimum != nullptr ? minimum->cx : 0;
  const int minHeight = minimum != nullptr ? minimum->cy : 0;
  const int height = std::max(minHeight, after.y - first.y + m.top + m.bottom);
  // Only the sides where the width does not already reach the client's edge get a margin: a
  // left-aligned width of 120 with a right margin of 10 gives 130.
  int padded = width + m.right;
  if (item->alignment == kBubbleAlignCenter) padded = width + m.left + m.right;
  if (item->alignment == kBubbleAlignRight) padded = width + m.left;
  // The minimum is applied last, so it wins even over a narrower client area.
  const int bubbleWidth = std::max(minWidth, std::min(padded, client.Width()));
  const int y = first.y - client.top - m.top;
  int x = 0;
  if (item->alignment == kBubbleAlignCenter) x = left - client.left - m.left;
  if (item->alignment == kBubbleAlignRight) x = client.right - bubbleWidth - client.left;
  const CxRect offset(x, y, 0, 0, false);
  item->bubble->SetOffset(&offset, false);
  item->bubble->SetOrder(y);
  item->bubble->ClearRect();
  const CxSize size(bubbleWidth, height);
  item->bubble->SetFixedSize(&size);
}

void CxRichEx::PaintItems(CxGraphics* graphics, const CxRect& rect, const RECT& clip) {
  // The line queries below lay the text out up to the view: not for nothing.
  if (items_.empty()) return;
  const LONG firstLine = owner_->GetFirstVisibleLine();
  const LONG first = owner_->LineIndex(firstLine);
  LONG last = first;
  const LONG lineCount = owner_->GetLineCount();
  const int bottom = owner_->GetRect()->bottom;
  for (LONG line = firstLine; line < lineCount; ++line) {
    last = owner_->LineIndex(line);
    // last ends up as the first character of the first line at or below the bottom edge, or of the
    // final line when the text ends sooner.
    if (owner_->PosFromChar(last).y >= bottom) break;
  }
  const CxRect client = owner_->GetHostRect();
  bool painted = false;
  // Goes from the end of the text upwards: items below the view are skipped, and the first one
  // above it after a painted one ends the walk.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    StBubbleItem* item = it->get();
    if (item->end < first || item->start > last) {
      // Items are in text order: past the visible ones, none is left to paint.
      if (painted) break;
      continue;
    }
    PlaceBubble(item, client);
    item->bubble->SetNeedLayout(true, true);
    item->bubble->Paint(graphics, rect, clip, nullptr);
    if (item->notifyOnPaint) owner_->NotifyBubbleItem(item);
    painted = true;
  }
}

// Bubbles get their window when they are added, so a later change of the owner's window has to be
// passed on to them here.
void CxRichEx::SetItemsOwner(HWND window, CxWndCore* core) {
  for (auto& item : items_) item->bubble->SetOwnerWindow(window, core);
}

void CxRichEx::SetItemsNeedLayout(bool value, bool quiet) {
  for (auto& item : items_) item->bubble->SetNeedLayout(value, quiet);
}
