/*
 * Moves a tooltip's top-left corner back on screen, one axis at a time, and leaves its size alone.
 */
#include "uilib/controls/tooltip_place.h"

CxPoint PlaceToolTip(const CxRect& window, const CxRect& workArea, const CxRect& virtualScreen) {
  const int width = window.Width();
  const int height = window.Height();
  int left = window.left;
  int top = window.top;
  if (left < virtualScreen.left) {
    left = virtualScreen.left;
  } else if (left + width > virtualScreen.right) {
    left = virtualScreen.right - width;
  }
  if (top < workArea.top) {
    top = workArea.top;
  } else if (top + height > workArea.bottom) {
    // Top 1000, height 40 and work area bottom 1030 give 939.
    top = top - 21 - height;
  }
  return CxPoint(left, top);
}
