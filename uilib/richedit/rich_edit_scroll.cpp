// The rich edit's scroll bars as the text services drive them, their feedback, and the wheel.

#include "platform/gfx/window_dc.h"
#include "uilib/base/dpi.h"
#include "uilib/render/image_slots.h"
#include "uilib/windows/wnd_core.h"
#include "uilib/richedit/rich_edit.h"
#include "uilib/richedit/rich_ex.h"
#include "uilib/richedit/txt_win_host.h"

#include <algorithm>

namespace {

constexpr int kBarBoth = 3;
constexpr int kDefaultBarWidth = 8;  // 96-DPI pixels
constexpr int kWheelDelta = 120;

short SignedHighWord(WPARAM value) { return static_cast<short>((value >> 16) & 0xFFFF); }

}  // namespace

void CxRichEdit::GetScrollInfo(StScrollInfo* info, uint32_t bar) {
  LONG min = 0;
  LONG max = 0;
  LONG pos = 0;
  LONG page = 0;
  if (rtx::ITextServices* services = GetTextServices()) {
    if (bar == kScrollVertical) {
      services->TxGetVScroll(&min, &max, &pos, &page, nullptr);
    } else if (bar == kScrollHorizontal) {
      services->TxGetHScroll(&min, &max, &pos, &page, nullptr);
    }
  }
  info->min = min;
  info->max = max;
  info->page = page;
  info->pos = pos;
}

void CxRichEdit::LayoutScrollBars() {
  const bool vertical = vScroll_.GetVisible();
  const bool horizontal = hScroll_.GetVisible();
  if (vertical) {
    const CxRect pos(-vBarWidth_, 0, 0, horizontal ? -hBarHeight_ : 0);
    vScroll_.SetPos(&pos, false);
    vScroll_.SetAlign(horizontal ? kAlignStretchRight : kAlignStretchRight | kAlignStretchBottom);
  }
  if (horizontal) {
    const CxRect pos(0, -hBarHeight_, vertical ? -vBarWidth_ : 0, 0);
    hScroll_.SetPos(&pos, false);
    hScroll_.SetAlign(vertical ? kAlignStretchBottom : kAlignStretchRight | kAlignStretchBottom);
  }
}

void CxRichEdit::ShowScrollBar(int bar, bool show) {
  // The bars are the control's children from the first time the text services ask for one.
  for (CxScroll* scroll : {&vScroll_, &hScroll_}) {
    scroll->SetParent(this);
    scroll->SetScrollOwner(this);
  }
  if (vBarWidth_ <= 0) vBarWidth_ = ScaleByDpi(kDefaultBarWidth);
  if (hBarHeight_ <= 0) hBarHeight_ = ScaleByDpi(kDefaultBarWidth);
  const bool horizontal = bar == rtx::SB_HORZ || bar == kBarBoth;
  const bool vertical = bar == rtx::SB_VERT || bar == kBarBoth;
  if (horizontal) hScroll_.CxCtrlPosition::SetVisible(show);
  if (vertical) vScroll_.CxCtrlPosition::SetVisible(show);
  if (horizontal || vertical) SetNeedLayout(true, false);
  if (vertical) SendNotify(kRichNotifyVScrollRange, 0, 0);
  LayoutScrollBars();
}

void CxRichEdit::EnableScrollBar(int bar, int arrows) {
  if (bar != rtx::SB_VERT && bar != kBarBoth) return;
  const bool enable = arrows != static_cast<int>(rtx::ESB_DISABLE_BOTH);
  vScroll_.SetEnable(enable);
  ShowScrollBar(bar, enable);
}

int CxRichEdit::SetScrollRange(int bar, int min, int max) {
  if (bar == rtx::SB_VERT) {
    const int refused = vScroll_.SetRange(min, max);
    if (refused != 0) return refused;
    SetNeedLayout(true, false);
    return SendNotify(kRichNotifyVScrollRange, 0, 0);
  }
  if (bar == rtx::SB_HORZ) {
    const int refused = hScroll_.SetRange(min, max);
    if (refused != 0) return refused;
    return SendNotify(kRichNotifyHScrollRange, 0, 0);
  }
  return bar;
}

void CxRichEdit::MoveBar(CxScroll* scroll, int pos) {
  // The bar's layout request would repaint the whole control, whose text the scroll has moved
  // already: the new position repaints the bar alone.
  {
    CxInvalidateSuspend quiet(GetWndCore());
    scroll->ScrollTo(pos, false, false, true);
  }
  scroll->Invalidate();
}

void CxRichEdit::SetScrollPos(int bar, int pos) {
  if (IsUpdateSuspended()) return;
  if (bar == rtx::SB_HORZ) {
    if (!CxWndCore::IsCaptured(&hScroll_)) MoveBar(&hScroll_, pos);
    return;
  }
  if (bar != rtx::SB_VERT) return;
  // While the user drags the bar, the text services' echo of the drag leaves it alone.
  if (CxWndCore::IsCaptured(&vScroll_)) {
    RelayoutObjects(false);
    return;
  }
  StScrollInfo info;
  vScroll_.GetInfo(&info);
  const bool atEnd = pos > info.max - info.page;
  const int before = vScroll_.GetScrollPos();
  MoveBar(&vScroll_, pos);
  const int after = vScroll_.GetScrollPos();
  // Past the end the bar stops short and the text follows it; a bar that took the position
  // as it came has nothing to hand back (and the text services' answer would come round again).
  if (atEnd && after != pos) OnScrollChanged(kScrollVertical, 0);
  if (after != before) RelayoutObjects(false);
}

