/*
 * Gives the rich edit and its host a shared vocabulary: message numbers, flag bits and the plain
 * structures whose addresses travel with them. No code runs here. The format structures follow one
 * pattern, in which a size tells the receiver which variant it has and a mask tells it which
 * fields to read. Both start at zero, so the sender must fill them in.
 */
#pragma once

// Message numbers, notification codes and records of the rich-edit text services, with the
// platform's values. Text is wchar_t, so records holding a face name are larger than on the
// platform: callers size them with sizeof.

#include "platform/com/ole_control.h"
#include "platform/gfx/gdi_types.h"
#include "platform/win/input_constants.h"
#include "platform/win/win_messages.h"
#include "platform/win/window_styles.h"

#include <cstdint>

namespace rtx {

using SHORT = std::int16_t;
using LCID = std::uint32_t;

// Edit and rich-edit messages.
inline constexpr UINT EM_LINESCROLL = 0x00B6;
inline constexpr UINT EM_GETLINECOUNT = 0x00BA;
inline constexpr UINT EM_LINEINDEX = 0x00BB;
inline constexpr UINT EM_LINELENGTH = 0x00C1;
inline constexpr UINT EM_REPLACESEL = 0x00C2;
inline constexpr UINT EM_LINEFROMCHAR = 0x00C9;
inline constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
inline constexpr UINT EM_POSFROMCHAR = 0x00D6;
inline constexpr UINT EM_CHARFROMPOS = 0x00D7;
inline constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
inline constexpr UINT WM_UNICHAR = 0x0109;
// Numbers built on WM_USER are private to the control: with the platform's WM_USER of 0x0400, this
// one is 0x0434.
inline constexpr UINT EM_EXGETSEL = WM_USER + 52;
inline constexpr UINT EM_EXSETSEL = WM_USER + 55;
inline constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
inline constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
inline constexpr UINT EM_GETOLEINTERFACE = WM_USER + 60;
inline constexpr UINT EM_GETPARAFORMAT = WM_USER + 61;
inline constexpr UINT EM_GETSELTEXT = WM_USER + 62;
inline constexpr UINT EM_HIDESELECTION = WM_USER + 63;
inline constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
inline constexpr UINT EM_SETEVENTMASK = WM_USER + 69;
inline constexpr UINT EM_SETOLECALLBACK = WM_USER + 70;
inline constexpr UINT EM_SETPARAFORMAT = WM_USER + 71;
inline constexpr UINT EM_AUTOURLDETECT = WM_USER + 91;
inline constexpr UINT EM_GETTEXTEX = WM_USER + 94;
inline constexpr UINT EM_GETTEXTLENGTHEX = WM_USER + 95;
inline constexpr UINT EM_SETSCROLLPOS = WM_USER + 222;
inline constexpr UINT EM_SETLANGOPTIONS = WM_USER + 120;
inline constexpr UINT EM_GETLANGOPTIONS = WM_USER + 121;
inline constexpr UINT EM_SETTOUCHOPTIONS = WM_USER + 311;
// The two ends of an inclusive range, meant for a pair of comparisons: 0x0245 to 0x0250 spans
// twelve message numbers.
inline constexpr UINT WM_POINTERFIRST = 0x0245;
inline constexpr UINT WM_POINTERLAST = 0x0250;

// Notification codes (TxNotify) and event-mask bits.
inline constexpr DWORD EN_HSCROLL = 0x0601;
inline constexpr DWORD EN_VSCROLL = 0x0602;
inline constexpr DWORD EN_SELCHANGE = 0x0702;
inline constexpr DWORD EN_LINK = 0x070B;
// Mask bits are combined with OR, while the EN_ codes above are whole numbers compared for
// equality, so one can't stand in for the other.
inline constexpr DWORD ENM_CHANGE = 0x00000001;
inline constexpr DWORD ENM_SCROLL = 0x00000004;
inline constexpr DWORD ENM_SELCHANGE = 0x00080000;
inline constexpr DWORD ENM_LINK = 0x04000000;

// Scroll-bar codes and identifiers.
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
// These codes reuse the numbers of the bar identifiers: 0 is both SB_HORZ and SB_LINEUP, so only
// the parameter a value arrives in tells which is meant.
inline constexpr int SB_LINEUP = 0;
inline constexpr int SB_LINEDOWN = 1;
inline constexpr int SB_PAGEUP = 2;
inline constexpr int SB_PAGEDOWN = 3;
inline constexpr int SB_THUMBPOSITION = 4;
inline constexpr int SB_THUMBTRACK = 5;
inline constexpr int SB_TOP = 6;
inline constexpr int SB_BOTTOM = 7;
inline constexpr UINT ESB_ENABLE_BOTH = 0;
// The value says what is disabled, one low bit for each arrow: 3 is 1 | 2, and 0 leaves both
// working.
inline constexpr UINT ESB_DISABLE_BOTH = 3;

// Style bits the engine reads from TxGetScrollBars, beside the window layer's scroll styles.
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_DISABLENOSCROLL = 0x2000;

// The end is exclusive: cpMin 2 with cpMax 5 covers characters 2, 3 and 4, and equal values
// describe a caret.
struct CHARRANGE {
  LONG cpMin = 0;
  LONG cpMax = 0;
};

// Stands first in SELCHANGE and ENLINK, so a receiver can read the code through an NMHDR pointer
// before it knows which record it holds. Keep it the first member there.
struct NMHDR {
  HWND hwndFrom = nullptr;
  UINT_PTR idFrom = 0;
  UINT code = 0;
};

// Zero has no bit to test, so an empty selection is found by comparison. The others combine:
// several characters of text give 1 | 4 = 5.
inline constexpr WORD SEL_EMPTY = 0x0000;
inline constexpr WORD SEL_TEXT = 0x0001;
inline constexpr WORD SEL_OBJECT = 0x0002;
inline constexpr WORD SEL_MULTICHAR = 0x0004;
inline constexpr WORD SEL_MULTIOBJECT = 0x0008;

struct SELCHANGE {
  NMHDR nmhdr;
  CHARRANGE chrg;
  WORD seltyp = 0;
};

// The mouse or other message that concerned the link is carried whole, together with the character
// range of the link.
struct ENLINK {
  NMHDR nmhdr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  CHARRANGE chrg;
};

inline constexpr DWORD GT_DEFAULT = 0;
// Asks for a length in characters, whereas GETTEXTEX counts its buffer in bytes. With a 4-byte
// wchar_t, 10 characters and their terminator need cb = 44.
inline constexpr DWORD GTL_NUMCHARS = 8;
// The platform's code page number for UTF-16, little-endian; text here is wchar_t, whose width
// depends on the compiler.
inline constexpr UINT CP_WIDE = 1200;

struct GETTEXTEX {
  DWORD cb = 0;  // bytes of the buffer
  DWORD flags = 0;
  UINT codepage = CP_WIDE;
  const char* lpDefaultChar = nullptr;
  BOOL* lpUsedDefChar = nullptr;
};

struct GETTEXTLENGTHEX {
  DWORD flags = 0;
  UINT codepage = CP_WIDE;
};

// Character formats.
inline constexpr DWORD CFM_BOLD = 0x00000001;
inline constexpr DWORD CFM_ITALIC = 0x00000002;
inline constexpr DWORD CFM_UNDERLINE = 0x00000004;
inline constexpr DWORD CFM_STRIKEOUT = 0x00000008;
inline constexpr DWORD CFM_PROTECTED = 0x00000010;
inline constexpr DWORD CFM_LINK = 0x00000020;
// From here to CFM_WEIGHT the bits select fields of the structure, not on/off effects.
inline constexpr DWORD CFM_SIZE = 0x80000000;
inline constexpr DWORD CFM_COLOR = 0x40000000;
inline constexpr DWORD CFM_FACE = 0x20000000;
inline constexpr DWORD CFM_OFFSET = 0x10000000;
inline constexpr DWORD CFM_CHARSET = 0x08000000;
inline constexpr DWORD CFM_BACKCOLOR = 0x04000000;
inline constexpr DWORD CFM_WEIGHT = 0x00400000;
// An effect has the same bit as its mask, and both are needed to change it: dwMask 3 (bold,
// italic) with dwEffects 1 turns bold on and italic off, and leaves underline alone.
inline constexpr DWORD CFE_BOLD = CFM_BOLD;
inline constexpr DWORD CFE_ITALIC = CFM_ITALIC;
inline constexpr DWORD CFE_UNDERLINE = CFM_UNDERLINE;
inline constexpr DWORD CFE_STRIKEOUT = CFM_STRIKEOUT;
inline constexpr DWORD CFE_PROTECTED = CFM_PROTECTED;
inline constexpr DWORD CFE_LINK = CFM_LINK;
// Shares its bit with CFM_COLOR, which makes it valid; when it is set, the system text colour
// applies and crTextColor is ignored. The background pair works likewise.
inline constexpr DWORD CFE_AUTOCOLOR = 0x40000000;
inline constexpr DWORD CFE_AUTOBACKCOLOR = 0x04000000;
inline constexpr WPARAM SCF_DEFAULT = 0x0000;
inline constexpr WPARAM SCF_SELECTION = 0x0001;
inline constexpr WPARAM SCF_ALL = 0x0004;

// cbSize must hold the size of the structure really passed, since the same pointer type can lead
// to this one or to the longer CHARFORMAT2W.
struct CHARFORMATW {
  UINT cbSize = 0;
  DWORD dwMask = 0;
  DWORD dwEffects = 0;
  // A twip is a twentieth of a point, so 12-point text has a height of 240.
  LONG yHeight = 0;  // twips
  LONG yOffset = 0;
  COLORREF crTextColor = 0;
  BYTE bCharSet = 0;
  BYTE bPitchAndFamily = 0;
  wchar_t szFaceName[LF_FACESIZE] = {};
};

struct CHARFORMAT2W : CHARFORMATW {
  WORD wWeight = 0;
  SHORT sSpacing = 0;
  COLORREF crBackColor = 0;
  LCID lcid = 0;
  DWORD dwReserved = 0;
  SHORT sStyle = 0;
  WORD wKerning = 0;
  BYTE bUnderlineType = 0;
  BYTE bAnimation = 0;
  BYTE bRevAuthor = 0;
  BYTE bUnderlineColor = 0;
};

// Paragraph formats.
inline constexpr DWORD PFM_STARTINDENT = 0x00000001;
inline constexpr DWORD PFM_RIGHTINDENT = 0x00000002;
inline constexpr DWORD PFM_OFFSET = 0x00000004;
inline constexpr DWORD PFM_ALIGNMENT = 0x00000008;
inline constexpr DWORD PFM_TABSTOPS = 0x00000010;
// Turns dxStartIndent into an amount to add: a paragraph indented by 200 that receives 100 ends at
// 300.
inline constexpr DWORD PFM_OFFSETINDENT = 0x80000000;
inline constexpr WORD PFA_LEFT = 1;
inline constexpr WORD PFA_RIGHT = 2;
inline constexpr WORD PFA_CENTER = 3;
inline constexpr int MAX_TAB_STOPS = 32;

struct PARAFORMAT {
  UINT cbSize = 0;
  DWORD dwMask = 0;
  WORD wNumbering = 0;
  WORD wEffects = 0;
  LONG dxStartIndent = 0;  // twips
  LONG dxRightIndent = 0;
  // Indent of the second and later lines relative to the first: a start of 720 with an offset of
  // -360 puts them at 360.
  LONG dxOffset = 0;
  WORD wAlignment = 0;
  // Says how many entries of rgxTabs count. It is signed, so check it against both 0 and
  // MAX_TAB_STOPS before using it as a loop bound.
  SHORT cTabCount = 0;
  LONG rgxTabs[MAX_TAB_STOPS] = {};
};

struct PARAFORMAT2 : PARAFORMAT {
  LONG dySpaceBefore = 0;
  LONG dySpaceAfter = 0;
  LONG dyLineSpacing = 0;
  SHORT sStyle = 0;
  BYTE bLineSpacingRule = 0;
  BYTE bOutlineLevel = 0;
  WORD wShadingWeight = 0;
  WORD wShadingStyle = 0;
  WORD wNumberingStart = 0;
  WORD wNumberingStyle = 0;
  WORD wNumberingTab = 0;
  WORD wBorderSpace = 0;
  WORD wBorderWidth = 0;
  WORD wBorders = 0;
};

// The fixed fields take 28 bytes and 32 tab stops take 128, which makes 156; the extension adds 32
// more. A LONG of 8 bytes or stray padding would stop the build here.
static_assert(sizeof(PARAFORMAT) == 156 && sizeof(PARAFORMAT2) == 188);

// Property bits the host reports (TxGetPropertyBits) and their change mask.
inline constexpr DWORD TXTBIT_RICHTEXT = 0x00000001;
inline constexpr DWORD TXTBIT_MULTILINE = 0x00000002;
inline constexpr DWORD TXTBIT_READONLY = 0x00000004;
inline constexpr DWORD TXTBIT_SHOWACCELERATOR = 0x00000008;
inline constexpr DWORD TXTBIT_USEPASSWORD = 0x00000010;
inline constexpr DWORD TXTBIT_HIDESELECTION = 0x00000020;
inline constexpr DWORD TXTBIT_SAVESELECTION = 0x00000040;
inline constexpr DWORD TXTBIT_AUTOWORDSEL = 0x00000080;
inline constexpr DWORD TXTBIT_VERTICAL = 0x00000100;
inline constexpr DWORD TXTBIT_SELBARCHANGE = 0x00000200;
inline constexpr DWORD TXTBIT_WORDWRAP = 0x00000400;
inline constexpr DWORD TXTBIT_ALLOWBEEP = 0x00000800;
inline constexpr DWORD TXTBIT_DISABLEDRAG = 0x00001000;
// From here on the bits carry no setting themselves. Each reports that a value changed which the
// engine has to fetch again, as with TxGetViewInset for this one.
inline constexpr DWORD TXTBIT_VIEWINSETCHANGE = 0x00002000;
inline constexpr DWORD TXTBIT_BACKSTYLECHANGE = 0x00004000;
inline constexpr DWORD TXTBIT_MAXLENGTHCHANGE = 0x00008000;
inline constexpr DWORD TXTBIT_SCROLLBARCHANGE = 0x00010000;
inline constexpr DWORD TXTBIT_CHARFORMATCHANGE = 0x00020000;
inline constexpr DWORD TXTBIT_PARAFORMATCHANGE = 0x00040000;
inline constexpr DWORD TXTBIT_EXTENTCHANGE = 0x00080000;
inline constexpr DWORD TXTBIT_CLIENTRECTCHANGE = 0x00100000;

// Drawing and natural-size constants.
inline constexpr LONG TXTVIEW_ACTIVE = 0;
inline constexpr LONG TXTVIEW_INACTIVE = -1;
inline constexpr DWORD TXTNS_FITTOCONTENT = 1;

enum TXTBACKSTYLE { TXTBACK_TRANSPARENT = 0, TXTBACK_OPAQUE = 1 };

// Rich-edit OLE constants.
inline constexpr LONG REO_CP_SELECTION = -1;
// Negative, so these can't collide with real object indexes, which count from zero. REO_IOB_USE_CP
// means that a character position identifies the object instead.
inline constexpr LONG REO_IOB_SELECTION = -1;
inline constexpr LONG REO_IOB_USE_CP = -2;
inline constexpr DWORD REO_GETOBJ_POLEOBJ = 0x00000001;
inline constexpr DWORD REO_BELOWBASELINE = 0x00000002;
inline constexpr DWORD RECO_PASTE = 0x00000000;
inline constexpr DWORD RECO_DROP = 0x00000001;
inline constexpr DWORD RECO_COPY = 0x00000002;
// These are alternatives, not flags: 3 is also RECO_DROP | RECO_COPY, so compare with == and don't
// test bits.
inline constexpr DWORD RECO_CUT = 0x00000003;
inline constexpr DWORD RECO_DRAG = 0x00000004;

}  // namespace rtx
