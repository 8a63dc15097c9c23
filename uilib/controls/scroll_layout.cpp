/*
 * Sizes, places and paints the parts of the scroll bar. Setting a part's images fits the part to
 * its picture, and PlaceParts then anchors the arrows and the track by the resulting sizes. Layout
 * derives the page, track length, thumb length and line step from the bar's rectangle and the
 * range, keeps them in info_ where the mouse handlers read them, and positions the thumb. Paint
 * brings the layout up to date before it draws anything.
 */
#include <algorithm>

#include "uilib/controls/button.h"
#include "uilib/windows/mouse_point.h"
#include "uilib/controls/scroll.h"
#include "uilib/windows/wnd_core.h"
#include "uilib/render/clip_guard.h"
#include "uilib/render/image_slots.h"
#include "uilib/render/img.h"

namespace {

int HeightOf(CxButton* part) { return part != nullptr ? part->GetHeight() : 0; }
int WidthOf(CxButton* part) { return part != nullptr ? part->GetWidth() : 0; }

// How far the thumb sits from the track's start at pos; the product is wide, since content
// may run to millions of pixels.
int ThumbOffset(int pos, int span, int extent) {
  // Positions of 0 or below, as in overscroll at the start, keep the thumb at the track's start.
  // Otherwise position 400 of an extent of 800 on a span of 120 gives an offset of 60.
  if (pos < 1 || extent == 0) return 0;
  return static_cast<int>(static_cast<int64_t>(pos) * span / extent);
}

// The part behind a SetPartImages number 1 to 5.
int PartOfNumber(int part) {
  // Callers check for 1 to 5 first: entry 0 is -1, which is no index into parts_, because number 0
  // means the bar itself.
  static const int kParts[6] = {
      -1, CxScroll::kUp, CxScroll::kDown, CxScroll::kSlider, CxScroll::kChute, CxScroll::kChute};
  return kParts[part];
}

// GDI+ Rotate90FlipX: a horizontal bar draws the vertical bar's images turned.
constexpr int kRotate90FlipX = 5;

void RotateStateImages(CxAncestor* control, int rotateFlip) {
  if (control == nullptr) return;
  for (int state = 0; state < 4; ++state) {
    CxStateImage* slot = control->GetStateImage(state);
    if (slot != nullptr && slot->image() != nullptr) slot->image()->SetRotateFlip(rotateFlip);
  }
}

// The part takes the size of its normal-state image, as a button sizes itself to its image; the
// thumb only across the bar, since the layout sets its length.
void FitToImage(CxButton* part, bool thumb, bool vertical) {
  CxStateImage* slot = part->GetStateImage(kStateNormal);
  // Without a loaded normal-state image the part keeps the size it had.
  if (slot == nullptr || slot->image() == nullptr || !slot->image()->IsLoaded()) return;
  const CxSize size = slot->image()->GetSize();
  if (!thumb) {
    part->SetFixedSize(&size);
  } else if (vertical) {
    part->SetFixedWidth(size.cx);
  } else {
    part->SetFixedHeight(size.cy);
  }
}

}  // namespace

void CxScroll::PlaceParts() {
  CxButton* up = parts_[kUp];
  CxButton* down = parts_[kDown];
  CxButton* chute = parts_[kChute];
  if (IsVertical()) {
    if (up != nullptr) {
      up->SetAlign(kAlignCenterH);
      up->SetPlaced(true);
    }
    if (down != nullptr) {
      // A negative edge counts back from the bar's far edge: an arrow 17 high gets top -17 and
      // starts at 183 on a bar 200 high. The track below uses the same rule to end where this
      // arrow begins.
      const CxRect pos(0, -HeightOf(down), 0, 0);
      down->SetPos(&pos, false);
      down->SetAlign(kAlignCenterH);
      down->SetPlaced(true);
    }
    if (chute != nullptr) {
      const CxRect pos(0, HeightOf(up), 0, -HeightOf(down));
      chute->SetPos(&pos, false);
      chute->SetAlign(kAlignCenterH | kAlignStretchRight);
      chute->SetPlaced(true);
    }
    return;
  }
  if (up != nullptr) up->SetAlign(kAlignCenterV);
  if (down != nullptr) {
    const CxRect pos(-WidthOf(down), 0, 0, 0);
    down->SetPos(&pos, false);
    down->SetAlign(kAlignCenterV);
  }
  if (chute != nullptr) {
    const CxRect pos(up != nullptr ? up->GetRect()->Width() : 0, 0, -WidthOf(down), 0);
    chute->SetPos(&pos, false);
    chute->SetAlign(kAlignStretchBottom);
    chute->SetPlaced(true);
  }
}

