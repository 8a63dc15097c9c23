/*
 * Converts design values and point sizes to screen pixels. The integer conversions ask
 * AboveThreshold first and treat a screen of 96 DPI or less as unscaled, while GetDpiScaleFactor
 * reports the plain ratio.
 */
#include "uilib/base/dpi.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/shell/screen_dpi.h"
#include "platform/win/monitors.h"

namespace {

bool AboveThreshold(int dpi) {
  return static_cast<double>(dpi) / kDesignDpi > GetDpiScaleThreshold();
}

// MulDiv: 64-bit product, rounded half away from zero; the divisor here is always positive.
int MulDiv(int value, int numerator, int denominator) {
  // The product is formed in 64 bits because value times numerator can exceed an int.
  const int64_t product = static_cast<int64_t>(value) * numerator;
  const int64_t half = denominator / 2;
  return static_cast<int>((product >= 0 ? product + half : product - half) / denominator);
}

}  // namespace

bool EnableDpiAwareness() { return DisableToolkitScaling(); }

bool SetDialogDpiChangeBehaviorDyn(HWND, int, int) { return false; }

int GetScreenDpi() { return GetHostScreenDpi(); }

void SetScreenDpiForTesting(int dpi) { SetHostScreenDpiForTesting(dpi); }

double GetDpiScaleThreshold() { return 1.0; }

float GetDpiScaleFactor() { return static_cast<float>(GetScreenDpi()) / kDesignDpi; }

int ScaleByDpi(int v) {
  const int dpi = GetScreenDpi();
  if (!AboveThreshold(dpi)) return v;
  // The cast drops the fraction: at 144 DPI, 5 gives 7.5 and so 7, and -5 gives -7.
  return static_cast<int>(static_cast<double>(v) * dpi / kDesignDpi);
}

int UnscaleByDpi(int v) {
  const int dpi = GetScreenDpi();
  if (!AboveThreshold(dpi)) return v;
  return static_cast<int>(static_cast<double>(v) * kDesignDpi / dpi);
}

int ScaleByDpiCeil(int v) {
  const int dpi = GetScreenDpi();
  const int magnitude = std::abs(v);
  if (!AboveThreshold(dpi)) return magnitude;
  // Rounds up where ScaleByDpi truncates: at 120 DPI, -5 becomes 5, then 6.25, then 7.
  return static_cast<int>(std::ceil(static_cast<double>(magnitude) * dpi / kDesignDpi));
}

int PointsToPixels(int pt) {
  const int dpi = GetScreenDpi();
  // At 96 DPI, 10 points give (960 + 36) / 72, which is 13.
  return MulDiv(pt, AboveThreshold(dpi) ? dpi : kDesignDpi, kPointsPerInch);
}

int PointsToPixelsAbs(int pt) { return PointsToPixels(std::abs(pt)); }