// The bar's full position goes to the text services: the thumb message of a scroll bar carries
// only 16 bits, which sends a text taller than 65535 pixels to the wrong place.
void CxRichEdit::OnScrollChanged(uint32_t orientation, uint32_t) {
  rtx::ITextServices* services = GetTextServices();
  if (updateSuspended_[0] || services == nullptr) return;
  if (orientation != kScrollVertical && orientation != kScrollHorizontal) return;
  LONG x = 0;
  LONG y = 0;
  services->TxGetHScroll(nullptr, nullptr, &x, nullptr, nullptr);
  services->TxGetVScroll(nullptr, nullptr, &y, nullptr, nullptr);
  const bool vertical = orientation == kScrollVertical;
  POINT target{x, y};
  if (vertical) {
    target.y = vScroll_.GetScrollPos();
  } else {
    target.x = hScroll_.GetScrollPos();
  }
  SendTextMessage(rtx::EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&target));
  // The thumb message would have reported the scroll; keep telling the owner.
  if ((SendTextMessage(rtx::EM_GETEVENTMASK, 0, 0) & rtx::ENM_SCROLL) != 0) {
    host_->TxNotify(vertical ? rtx::EN_VSCROLL : rtx::EN_HSCROLL, nullptr);
  }
}

int CxRichEdit::ScrollWindowEx(int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                               RECT* updateRect, UINT flags) {
  const RECT client = GetClientRect();
  const RECT from = scroll != nullptr ? *scroll : client;
  const RECT within = clip != nullptr ? *clip : client;
  const RECT area{std::max(from.left, within.left), std::max(from.top, within.top),
                  std::min(from.right, within.right), std::min(from.bottom, within.bottom)};
  CxWndCore* core = GetWndCore();
  bool stateImage = false;
  for (CxStateImage* image : stateImages_) {
    if (image != nullptr && image->image() != nullptr && image->image()->IsLoaded()) {
      stateImage = true;
    }
  }
  // Right-aligned bubbles keep to the view's right edge: they do not go sideways with the text.
  const bool bubbles = richEx_ && !richEx_->GetItems()->empty();
  if (core == nullptr || !IsShown() || stateImage || (bubbles && dx != 0)) {
    const int kind = ReportScrolledArea(area, update, updateRect);
    if (kind != NULLREGION && (flags & SW_INVALIDATE) != 0) InvalidateRect(CxRect(area, true));
    return kind;
  }
  // The caret is drawn over the text, not in it: its old place moves with the pixels as a part
  // still to repaint, so no copy of it stays behind.
  if (caret_.enabled && caret_.visible && caret_.height > 0) {
    CxRect caret(caret_.x, caret_.y, caret_.x + caret_.width, caret_.y + caret_.height, true);
    caret.Inflate(1, 1);
    InvalidateRect(caret);
  }
  const int kind = core->ScrollWindowEx(dx, dy, &from, &within, update, updateRect, flags);
  RepaintPicturesIn(area);
  if (bubbles) {
    // A bubble reaches past the text into the control's margins, which stay where they are.
    const CxRect& rect = *GetRect();
    const RECT margins[] = {{rect.left, rect.top, rect.right, area.top},
                            {rect.left, area.bottom, rect.right, rect.bottom},
                            {rect.left, area.top, area.left, area.bottom},
                            {area.right, area.top, rect.right, area.bottom}};
    for (const RECT& margin : margins) {
      if (margin.right > margin.left && margin.bottom > margin.top) {
        InvalidateRect(CxRect(margin, true));
      }
    }
  }
  return kind;
}

int CxRichEdit::OnMouseWheel(WPARAM wParam, LPARAM lParam, int* handled) {
  StScrollInfo info;
  GetScrollInfo(&info, kScrollVertical);
  const int scrollable = info.max - info.min - info.page;
  if (!vScroll_.GetVisible() || scrollable <= 0) return 0;
  const int delta = SignedHighWord(wParam);
  // At either end the notification takes the wheel: left unhandled, the window would hand the
  // same turn to the control again and raise it twice.
  if ((delta > 0 && info.pos <= 0) || (delta < 0 && info.pos >= scrollable)) {
    wheelRemainder_ = 0;
    SendNotify(delta > 0 ? kRichNotifyWheelAtTop : kRichNotifyWheelAtEnd, wParam, lParam);
    *handled = 1;
    return 1;
  }
  // Touchpads turn the wheel in small steps; whole lines scroll as the steps add up.
  if ((wheelRemainder_ < 0) != (delta < 0)) wheelRemainder_ = 0;
  const int turned = wheelRemainder_ + delta;
  wheelRemainder_ = turned % kWheelDelta;
  const LRESULT result = SendTextMessage(rtx::EM_LINESCROLL, 0, -turned / kWheelDelta);
  *handled = static_cast<int>(result);
  return static_cast<int>(result);
}
