#pragma once

#include "platform/gfx/gdi_types.h"
#include "platform/text/text_records.h"

// Option flags of the conversions (the font dialog's): with kCfEffects underline and
// strike-out take part; the kCfNo* flags keep the face, the bold and italic style, the size or
// the character set out.
inline constexpr DWORD kCfEffects = 0x100;
inline constexpr DWORD kCfNoFaceSel = 0x80000;
inline constexpr DWORD kCfNoStyleSel = 0x100000;
inline constexpr DWORD kCfNoSizeSel = 0x200000;
inline constexpr DWORD kCfNoScriptSel = 0x800000;

// Fills the format's mask, effects and the chosen fields from the font; cbSize stays the
// caller's. Sizes go through twips at the screen DPI. Answers the mask.
DWORD LogFontToCharFormat(rtx::CHARFORMATW* format, const LOGFONTW& font, DWORD options);

// Fills the font from the format (a CHARFORMAT2W when cbSize says so); answers the options
// naming what the format left out.
DWORD CharFormatToLogFont(const rtx::CHARFORMATW& format, LOGFONTW* font);
