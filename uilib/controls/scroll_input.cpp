/*
 * Turns mouse messages and timer passes into scroll positions. A press picks a mode from the part
 * under the point and stores the current position in base_; timer passes then ask ScrollTo for
 * base_ + delta_ until a release or a leave ends the mode. A held arrow grows delta_ on each pass,
 * a thumb drag has it set by mouse moves, and a track press works out both values anew in
 * StepTowardsPress.
 */
#include <algorithm>
#include <cstdlib>

#include "uilib/base/control_timer.h"
#include "uilib/controls/button.h"
#include "uilib/windows/mouse_point.h"
#include "uilib/controls/scroll.h"
#include "uilib/windows/wnd_core.h"

namespace {

constexpr DWORD kHoldInterval = 10;
// A track pass may move by a whole page, so its interval is twenty times that of the arrows and
// the thumb.
constexpr DWORD kTrackInterval = 200;

// extent × distance / span in a type wide enough for content of millions of pixels.
int ScaleToContent(int extent, int distance, int span) {
  // An extent of 3000000 times a distance of 1000 would overflow an int. The span must not be
  // zero; both callers rule that out first.
  return static_cast<int>(static_cast<int64_t>(extent) * distance / span);
}

}  // namespace

CxButton* CxScroll::PartAt(const POINT& point) {
  // The thumb's rectangle lies inside the track's, so the track is tested last or it would claim
  // every point on the thumb.
  for (int index : {kUp, kDown, kSlider, kChute}) {
    CxButton* part = parts_[index];
    if (part != nullptr && part->GetRect()->ContainsPoint(point.x, point.y)) return part;
  }
  return nullptr;
}

int CxScroll::ForwardToHotPart(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hotPart_ == nullptr) return 0;
  int handled = 1;
  return hotPart_->OnMessage(msg, wParam, lParam, &handled);
}

int CxScroll::TrackSpan() {
  const bool vertical = IsVertical();
  const CxRect& rect = *GetRect();
  const int length = vertical ? rect.Height() : rect.Width();
  const int up =
      parts_[kUp] == nullptr ? 0 : (vertical ? parts_[kUp]->GetHeight() : parts_[kUp]->GetWidth());
  const int down = parts_[kDown] == nullptr
                       ? 0
                       : (vertical ? parts_[kDown]->GetHeight() : parts_[kDown]->GetWidth());
  return length - up - down;
}

void CxScroll::EndMouseMode() {
  // Idle is set first, so that a timer pass still arriving returns at once. The capture is
  // released only when this bar holds it.
  mode_ = kModeIdle;
  RemoveControlTimer(this);
  if (CxWndCore::IsCaptured(this)) CxWndCore::ReleaseCapture(this);
}

int CxScroll::OnMouseMove(WPARAM wParam, LPARAM lParam, int*) {
  const POINT point = PointOfLParam(lParam);
  if (mode_ == kModeThumb) {
    const int span = info_.track - info_.thumb;
    const int moved = IsVertical() ? point.y - pressY_ : point.x - pressX_;
    // With a range of 0 to 1000, a page of 200, a track of 160 and a thumb of 40, moving 30 pixels
    // gives 800 * 30 / 120 = 200. The distance counts from the press, not from the last move, so
    // rounding never adds up.
    delta_ = span == 0 ? 0 : ScaleToContent(info_.max - info_.min - info_.page, moved, span);
  }
  if (!CxWndCore::IsCaptured(this)) {
    CxButton* part = PartAt(point);
    if (part != hotPart_) {
      ForwardToHotPart(WM_MOUSELEAVE, 0, 0);
      hotPart_ = part;
    }
  }
  ForwardToHotPart(WM_MOUSEMOVE, wParam, lParam);
  return 1;
}

