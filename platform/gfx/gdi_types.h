/*
 * These are the value types, handles and constants that GDI-style code passes around, with the
 * field names and numbers of Win32. The structs are plain data with no behaviour; apart from the
 * palette entries, their defaults describe one-plane, 32-bit, uncompressed bitmaps, an opaque
 * blend and an empty font request. Handles are raw pointers to types that are incomplete here, so
 * code that looks inside one needs the full definitions.
 */
#pragma once

#include "platform/win/win_types.h"

#include <cstdint>

// GDI-shaped value types and handles. Handles point at objects of this layer (gdi_objects.h);
// pixels are 32-bit premultiplied ARGB cairo image surfaces.

using COLORREF = uint32_t;

// Red sits in the lowest byte: RGB(255, 128, 0) is 0x000080FF. This is the reverse of the
// 0xAARRGGBB order of the pixels, so a COLORREF can't be stored as a pixel directly.
constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
         (static_cast<COLORREF>(b) << 16);
}
constexpr uint8_t GetRValue(COLORREF c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t GetGValue(COLORREF c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t GetBValue(COLORREF c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

struct GdiObject;
struct GdiBitmap;
struct GdiRegion;
struct GdiFont;
struct GdiDC;
using HGDIOBJ = GdiObject*;
using HFONT = GdiFont*;

constexpr int LF_FACESIZE = 32;

// The face name may fill all 32 elements without a terminating NUL, so readers must bound its
// length.
struct LOGFONTW {
  int32_t lfHeight = 0;
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 0;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  wchar_t lfFaceName[LF_FACESIZE] = {};
};

struct BLENDFUNCTION {
  uint8_t BlendOp = 0;
  uint8_t BlendFlags = 0;
  uint8_t SourceConstantAlpha = 255;
  uint8_t AlphaFormat = 0;
};

struct BITMAP {
  int32_t bmType = 0;
  int32_t bmWidth = 0;
  int32_t bmHeight = 0;
  int32_t bmWidthBytes = 0;
  uint16_t bmPlanes = 1;
  uint16_t bmBitsPixel = 32;
  void* bmBits = nullptr;
};

// biSize is the byte size of the header itself: nine 4-byte fields and two 2-byte fields make 40.
struct BITMAPINFOHEADER {
  uint32_t biSize = 40;
  int32_t biWidth = 0;
  int32_t biHeight = 0;
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 32;
  uint32_t biCompression = 0;
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};

// There are no default values here, unlike in the structs above.
struct RGBQUAD {
  uint8_t rgbBlue, rgbGreen, rgbRed, rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

constexpr uint32_t BI_RGB = 0;
constexpr unsigned DIB_RGB_COLORS = 0;

constexpr uint8_t AC_SRC_OVER = 0;
constexpr uint8_t AC_SRC_ALPHA = 1;

constexpr unsigned ETO_OPAQUE = 0x0002;
constexpr unsigned ETO_CLIPPED = 0x0004;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr uint32_t SRCCOPY = 0x00CC0020;

constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// RGN_ERROR is 0, so a region result tests false on failure, while an empty region (NULLREGION)
// still counts as success.
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr uint8_t DEFAULT_CHARSET = 1;
constexpr uint8_t GB2312_CHARSET = 134;
constexpr uint8_t CLEARTYPE_QUALITY = 5;
constexpr uint8_t CLEARTYPE_NATURAL_QUALITY = 6;
