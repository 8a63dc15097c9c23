#pragma once

#include "platform/gfx/gdi_objects.h"
#include "platform/gfx/gdiplus_bitmap.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Icons: a colour bitmap and a monochrome mask (white = transparent, black = shown), as GDI
// keeps them. UI thread.

struct GdiIcon;
using HICON = GdiIcon*;

struct ICONINFO {
  BOOL fIcon = TRUE;
  DWORD xHotspot = 0;
  DWORD yHotspot = 0;
  HBITMAP hbmMask = nullptr;
  HBITMAP hbmColor = nullptr;
};

// An icon holding copies of the info's bitmaps (the caller keeps its own); null without a
// colour bitmap or when the mask's size differs from it. A missing mask shows every pixel.
HICON CreateIconIndirect(const ICONINFO* info);
// Copies of the icon's colour and mask bitmaps, which the caller deletes; FALSE for null.
BOOL GetIconInfo(HICON icon, ICONINFO* info);
BOOL DestroyIcon(HICON icon);

// The image of an icon file (ICONDIR) nearest `side` pixels, made into an icon whose mask
// follows the image's transparency: what the program's icon group resources give. Null when
// the bytes are malformed. The caller destroys the icon.
HICON CreateIconFromIcoFile(std::span<const uint8_t> bytes, int side);

// The icon drawn through its mask: colour where the mask is black, transparent where it is
// white (GDI+'s Bitmap::FromHICON). Null for a null icon; the caller deletes the bitmap.
Gdiplus::Bitmap* CreateBitmapFromHICON(HICON icon);
