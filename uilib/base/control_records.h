#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/gdiplus_types.h"

// Default-valued member records of the control base; their behaviour belongs to the controls.

// A LOGFONT-like text style with the face as a wide string.
struct StTextStyle {
  // Height ScaleByDpi(12), weight 400, DEFAULT_CHARSET, clip precision 15, ClearType quality,
  // the library's default face.
  StTextStyle();

  int32_t height;
  int32_t width = 0;
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = 400;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeOut = 0;
  uint8_t charSet = 1;
  uint8_t outPrecision = 0;
  uint8_t clipPrecision = 15;
  uint8_t quality = 5;
  uint8_t pitchAndFamily = 0;
  std::wstring face;
};

// A control's caption settings: four free words, a colour (opaque black), a text and a flag.
struct StAncestorCaption {
  int32_t words[4] = {0, 0, 0, 0};
  Gdiplus::Color color;
  std::wstring text;
  uint8_t flag = 0;
};

// Four free words and six colours, all fully transparent.
struct StColorSet {
  StColorSet();

  int32_t words[4] = {0, 0, 0, 0};
  Gdiplus::Color colors[6];
};

// Two free words and the mode word (4).
struct StAncestorMode {
  int32_t words[2] = {0, 0};
  int32_t mode = 4;
};

// Colour stops of a vertical gradient: two parallel arrays of count entries, colours and
// positions (0 to 1). Move-only; one thread at a time.
class StGradient {
 public:
  // count entries, all opaque black at position 0; 0 allocates nothing.
  explicit StGradient(int count = 0);
  ~StGradient();
  // The source is left empty.
  StGradient(StGradient&& other) noexcept;
  StGradient& operator=(StGradient&& other) noexcept;
  StGradient(const StGradient&) = delete;
  StGradient& operator=(const StGradient&) = delete;

  // Frees both arrays and sets the count to 0 when it is positive.
  void Release();

  int GetCount() const { return count_; }
  Gdiplus::Color* GetColors() { return colors_.get(); }
  const Gdiplus::Color* GetColors() const { return colors_.get(); }
  float* GetPositions() { return positions_.get(); }
  const float* GetPositions() const { return positions_.get(); }

 private:
  std::unique_ptr<Gdiplus::Color[]> colors_;
  std::unique_ptr<float[]> positions_;
  int count_ = 0;
};
