// The rich edit's own caret: the text services place and size it, the control draws it and
// makes it blink.

#include <memory>
#include <type_traits>

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/gdi_region.h"
#include "uilib/richedit/rich_edit.h"

namespace {

using RegionPtr = std::unique_ptr<std::remove_pointer_t<HRGN>,
                                  decltype([](HRGN region) { DeleteObject(region); })>;

RECT CaretRect(const StRichCaret& caret) {
  return RECT{caret.x, caret.y, caret.x + caret.width, caret.y + caret.height};
}

}  // namespace

bool CxRichEdit::CreateCaret(rtx::HBITMAP_CARET bitmap, int width, int height) {
  if (!caret_.enabled) return false;
  caret_.bitmap = bitmap;
  caret_.width = width;
  caret_.height = height;
  if (!updateSuspended_[1]) Invalidate();
  return true;
}

// The blink phase alone decides whether the caret shows; the request only repaints it.
bool CxRichEdit::ShowCaret(bool) {
  if (caret_.enabled) InvalidateRect(CxRect(CaretRect(caret_), true));
  return true;
}

bool CxRichEdit::SetCaretPos(int x, int y) {
  if (IsUpdateSuspended()) return true;
  const RECT before = CaretRect(caret_);
  caret_.x = x;
  caret_.y = y;
  const RECT after = CaretRect(caret_);
  RegionPtr region(CreateRectRgnIndirect(&before));
  RegionPtr added(CreateRectRgnIndirect(&after));
  if (region != nullptr && added != nullptr) {
    CombineRgn(region.get(), region.get(), added.get(), RGN_OR);
    HRGN handle = region.get();
    InvalidateRgn(&handle);
  }
  return true;
}

// The owner window's timers reach the hovered control as well, with ids of the owner's choosing
// that may equal the control-timer service's id; only the service's tick carries the interval.
int CxRichEdit::OnTimer(WPARAM wParam, LPARAM lParam, int*) {
  const bool caretTick = caret_.timerId != 0 && wParam == caret_.timerId &&
                         lParam == static_cast<LPARAM>(kRichCaretBlinkInterval);
  if (caretTick && IsFocused()) {
    caret_.visible = !caret_.visible;
    CxRect area(CaretRect(caret_), true);
    area.Inflate(1, 1);
    InvalidateRect(area);
  }
  return 1;
}
