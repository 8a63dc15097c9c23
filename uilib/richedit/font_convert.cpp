/*
 * Converts between the GDI font record and the rich edit character format, in both directions. The
 * format's mask says which fields count, and the option flags carry the same kind of choice on the
 * font side. Heights change unit between pixels at the screen DPI and twips, with integer
 * division, so a round trip can lose a little.
 */
#include "uilib/richedit/font_convert.h"

#include <cwchar>

#include "uilib/base/dpi.h"

namespace {

constexpr int kTwipsPerInch = 1440;
constexpr LONG kBold = 700;
constexpr LONG kNormal = 400;

// At most LF_FACESIZE - 1 characters and a terminator.
void CopyFace(const wchar_t* from, wchar_t* to) {
  std::wmemset(to, 0, LF_FACESIZE);
  for (int i = 0; i < LF_FACESIZE - 1 && from[i] != 0; ++i) to[i] = from[i];
}

}  // namespace

DWORD LogFontToCharFormat(rtx::CHARFORMATW* format, const LOGFONTW& font, DWORD options) {
  format->dwMask = 0;
  format->dwEffects = 0;
  if ((options & kCfNoStyleSel) == 0) {
    // A mask bit whose effect bit stays clear means the style is off, which differs from a style
    // left out of the mask.
    format->dwMask |= rtx::CFM_BOLD | rtx::CFM_ITALIC;
    if (font.lfWeight == kBold) format->dwEffects |= rtx::CFE_BOLD;
    if (font.lfItalic != 0) format->dwEffects |= rtx::CFE_ITALIC;
  }
  if ((options & kCfNoSizeSel) == 0) {
    format->dwMask |= rtx::CFM_SIZE;
    // A negative lfHeight gives a positive size: at 96 DPI, -16 * 1440 / 96 is -240, so yHeight
    // becomes 240 twips.
    format->yHeight = -(font.lfHeight * kTwipsPerInch / GetScreenDpi());
  }
  if ((options & kCfNoFaceSel) == 0) {
    format->dwMask |= rtx::CFM_FACE;
    format->bPitchAndFamily = font.lfPitchAndFamily;
    CopyFace(font.lfFaceName, format->szFaceName);
  }
  if ((options & kCfEffects) != 0) {
    format->dwMask |= rtx::CFM_UNDERLINE | rtx::CFM_STRIKEOUT;
    if (font.lfUnderline != 0) format->dwEffects |= rtx::CFE_UNDERLINE;
    if (font.lfStrikeOut != 0) format->dwEffects |= rtx::CFE_STRIKEOUT;
  }
  if ((options & kCfNoScriptSel) == 0) {
    format->bCharSet = font.lfCharSet;
    format->dwMask |= rtx::CFM_CHARSET;
  }
  format->yOffset = 0;
  return format->dwMask;
}

DWORD CharFormatToLogFont(const rtx::CHARFORMATW& format, LOGFONTW* font) {
  DWORD options = 0;
  const DWORD mask = format.dwMask;
  // The division drops the fraction: 200 twips at 96 DPI give 13.33, stored as -13, which converts
  // back to 195 twips. A format without a size gives height 0.
  font->lfHeight =
      (mask & rtx::CFM_SIZE) != 0 ? -(format.yHeight * GetScreenDpi() / kTwipsPerInch) : 0;
  font->lfWidth = 0;
  font->lfEscapement = 0;
  font->lfOrientation = 0;
  const DWORD style = rtx::CFM_BOLD | rtx::CFM_ITALIC;
  // Both bits are needed. If the format defines just one of bold and italic, neither is taken over
  // and the options report the style as left out.
  if ((mask & style) == style) {
    font->lfWeight = (format.dwEffects & rtx::CFE_BOLD) != 0 ? kBold : kNormal;
    font->lfItalic = (format.dwEffects & rtx::CFE_ITALIC) != 0 ? 1 : 0;
  } else {
    font->lfWeight = 0;
    font->lfItalic = 0;
    options |= kCfNoStyleSel;
  }
  const DWORD effects = rtx::CFM_UNDERLINE | rtx::CFM_STRIKEOUT;
  if ((mask & effects) == effects) {
    font->lfUnderline = (format.dwEffects & rtx::CFE_UNDERLINE) != 0 ? 1 : 0;
    font->lfStrikeOut = (format.dwEffects & rtx::CFE_STRIKEOUT) != 0 ? 1 : 0;
    options |= kCfEffects;
  } else {
    font->lfUnderline = 0;
    font->lfStrikeOut = 0;
  }
  if ((mask & rtx::CFM_CHARSET) != 0) {
    // Without CFM_CHARSET the caller's lfCharSet keeps its value.
    font->lfCharSet = format.bCharSet;
  } else {
    options |= kCfNoScriptSel;
  }
  font->lfOutPrecision = 0;
  font->lfClipPrecision = 0;
  font->lfQuality = 0;
  // cbSize decides which record this is, so the caller must set it truthfully: the cast below is
  // valid only for a real CHARFORMAT2W.
  if (format.cbSize < sizeof(rtx::CHARFORMAT2W)) {
    font->lfPitchAndFamily = format.bPitchAndFamily;
    CopyFace(format.szFaceName, font->lfFaceName);
  } else {
    const auto& two = static_cast<const rtx::CHARFORMAT2W&>(format);
    // Has to run after the style block, because the exact weight, such as 600, replaces the plain
    // 700 or 400 set there.
    if ((mask & rtx::CFM_WEIGHT) != 0) font->lfWeight = two.wWeight;
    if ((mask & rtx::CFM_FACE) != 0) {
      font->lfPitchAndFamily = format.bPitchAndFamily;
      CopyFace(format.szFaceName, font->lfFaceName);
    }
  }
  // Also undoes the unconditional face copy made for the short record when the mask does not name
  // a face.
  if ((mask & rtx::CFM_FACE) == 0) {
    font->lfPitchAndFamily = 0;
    std::wmemset(font->lfFaceName, 0, LF_FACESIZE);
  }
  return options;
}