void CxScroll::SetPartImages(int part, int id0, const std::wstring& type0, int id1,
                             const std::wstring& type1, int id2, const std::wstring& type2, int id3,
                             const std::wstring& type3) {
  CxAncestor* target = nullptr;
  if (part == 0) {
    // For the bar itself only id0 is used; type0 and the images of the other three states are
    // ignored.
    SetBkImages(id0, L"PNG", -1, L"", -1, L"", -1, L"");
    target = this;
  } else if (part >= 1 && part <= 5) {
    CxButton* control = parts_[PartOfNumber(part)];
    if (control == nullptr) return;
    control->SetBkImages(id0, type0, id1, type1, id2, type2, id3, type3);
    target = control;
  } else {
    return;
  }
  if (!IsVertical()) RotateStateImages(target, kRotate90FlipX);
  if (target != this) FitToImage(parts_[PartOfNumber(part)], part == 3, IsVertical());
  // A new arrow size moves the ends of the track, so the parts are placed again after the fit.
  PlaceParts();
}

void CxScroll::SetPartAlpha(int part, float a0, float a1, float a2, float a3) {
  if (part < 1 || part > 5 || parts_[PartOfNumber(part)] == nullptr) return;
  parts_[PartOfNumber(part)]->SetBkImageAlpha(a0, a1, a2, a3);
}

void CxScroll::Layout(const CxRect& rect) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  CxInvalidateSuspend suspend(wndCore_);
  if (IsVertical()) {
    LayoutVertical(rect);
  } else {
    LayoutHorizontal(rect);
  }
}

void CxScroll::LayoutVertical(const CxRect& rect) {
  const int height = rect.Height();
  // A bar too short for its arrows, or an empty range, leaves the previous page, track and thumb
  // values as they were.
  if (height < HeightOf(parts_[kUp]) + HeightOf(parts_[kDown]) || info_.min >= info_.max) return;
  if (autoPage_) info_.page = rect.Height();
  info_.track = height - WidthOf(parts_[kDown]) - WidthOf(parts_[kUp]);
  // When the content fits the page there is no thumb to place, but the page and track above are
  // already updated.
  if (info_.page >= info_.max || parts_[kSlider] == nullptr) return;
  // How far the position lies outside the range. With a range of 0 to 1000, a page of 200 and a
  // position of 860 it is 60, and on a track of 160 the thumb shrinks from 32 to 200 * 160 / 1060
  // = 30.
  int over = info_.pos < 1 ? -info_.pos : info_.pos - (info_.max - info_.min - info_.page);
  over = std::max(over, 0);
  float thumbF =
      static_cast<float>(info_.page) *
      (static_cast<float>(info_.track) / static_cast<float>(info_.max + over - info_.min));
  if (thumbF >= static_cast<float>(info_.track)) thumbF = static_cast<float>(info_.track);
  int thumb = static_cast<int>(thumbF);
  const int excess =
      std::max(std::max(0, info_.min - info_.pos), std::max(0, info_.pos - info_.max + info_.page));
  // Adding the overscroll keeps the thumb inside the track: in the same example the extent becomes
  // 860, equal to the position, so the thumb stops exactly at the end.
  const int extent = (info_.max - info_.min - info_.page) + excess;
  // A line is a fifteenth of the extent but at least 40, then at most half a page. An extent of
  // 300 gives 20, raised to 40, and a page of 60 cuts that to 30.
  info_.lineStep = extent / 15 <= 40 ? 40 : extent / 15;
  info_.lineStep = std::min(info_.lineStep, info_.page / 2);
  thumb = std::max(thumb, info_.page / 15);
  SetThumbSize(thumb, 15);
  const int offset = ThumbOffset(info_.pos, info_.track - info_.thumb, extent);
  CxButton* slider = parts_[kSlider];
  const int top = HeightOf(parts_[kUp]) + offset;
  // A thumb picture wider than the strip is drawn fitted to it: centred on a bar narrower than
  // the picture, the thumb's left edge would go negative and count from the bar's right edge.
  const int thumbWidth = std::min(WidthOf(slider), rect.Width());
  const CxRect pos(rect.Width() / 2 - thumbWidth / 2, top, 0, top + info_.thumb);
  const CxSize fitted(rect.Width(), slider->GetMaxSize()->cy);
  // The width limit has to follow the bar on each layout; the height limit is passed through
  // unchanged.
  slider->SetMaxSize(&fitted, false);
  slider->SetPos(&pos, false);
  slider->SetPlaced(true);
}

