#pragma once

#include "platform/gfx/gdi_types.h"

// GDI text over pango: logical fonts and DrawTextW. UI thread.

// A font handle for the logical font (owned by the caller, freed with DeleteObject). Null for
// a null pointer.
HFONT CreateFontIndirectW(const LOGFONTW* font);

// Puts back the font a DC held before a SelectObject; null means none (a memory DC starts
// without one), which SelectObject cannot express. Returns the font that was selected.
HFONT RestoreDCFont(HDC dc, HFONT previous);

// DrawText: lays the text (count -1: up to the first NUL) out in the DC's selected font (a
// 12-pixel sans-serif face without one) inside `rect`, by the DT_ flags of draw_text_flags.h:
// DT_SINGLELINE keeps one line (DT_VCENTER / DT_BOTTOM place it), DT_WORDBREAK wraps at the
// rectangle's width, DT_CENTER / DT_RIGHT align, DT_END_ELLIPSIS cuts with "...", DT_NOCLIP
// draws outside the rectangle, and without DT_NOPREFIX "&x" underlines x ("&&" is "&").
// DT_CALCRECT draws nothing and sets the rectangle's right and bottom to the text's extent.
// Drawing writes like GDI: text pixels take the DC's text colour blended by coverage and an
// alpha byte of 0 (layered-window code repairs alpha afterwards); an OPAQUE background mode
// fills the text's box with the background colour first.
// Returns the text's height; 0 on failure, with the reason in GetLastError.
int DrawTextW(HDC dc, const wchar_t* text, int count, RECT* rect, unsigned format);

// The calling thread's last error of this layer (Win32 codes), as GetLastError reports it.
DWORD GetLastError();
void SetLastError(DWORD error);

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
