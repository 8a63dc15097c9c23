/*
 * Works out in plain arithmetic where menu windows go, without touching a window; callers pass in
 * the screen areas.
 */
#include "uilib/controls/menu_place.h"

#include <algorithm>

#include "uilib/base/dpi.h"

CxRect MenuRequestRect(const CxRect& request, int leftReach) {
  const int w = request.IsScaled() ? request.Width() : ScaleByDpi(request.Width());
  const int h = request.IsScaled() ? request.Height() : ScaleByDpi(request.Height());
  // Only the size is scaled, never the position. Left 100, width 200 and a reach of 5 give 95 to
  // 300.
  return CxRect(request.left - leftReach, request.top, request.left + w,
                request.top + std::max(h, 0), true);
}

int MenuWindowHeight(int measured, int maxHeight, int insetY) {
  // The limit applies to the content alone: 500 measured with a limit of 300 and insets of 6 gives
  // 312.
  return std::min(maxHeight, measured) + 2 * insetY;
}

CxRect FitMenuRect(const CxRect& rect, const CxRect& workArea, const CxRect& virtualScreen) {
  const int width = rect.Width();
  const int height = rect.Height();
  int left = rect.left;
  int top = rect.top;
  if (left < virtualScreen.left) {
    left = virtualScreen.left;
  } else if (left + width > virtualScreen.right) {
    left = virtualScreen.right - width;
  }
  if (top < workArea.top) {
    top = workArea.top;
  } else if (top + height > workArea.bottom) {
    // With a bottom of 1040, a top of 1000 and height 100 moves up to 940.
    top = workArea.bottom - height;
  }
  return CxRect(left, top, left + width, top + height, true);
}

CxRect PlaceSubMenu(const CxRect& item, int height, const CxRect& workArea) {
  const int itemWidth = item.Width();
  CxRect rect(item.right, item.top, item.right + itemWidth, item.top + height, true);
  if (workArea.top < 0) {
    rect.top += workArea.top;
    rect.bottom += workArea.top;
  } else if (rect.bottom > workArea.bottom) {
    // Ends 10 pixels above the item's top: top 900 and height 200 become 690 to 890.
    rect.top -= height + 10;
    rect.bottom -= height + 10;
  }
  if (workArea.left < 0) {
    rect.left += workArea.left;
    rect.right += workArea.left;
  } else if (rect.right > workArea.right) {
    // The width equals the item's, so two widths back puts the right edge on the item's left.
    rect.left -= 2 * itemWidth;
    rect.right -= 2 * itemWidth;
  }
  return rect;
}
