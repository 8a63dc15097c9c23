/*
 * Turns mouse messages into button states and named signals. A left press records its point and
 * time in drag_, and that record decides what follows: a move far and late enough uses it up as a
 * drag, a release uses it up as a click, and leaving the button drops it. A disabled button raises
 * none of these signals.
 */
#include <vector>

#include "platform/win/win.h"
#include "uilib/base/bus_registry.h"
#include "uilib/controls/button.h"
#include "uilib/windows/wnd_core.h"

namespace {

// A press becomes a drag once the mouse leaves this box around the press point after this long.
constexpr DWORD kDragDelayMs = 100;

DWORD (*g_clock)() = &GetTickCount;

// The signed macros matter under mouse capture, where a point left of or above the window is
// negative.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// PtInRect: right and bottom exclusive.
bool Inside(const CxRect& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
         point.y < rect.bottom;
}

}  // namespace

void SetButtonClockForTesting(DWORD (*clock)()) {
  g_clock = clock != nullptr ? clock : &GetTickCount;
}

void CxButton::SetCursorForState(int index) {
  if (!useCursor_ || index == kStateDisabled) return;
  SetCursor(LoadCursorW(nullptr, IDC_HAND));
}

bool CxButton::HitsLink(POINT point) const {
  // The rects are those PaintCaption stored when it last drew a markup caption.
  for (int i = 0; i < links_.count && i < StTextLinkTable::kCapacity; ++i) {
    if (Inside(links_.links[i].rect, point)) return true;
  }
  return false;
}

bool CxButton::InIconRect(POINT point) {
  return Inside(GetIconRect(iconMode_, GetIcon(kStatePressed), true), point);
}

int CxButton::OnLButtonDown(WPARAM, LPARAM lParam, int*) {
  const POINT point = PointOf(lParam);
  if (state_ == kStateDisabled) {
    // No press is armed: enabling the button before the release must not turn it into a click.
    SetCursorForState(kStateDisabled);
    return 0;
  }
  drag_.point = point;
  drag_.pressed = true;
  drag_.tick = g_clock();
  state_ = kStatePressed;
  CxAncestor* self = this;
  const bool onIcon = InIconRect(point);
  // The icon signal comes first; the plain down signal follows only when that one was not raised
  // or answered false.
  bool result = onIcon && BusEmit(this, kButtonIconDownSignal, self);
  if (!result) result = BusEmit(this, kButtonDownSignal);
  // A press also counts as handled when a later step could use it: a click, drag or icon release
  // listener, or a link under the point.
  result = result ||
           BusIsAnyConnected(this, {kButtonClickSignal, kButtonDownSignal, kButtonDragSignal}) ||
           (onIcon && BusIsConnected(this, kButtonIconUpSignal)) || HitsLink(point);
  RepaintIfShown();
  SetCursorForState(kStatePressed);
  return result ? 1 : 0;
}

int CxButton::OnLButtonUp(WPARAM, LPARAM lParam, int*) {
  const POINT point = PointOf(lParam);
  if (state_ == kStateDisabled) {
    drag_ = StDragState();
    SetCursorForState(kStateDisabled);
    return 0;
  }
  CxAncestor* self = this;
  bool result = false;
  if (InIconRect(point) && BusEmit(this, kButtonIconUpSignal, self)) {
    state_ = kStateHover;
    result = true;
  } else {
    const bool inside = Inside(*GetRect(), point);
    // Capture lets a release outside the button still click, but only while the press is armed; a
    // drag has already cleared it.
    const bool click = (CxWndCore::IsCaptured(this) || inside) && drag_.pressed;
    if (click) {
      // Set before the signal, so that a state chosen by the click handler is not overwritten.
      state_ = kStateHover;
      result = BusEmit(this, kButtonClickSignal, self);
      if (!result) result = HitsLink(point);
    } else {
      state_ = inside ? kStateHover : kStateNormal;
    }
  }
  drag_ = StDragState();
  RepaintIfShown();
  SetCursorForState(kStatePressed);
  return result ? 1 : 0;
}

int CxButton::OnRButtonDown(WPARAM, LPARAM, int*) {
  if (state_ == kStateDisabled) return 0;
  RepaintIfShown();
  SetCursorForState(state_);
  return 0;
}

int CxButton::OnRButtonUp(WPARAM, LPARAM, int*) {
  if (state_ == kStateDisabled) return 0;
  state_ = kStateNormal;
  RepaintIfShown();
  SetCursorForState(state_);
  return BusEmit(this, kButtonRightUpSignal) ? 1 : 0;
}

int CxButton::OnMouseMove(WPARAM, LPARAM lParam, int*) {
  SetHover(true);
  if (state_ == kStateDisabled) return 0;
  SetCursorForState(kStateHover);
  // Without a drag listener the press stays armed however far the mouse moves inside the button,
  // and its release can still click.
  if (state_ == kStatePressed && drag_.pressed && BusIsConnected(this, kButtonDragSignal)) {
    const POINT point = PointOf(lParam);
    const CxRect box(drag_.point.x - 1, drag_.point.y - 1, drag_.point.x + 1, drag_.point.y + 1);
    // For a press at (50, 50) the box holds 49 and 50 on each axis, so 48 or 51 leaves it. The
    // unsigned tick difference stays right when the clock wraps: 0x80 - 0xFFFFFFF0 is 0x90, or 144
    // ms, which is over the limit.
    if (!Inside(box, point) && g_clock() - drag_.tick > kDragDelayMs) {
      // One drag signal per press, and a dragged press no longer clicks.
      drag_.pressed = false;
      CxAncestor* self = this;
      BusEmit(this, kButtonDragSignal, self, CxPoint(point));
    }
  }
  return 1;
}

int CxButton::OnMouseLeave(WPARAM wParam, LPARAM lParam, int* handled) {
  CxAncestor::OnMouseLeave(wParam, lParam, handled);
  // A button pressed again only by re-entering would click on release; with the press dropped here
  // it does not.
  ResetDrag();
  return 1;
}

int CxButton::OnMouseHover(WPARAM wParam, LPARAM lParam, int* handled) {
  // The base handling runs when the button is disabled or its own signal answers false.
  if (state_ != kStateDisabled && BusEmit(this, kButtonHoverSignal)) return 1;
  return CxAncestor::OnMouseHover(wParam, lParam, handled);
}

int CxButton::OnSetCursor(WPARAM, LPARAM, int*) { return 1; }
