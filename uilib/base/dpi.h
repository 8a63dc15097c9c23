#pragma once

#include "platform/win/win.h"

// DPI awareness and the scaling of 96-DPI design values to the screen. The screen DPI is read
// once, on the UI thread's first use, and kept; after that every function may be called from any
// thread.

inline constexpr int kDesignDpi = 96;
inline constexpr int kPointsPerInch = 72;

// Start-up, before any window exists: keeps the toolkit from scaling windows itself, since the
// library scales its own design values. True when that could be arranged.
bool EnableDpiAwareness();

// Switches a dialog's automatic DPI-change handling; this platform has none to switch, so the
// answer is always false (the caller goes on as when the function is missing).
bool SetDialogDpiChangeBehaviorDyn(HWND window, int mask, int values);

// The screen DPI, the host layer's (GetHostScreenDpi): windows and the library's scaling agree.
int GetScreenDpi();
// Replaces the kept screen DPI, so tests can choose it; 0 goes back to the display's value.
void SetScreenDpiForTesting(int dpi);

// 1.0: values are scaled only while DPI / 96 exceeds it.
double GetDpiScaleThreshold();
// DPI / 96, whatever the threshold.
float GetDpiScaleFactor();

// v * DPI / 96 truncated toward zero above the threshold, else v.
int ScaleByDpi(int v);
// v * 96 / DPI truncated toward zero above the threshold, else v.
int UnscaleByDpi(int v);
// ceil(|v| * DPI / 96) above the threshold, else |v| (font heights).
int ScaleByDpiCeil(int v);
// pt * d / 72 rounded to nearest, d the DPI above the threshold and 96 otherwise; the sign stays.
int PointsToPixels(int pt);
// PointsToPixels of |pt|.
int PointsToPixelsAbs(int pt);
