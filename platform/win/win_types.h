#pragma once

// The Win32-shaped scalar types, records and constants the rest of the program is written
// against. Message parameters are pointer-sized (64-bit build).

#include <cstdint>

struct HWND__;
using HWND = HWND__*;  // opaque; never dereferenced, looked up in the window table

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;  // unused by this layer; kept for the Win32 signatures
using HMODULE = HINSTANCE;
struct HMENU__;
using HMENU = HMENU__*;  // only ever carries a child window id
struct HCURSOR__;
using HCURSOR = HCURSOR__*;  // a cursor of cursors.h; never freed by callers
struct HBRUSH__;
using HBRUSH = HBRUSH__*;  // a class background brush; stored, never used to paint
struct HMONITOR__;
using HMONITOR = HMONITOR__*;  // 1-based monitor number of the default display

// The GDI handles that window functions take; the objects live in platform/gfx.
struct GdiDC;
struct GdiRegion;
struct GdiBitmap;
using HDC = GdiDC*;
using HRGN = GdiRegion*;
using HBITMAP = GdiBitmap*;

using UINT = unsigned int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using ATOM = std::uint16_t;
using DWORD = std::uint32_t;
using BOOL = int;
using LONG = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using LPCWSTR = const wchar_t*;

// Same spelling as GLib's macros so either header may come first.
#ifndef FALSE
#define FALSE (0)
#endif
#ifndef TRUE
#define TRUE (!FALSE)
#endif

struct POINT {
  LONG x = 0;
  LONG y = 0;
};

struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};

struct SIZE {
  LONG cx = 0;
  LONG cy = 0;
};

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
};

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
// A dialog procedure: TRUE when it handled the message (its result then goes through
// DWLP_MSGRESULT), FALSE for the dialog manager's default handling.
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// Packing helpers of message parameters. Coordinates travel as signed 16-bit halves.
constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<std::int16_t>(LOWORD(lp)); }
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<std::int16_t>(HIWORD(lp)); }
constexpr LPARAM MAKELPARAM(int low, int high) {
  return static_cast<LPARAM>(static_cast<DWORD>((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}
constexpr WPARAM MAKEWPARAM(int low, int high) {
  return static_cast<WPARAM>(static_cast<DWORD>((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}
// WM_MOUSEWHEEL: the signed delta in the high word of wParam, the MK_* keys in the low one.
constexpr short GET_WHEEL_DELTA_WPARAM(WPARAM wp) { return static_cast<short>(HIWORD(wp)); }
constexpr WORD GET_KEYSTATE_WPARAM(WPARAM wp) { return LOWORD(wp); }
// Resource numbers (dialog templates, cursors) passed where a name may go.
inline LPCWSTR MAKEINTRESOURCEW(int id) {
  return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(id)));
}
inline bool IS_INTRESOURCE(LPCWSTR name) {
  return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0;
}

inline constexpr DWORD INFINITE = 0xFFFFFFFF;

// PeekMessage flags.
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

// Get/SetWindowLongPtr indices.
inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWLP_USERDATA = -21;
inline constexpr int GWL_USERDATA = GWLP_USERDATA;
inline constexpr int GWLP_HWNDPARENT = -8;  // the owner of a top-level window
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWLP_ID = -12;
// Dialog windows only: the result a dialog procedure leaves for a handled message.
inline constexpr int DWLP_MSGRESULT = 0;

// SetTimer clamps its period into this range, as the platform does.
inline constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
inline constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;