void CxScroll::LayoutHorizontal(const CxRect& rect) {
  if (autoPage_) info_.page = rect.Width();
  info_.track = info_.page - WidthOf(parts_[kDown]) - WidthOf(parts_[kUp]);
  if (info_.max - info_.track < info_.pos) SetPosition(info_.pos, false, true, true);
  float thumbF = static_cast<float>(info_.page) *
                 (static_cast<float>(info_.track) / static_cast<float>(info_.max - info_.min));
  if (thumbF > static_cast<float>(info_.track)) thumbF = static_cast<float>(info_.track);
  int thumb = static_cast<int>(thumbF);
  // Unlike in the vertical layout, overscroll changes neither the extent nor the thumb length, and
  // the line step has neither the floor of 40 nor the cap of half a page.
  const int extent = info_.max - info_.min - info_.page;
  info_.lineStep = extent / 15;
  thumb = std::max(thumb, info_.page / 15);
  SetThumbSize(thumb, 15);
  const int offset = ThumbOffset(info_.pos, info_.track - info_.thumb, extent);
  if (CxButton* slider = parts_[kSlider]) {
    const int left = WidthOf(parts_[kUp]) + offset;
    const CxRect pos(left, 0, left + info_.thumb, 0);
    slider->SetPos(&pos, false);
    slider->SetAlign(kAlignCenterV);
  }
}

int CxScroll::Paint(CxGraphics* graphics, const CxRect& paintRect, const RECT& dirty,
                    CxSize* size) {
  if (!IsVisible() && size == nullptr) return 0;
  // Runs before the early returns, so a measuring call with a size refreshes the layout too, even
  // for a hidden bar.
  const CxRect rect = *CalcLayout(&paintRect);
  if (size != nullptr || graphics == nullptr) return 0;
  if (rect.Height() >= info_.max) return 0;
  CxRect paint = rect;
  if (wndCore_ != nullptr && !wndCore_->ClipRect(rect, &paint, wndCore_->IsLayered())) return 0;
  // Only the overlap of the visible area and the dirty rectangle is painted; when they do not
  // meet, nothing is drawn.
  paint = CxRect(std::max(paint.left, dirty.left), std::max(paint.top, dirty.top),
                 std::min(paint.right, dirty.right), std::min(paint.bottom, dirty.bottom), true);
  if (paint.right <= paint.left || paint.bottom <= paint.top) return 0;
  CxClipGuard guard(*graphics);
  ClipToShape(paint.ToRect(), rect.ToRect(), 0, 0, guard, false);
  PaintStateBk(graphics, rect, GetState());
  PaintStateImage(graphics, GetState());
  for (int index : {kUp, kSlider, kChute, kDown}) {
    // The parts take the bar's rectangle as their parent, since their positions are relative to
    // it.
    if (parts_[index] != nullptr) parts_[index]->Paint(graphics, rect, paint.ToRect(), nullptr);
  }
  return 0;
}
