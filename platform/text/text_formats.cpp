/*
 * Converts character and paragraph formats between the engine's own structures and the platform's
 * records, and does the arithmetic on overrides. CopyMasked carries the character side: Overlay
 * uses it to resolve overrides against a base, and Reduce, through SameMasked, to drop those that
 * repeat the base. Records are checked by size and clamped on the way in. Nothing here keeps state
 * between calls, but WriteParaFormat relies on the tab limit that ApplyParaFormat sets.
 */
#include "platform/text/text_formats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwchar>

namespace rtx {
namespace {

// The effects whose value bit equals their mask bit. The two automatic colour flags are left out
// because they travel with their colours.
constexpr DWORD kEffectBits = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED;

void CopyMasked(const CharFormat& from, DWORD bits, CharFormat* to) {
  to->effects = (to->effects & ~(bits & kEffectBits)) | (from.effects & bits & kEffectBits);
  if (bits & CFM_SIZE) to->height = from.height;
  if (bits & CFM_OFFSET) to->offset = from.offset;
  if (bits & CFM_COLOR) {
    to->color = from.color;
    to->effects = (to->effects & ~CFE_AUTOCOLOR) | (from.effects & CFE_AUTOCOLOR);
  }
  if (bits & CFM_BACKCOLOR) {
    to->back = from.back;
    to->effects = (to->effects & ~CFE_AUTOBACKCOLOR) | (from.effects & CFE_AUTOBACKCOLOR);
  }
  if (bits & CFM_WEIGHT) to->weight = from.weight;
  if (bits & CFM_CHARSET) to->charset = from.charset;
  if (bits & CFM_FACE) to->face = from.face;
}

// Copies one field into two blank formats, so that comparing the whole structures tests only that
// field; their masks both stay 0.
bool SameMasked(const CharFormat& a, const CharFormat& b, DWORD bit) {
  CharFormat x, y;
  CopyMasked(a, bit, &x);
  CopyMasked(b, bit, &y);
  return x == y;
}

}  // namespace

CharFormat Overlay(const CharFormat& base, const CharFormat& over) {
  CharFormat out = base;
  CopyMasked(over, over.mask, &out);
  out.mask = base.mask | over.mask;
  return out;
}

// base.mask is not read, so base has to be fully resolved. With base at height 200 and not bold,
// an over with height 200 and bold keeps only its bold bit.
CharFormat Reduce(const CharFormat& base, const CharFormat& over) {
  CharFormat out;
  DWORD keep = 0;
  for (DWORD bit = 1; bit; bit <<= 1) {
    if ((over.mask & bit) && !SameMasked(base, over, bit)) keep |= bit;
  }
  CopyMasked(over, keep, &out);
  out.mask = keep;
  return out;
}

bool IsCharFormatSize(UINT size) {
  return size == sizeof(CHARFORMATW) || size == sizeof(CHARFORMAT2W);
}

bool ReadCharFormat(const CHARFORMATW& record, CharFormat* out) {
  if (!IsCharFormatSize(record.cbSize)) return false;
  const bool two = record.cbSize == sizeof(CHARFORMAT2W);
  CharFormat f;
  DWORD mask = record.dwMask & kKeptCharMask;
  if (!two) mask &= ~(CFM_BACKCOLOR | CFM_WEIGHT);
  f.effects = record.dwEffects & (kEffectBits | CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR);
  if (record.yHeight > 0) {
    f.height = std::min<LONG>(record.yHeight, 1638 * 20);
  } else {
    mask &= ~CFM_SIZE;
  }
  f.offset = std::clamp<LONG>(record.yOffset, -1440 * 20, 1440 * 20);
  f.color = record.crTextColor & 0xFFFFFF;
  f.charset = record.bCharSet;
  if (mask & CFM_FACE) {
    // A name that fills the array has no terminator, so the search stops at its end.
    const size_t n = wcsnlen(record.szFaceName, LF_FACESIZE);
    f.face.assign(record.szFaceName, n);
  }
  if (two) {
    const auto& r2 = static_cast<const CHARFORMAT2W&>(record);
    f.back = r2.crBackColor & 0xFFFFFF;
    f.weight = std::min<WORD>(r2.wWeight, 1000);
    // A weight says bold too, as the platform keeps them in step.
    if (mask & CFM_WEIGHT) {
      mask |= CFM_BOLD;
      f.effects = (f.effects & ~CFE_BOLD) | (f.weight >= FW_BOLD ? CFE_BOLD : 0);
    }
  }
  // The other direction: bold alone sets the weight, 700 or 400, also for a short record. Weight
  // and bold thus enter together, and a run cannot keep an old weight that contradicts its new
  // bold flag.
  if ((mask & CFM_BOLD) && !(mask & CFM_WEIGHT)) {
    mask |= CFM_WEIGHT;
    f.weight = (f.effects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
  }
  f.mask = mask;
  *out = f;
  return true;
}

void WriteCharFormat(const CharFormat& resolved, DWORD mask, CHARFORMATW* record) {
  const bool two = record->cbSize == sizeof(CHARFORMAT2W);
  record->dwMask = mask;
  record->dwEffects = resolved.effects;
  record->yHeight = resolved.height;
  record->yOffset = resolved.offset;
  record->crTextColor = resolved.color;
  record->bCharSet = resolved.charset;
  record->bPitchAndFamily = 0;
  std::fill(std::begin(record->szFaceName), std::end(record->szFaceName), L'\0');
  const size_t n = std::min<size_t>(resolved.face.size(), LF_FACESIZE - 1);
  std::copy_n(resolved.face.data(), n, record->szFaceName);
  if (two) {
    auto* r2 = static_cast<CHARFORMAT2W*>(record);
    r2->wWeight = resolved.weight;
    r2->crBackColor = resolved.back;
  } else {
    record->dwMask &= ~(CFM_BACKCOLOR | CFM_WEIGHT);
  }
}

bool IsParaFormatSize(UINT size) {
  return size == sizeof(PARAFORMAT) || size == sizeof(PARAFORMAT2);
}

bool ApplyParaFormat(const PARAFORMAT& record, ParaFormat* format) {
  if (!IsParaFormatSize(record.cbSize)) return false;
  constexpr LONG kMaxIndent = 1440 * 100;
  const DWORD mask = record.dwMask;
  if (mask & PFM_STARTINDENT)
    format->start_indent = std::clamp(record.dxStartIndent, 0, kMaxIndent);
  // Relative to the present indent and added in 64 bits, so the sum cannot overflow before it is
  // clamped: 1440 and -2000 give 0.
  if (mask & PFM_OFFSETINDENT)
    format->start_indent = static_cast<LONG>(std::clamp<long long>(
        static_cast<long long>(format->start_indent) + record.dxStartIndent, 0, kMaxIndent));
  if (mask & PFM_RIGHTINDENT)
    format->right_indent = std::clamp(record.dxRightIndent, 0, kMaxIndent);
  if (mask & PFM_OFFSET) format->offset = std::clamp(record.dxOffset, -kMaxIndent, kMaxIndent);
  if ((mask & PFM_ALIGNMENT) && record.wAlignment >= PFA_LEFT && record.wAlignment <= PFA_CENTER)
    format->alignment = record.wAlignment;
  // Replaces the whole list; a count of 0 clears it, and stops at or below 0 or past kMaxIndent
  // are dropped.
  if (mask & PFM_TABSTOPS) {
    const int count = std::clamp<int>(record.cTabCount, 0, MAX_TAB_STOPS);
    format->tabs.clear();
    for (int i = 0; i < count; ++i) {
      const LONG tab = record.rgxTabs[i] & 0x00FFFFFF;  // high byte: tab kind, unused here
      if (tab > 0 && tab <= kMaxIndent) format->tabs.push_back(tab);
    }
  }
  return true;
}

// The tab list must not exceed MAX_TAB_STOPS, which ApplyParaFormat ensures. All fields are
// written, whatever the mask says.
void WriteParaFormat(const ParaFormat& format, DWORD mask, PARAFORMAT* record) {
  record->dwMask = mask;
  record->dxStartIndent = format.start_indent;
  record->dxRightIndent = format.right_indent;
  record->dxOffset = format.offset;
  record->wAlignment = format.alignment;
  record->cTabCount = static_cast<SHORT>(format.tabs.size());
  std::fill(std::begin(record->rgxTabs), std::end(record->rgxTabs), 0);
  std::copy(format.tabs.begin(), format.tabs.end(), record->rgxTabs);
}

// The 64-bit product keeps large indents from overflowing. 720 twips at 96 dpi give 48; 100 give
// 6.
int TwipsToPixels(LONG twips, int dpi) {
  return static_cast<int>(static_cast<int64_t>(twips) * dpi / 1440);
}

// 2540 HIMETRIC units make an inch, so 1000 at 96 dpi are 37.8 and give 38.
int HimetricToPixels(LONG himetric, int dpi) {
  return static_cast<int>(std::lround(static_cast<double>(himetric) * dpi / 2540.0));
}

}  // namespace rtx
