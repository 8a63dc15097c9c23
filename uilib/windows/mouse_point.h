#pragma once

#include "platform/win/win.h"

// The point of a mouse message's lParam (signed 16-bit halves).
inline POINT PointOfLParam(LPARAM lParam) {
  return POINT{static_cast<int16_t>(lParam & 0xFFFF),
               static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
}