int CxScroll::OnLButtonDown(WPARAM wParam, LPARAM lParam, int*) {
  const POINT point = PointOfLParam(lParam);
  if (hotPart_ == nullptr) hotPart_ = PartAt(point);
  ForwardToHotPart(WM_LBUTTONDOWN, wParam, lParam);
  delta_ = 0;
  base_ = info_.pos;
  // The null test matters: with no part under the point and no such part created, both pointers
  // would be null and compare equal.
  if (hotPart_ == parts_[kUp] && hotPart_ != nullptr) {
    mode_ = kModeLineUp;
    AddControlTimer(this, 0, kHoldInterval);
  } else if (hotPart_ == parts_[kDown] && hotPart_ != nullptr) {
    mode_ = kModeLineDown;
    AddControlTimer(this, 0, kHoldInterval);
  } else if (hotPart_ == parts_[kSlider] && hotPart_ != nullptr) {
    pressX_ = point.x;
    pressY_ = point.y;
    mode_ = kModeThumb;
    AddControlTimer(this, 0, kHoldInterval);
    CxWndCore::SetCapture(this);
  } else {
    pressX_ = point.x;
    pressY_ = point.y;
    mode_ = kModeTrack;
    trackStepped_ = false;
    AddControlTimer(this, 0, kTrackInterval);
  }
  return 1;
}

int CxScroll::OnLButtonUp(WPARAM wParam, LPARAM lParam, int*) {
  // A release handled before the timer's first pass (a busy loop takes both at once) still pages.
  if (mode_ == kModeTrack && !trackStepped_) StepTowardsPress();
  // The mode ends first: a click signal delivered at once then scrolls as an idle bar would.
  EndMouseMode();
  ForwardToHotPart(WM_LBUTTONUP, wParam, lParam);
  return 1;
}

int CxScroll::OnRButtonDown(WPARAM wParam, LPARAM lParam, int*) {
  return ForwardToHotPart(WM_RBUTTONDOWN, wParam, lParam);
}

int CxScroll::OnRButtonUp(WPARAM wParam, LPARAM lParam, int*) {
  return ForwardToHotPart(WM_RBUTTONUP, wParam, lParam);
}

int CxScroll::OnMouseLeave(WPARAM wParam, LPARAM lParam, int*) {
  ForwardToHotPart(WM_MOUSELEAVE, wParam, lParam);
  // A drag goes on without a hot part, as it needs only the mode, base_ and the press point.
  hotPart_ = nullptr;
  // A thumb drag holds the capture and ends with its release, wherever that happens; any other
  // mode ends here, so that a release outside the bar never leaves it held.
  if (mode_ == kModeThumb && CxWndCore::IsCaptured(this)) return 0;
  EndMouseMode();
  return 0;
}

int CxScroll::OnTimer(WPARAM, LPARAM, int*) {
  if (mode_ == kModeIdle) return 1;
  if (mode_ == kModeTrack) {
    StepTowardsPress();
    return 1;
  }
  if (mode_ == kModeLineDown) {
    // base_ stays at the press position, so a line step of 40 asks for base_ + 40, then + 80, then
    // + 120.
    delta_ += info_.lineStep;
  } else if (mode_ == kModeLineUp) {
    delta_ -= info_.lineStep;
  }
  ScrollTo(base_ + delta_, true, true, true);
  return 1;
}

void CxScroll::StepTowardsPress() {
  trackStepped_ = true;
  CxButton* slider = parts_[kSlider];
  const CxRect thumb = slider != nullptr ? *slider->GetRect() : CxRect();
  const bool vertical = IsVertical();
  const int centre = vertical ? thumb.top + thumb.Height() / 2 : thumb.left + thumb.Width() / 2;
  const int press = vertical ? pressY_ : pressX_;
  const int span = TrackSpan();
  int step = span <= 0 ? 0
                       : ScaleToContent(info_.max - info_.min - info_.page,
                                        std::abs(centre - press), span);
  // The position is read again on each pass, so steps follow one another. For a range of 0 to
  // 1000, a page of 200 and a span of 160, a press 60 pixels past the thumb's centre gives 300,
  // cut to 200.
  base_ = info_.pos;
  step = std::min(step, info_.page);
  delta_ = press > centre ? step : (press < centre ? -step : 0);
  ScrollTo(base_ + delta_, true, true, true);
}
