#pragma once

#include "uilib/render/cx_font.h"

#include <memory>

class CxGraphics;

// The font of one call of the text engine: the caller's CxFont (borrowed) or one made for the
// render context's current LOGFONT and owned by the holder. UI thread.
class StFontHolder {
 public:
  // A null font makes one for g.
  StFontHolder(CxGraphics& g, CxFont* font);
  StFontHolder(const StFontHolder&) = delete;
  StFontHolder& operator=(const StFontHolder&) = delete;

  CxFont* Get() const { return font_; }
  // Rebuilds the held font (owned or borrowed) from the context's current LOGFONT; the markup
  // tags call it after every change of weight, underline or height.
  void Refresh();

 private:
  CxGraphics& g_;
  std::unique_ptr<CxFont> owned_;
  CxFont* font_;
};
