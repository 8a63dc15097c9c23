#pragma once

#include "platform/gfx/gdi_types.h"
#include "uilib/base/rect.h"

#include <cstdint>
#include <string>
#include <vector>

// A text drawn over an image object. Offsets all zero: the whole rect; otherwise a negative
// left or top offset counts from the right or bottom edge. Colours: entry 0 the text, entry 2
// the background fill (ARGB).
struct StActiveLabel {
  LOGFONTW font{};
  std::wstring text;
  uint32_t format = 0;
  CxRect offsets;
  std::vector<uint32_t> colors;
};
