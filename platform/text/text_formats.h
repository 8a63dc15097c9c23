#pragma once

// Character and paragraph formats of the engine and their conversion to and from the
// CHARFORMAT / PARAFORMAT records.

#include "platform/text/text_records.h"

#include <string>
#include <vector>

namespace rtx {

// A character format as overrides over the default format: only the CFM_* bits in `mask`
// carry values. The default format itself has every bit set.
struct CharFormat {
  DWORD mask = 0;
  DWORD effects = 0;  // CFE_BOLD/ITALIC/UNDERLINE/STRIKEOUT/PROTECTED/AUTOCOLOR/AUTOBACKCOLOR
  LONG height = 0;    // twips
  LONG offset = 0;    // twips
  COLORREF color = 0;
  COLORREF back = 0;
  WORD weight = 0;
  BYTE charset = 0;
  std::wstring face;
  bool operator==(const CharFormat&) const = default;
};

// The CFM_* bits the engine keeps.
inline constexpr DWORD kKeptCharMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT |
                                       CFM_PROTECTED | CFM_SIZE | CFM_COLOR | CFM_FACE |
                                       CFM_OFFSET | CFM_CHARSET | CFM_BACKCOLOR | CFM_WEIGHT;

// `over` laid over `base`: the bits of `over.mask` win.
CharFormat Overlay(const CharFormat& base, const CharFormat& over);
// Drops from `over` what equals `base`, so a run keeps only real overrides.
CharFormat Reduce(const CharFormat& base, const CharFormat& over);

// Whether `size` is the size of a CHARFORMATW or CHARFORMAT2W.
bool IsCharFormatSize(UINT size);
// The record's masked values as overrides (a yHeight <= 0 is dropped). False for a bad size.
bool ReadCharFormat(const CHARFORMATW& record, CharFormat* out);
// Fills the record (its cbSize decides how much) from a resolved format; `mask` is reported.
void WriteCharFormat(const CharFormat& resolved, DWORD mask, CHARFORMATW* record);

struct ParaFormat {
  WORD alignment = PFA_LEFT;
  LONG start_indent = 0;  // twips
  LONG right_indent = 0;
  LONG offset = 0;
  std::vector<LONG> tabs;  // twips
  bool operator==(const ParaFormat&) const = default;
};

inline constexpr DWORD kKeptParaMask =
    PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS;

bool IsParaFormatSize(UINT size);
// Applies the masked fields of the record to `format`. False for a bad size.
bool ApplyParaFormat(const PARAFORMAT& record, ParaFormat* format);
void WriteParaFormat(const ParaFormat& format, DWORD mask, PARAFORMAT* record);

// Twips to pixels at `dpi`, truncated as an integer division; HIMETRIC to pixels, rounded.
int TwipsToPixels(LONG twips, int dpi);
int HimetricToPixels(LONG himetric, int dpi);

}  // namespace rtx
