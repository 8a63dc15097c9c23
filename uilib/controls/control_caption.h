#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/gdiplus_types.h"
#include "uilib/base/rect.h"
#include "uilib/render/text_layout.h"

// The caption colour every state starts with.
inline constexpr Gdiplus::ARGB kDefaultCaptionColor = 0xFE181818;  // ARGB(254, 24, 24, 24)

// The caption of a button or label: texts per state, colours per state, insets and the fitting
// state. The text engine reads its spacing part.
struct StControlText : StTextSpacing {
  // Measured width of the normal text (icon layouts 4 and 5).
  int32_t textWidth = 0;
  // Setting the text refits the button to it.
  bool refit = false;
  // The last automatic fit measured on the Direct3D 9 back end.
  bool fittedWithD3D = false;
  CxRect insets;
  std::wstring text;
  std::wstring hoverText;
  std::wstring pressedText;
  std::wstring disabledText;
  // A RotateFlipType; 1 to 7 draw the caption through a rotated surface.
  int32_t rotation = 0;
  // Normal, hover, pressed, disabled.
  std::vector<Gdiplus::ARGB> colors = std::vector<Gdiplus::ARGB>(4, kDefaultCaptionColor);
};
