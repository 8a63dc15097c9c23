/*
 * Keeps a region as a plain list of rectangles. They may overlap, so their summed areas can exceed
 * what they cover.
 */
#include "rtcscreencapture/include/desktop_region.h"

#include <algorithm>

namespace webrtc {

void DesktopRegion::SetRect(const DesktopRect& rect) {
  rects_.clear();
  // An empty rect leaves the region empty.
  AddRect(rect);
}

void DesktopRegion::AddRect(const DesktopRect& rect) {
  if (rect.is_empty()) return;
  // A rect already covered adds nothing, and the new one replaces those it covers: adding the same
  // rect twice keeps one.
  for (const DesktopRect& existing : rects_) {
    if (existing.Contains(rect)) return;
  }
  std::erase_if(rects_, [&rect](const DesktopRect& existing) { return rect.Contains(existing); });
  rects_.push_back(rect);
}

void DesktopRegion::AddRegion(const DesktopRegion& region) {
  for (const DesktopRect& rect : region.rects_) AddRect(rect);
}

void DesktopRegion::IntersectWith(const DesktopRect& rect) {
  for (DesktopRect& existing : rects_) existing.IntersectWith(rect);
  // Rects that lay outside are empty after clipping and go.
  std::erase_if(rects_, [](const DesktopRect& existing) { return existing.is_empty(); });
}

DesktopRect DesktopRegion::Bounds() const {
  // front() needs at least one element.
  if (rects_.empty()) return DesktopRect();
  DesktopRect bounds = rects_.front();
  for (const DesktopRect& rect : rects_) {
    bounds.left = std::min(bounds.left, rect.left);
    bounds.top = std::min(bounds.top, rect.top);
    bounds.right = std::max(bounds.right, rect.right);
    bounds.bottom = std::max(bounds.bottom, rect.bottom);
  }
  return bounds;
}

}  // namespace webrtc
