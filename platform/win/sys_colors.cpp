/*
 * Answers colour queries from a fixed light palette, so the result never depends on the desktop
 * theme.
 */
#include "platform/win/sys_colors.h"

namespace {

// Red goes into the lowest byte: Rgb(0, 120, 215) gives 0x00D77800.
constexpr DWORD Rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

}  // namespace

DWORD GetSysColor(int index) {
  switch (index) {
    case COLOR_WINDOW:
    case COLOR_HIGHLIGHTTEXT:
    case COLOR_BTNHIGHLIGHT:
      return Rgb(255, 255, 255);
    case COLOR_WINDOWFRAME:
      return Rgb(100, 100, 100);
    case COLOR_HIGHLIGHT:
      return Rgb(0, 120, 215);
    case COLOR_BTNFACE:
      return Rgb(240, 240, 240);
    case COLOR_BTNSHADOW:
      return Rgb(160, 160, 160);
    case COLOR_GRAYTEXT:
      return Rgb(109, 109, 109);
    default:
      return 0;
  }
}
