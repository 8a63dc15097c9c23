#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/gdi_types.h"
#include "platform/win/win_types.h"
#include "uilib/base/rect.h"
#include "uilib/render/text_layout.h"

// What MeasureControlText measures: the text laid out in rect (the whole desktop when empty or
// single-line) in font, through the text engine when style is given (markup or plain), else as
// one GDI+ run.
struct StTextMeasureRequest {
  CxRect* out = nullptr;
  std::wstring text;
  RECT rect{};
  LOGFONTW font{};
  const StTextSpacing* style = nullptr;
  uint32_t format = 0;
  bool markup = false;
};

// The text's extent in font, as GetTextExtentPoint32 gives it on one line. The window is not
// needed here: every DC of this layer measures alike. UI thread.
CxSize MeasureTextSize(HWND window, const std::wstring& text, LOGFONTW font);

// Measures request.text without drawing; the result goes to *request.out (when set) and is
// returned. An empty text gives an all-zero rect. UI thread.
CxRect MeasureControlText(const StTextMeasureRequest& request);
