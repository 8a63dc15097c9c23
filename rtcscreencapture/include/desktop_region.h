#pragma once

// The changed part of a desktop frame: a set of rectangles whose union is the region.

#include <vector>

#include "rtcscreencapture/include/desktop_geometry.h"

namespace webrtc {

class DesktopRegion {
 public:
  DesktopRegion() = default;
  explicit DesktopRegion(const DesktopRect& rect) { AddRect(rect); }

  bool is_empty() const { return rects_.empty(); }
  const std::vector<DesktopRect>& rects() const { return rects_; }

  void Clear() { rects_.clear(); }
  void SetRect(const DesktopRect& rect);
  // Empty rectangles are ignored; one already covered adds nothing.
  void AddRect(const DesktopRect& rect);
  void AddRegion(const DesktopRegion& region);
  // Keeps only what lies inside rect.
  void IntersectWith(const DesktopRect& rect);
  // The smallest rectangle that holds the region (empty for an empty region).
  DesktopRect Bounds() const;

 private:
  std::vector<DesktopRect> rects_;
};

}  // namespace webrtc
