#pragma once

// Input contexts of the host windows. Each top-level window has one input method (a
// GtkIMContext) that its keys go through; what it commits arrives as WM_CHAR, one message per
// code point. Its preedit is left to the input method itself, which draws it in its own window
// beside a cursor rectangle that these calls place. While the input method reports a
// composition, the focus window gets WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION and
// WM_IME_ENDCOMPOSITION. All functions run on the UI thread.

#include "platform/win/win_types.h"

struct HIMC__;
// A window's input context: opaque; the same value for every window of one top-level.
using HIMC = HIMC__*;

inline constexpr DWORD CFS_POINT = 0x0002;
inline constexpr DWORD CFS_FORCE_POSITION = 0x0020;
inline constexpr DWORD NI_COMPOSITIONSTR = 0x0015;
inline constexpr DWORD CPS_CANCEL = 0x0004;

struct CANDIDATEFORM {
  DWORD dwIndex = 0;
  DWORD dwStyle = 0;
  POINT ptCurrentPos{};  // client coordinates of the window holding the focus
  RECT rcArea{};
};

struct COMPOSITIONFORM {
  DWORD dwStyle = 0;
  POINT ptCurrentPos{};  // client coordinates of the window holding the focus
  RECT rcArea{};
};

// The input context of the window's top-level; null when it has none or it was taken away.
HIMC ImmGetContext(HWND hwnd);
// Nothing to free: contexts live with their windows. TRUE.
BOOL ImmReleaseContext(HWND hwnd, HIMC context);
// Null takes the context away from the window's top-level (its keys no longer go through the
// input method); the context ImmGetContext gave for that window gives it back. Answers the
// context associated before the call (null when none was).
HIMC ImmAssociateContext(HWND hwnd, HIMC context);
// NI_COMPOSITIONSTR with CPS_CANCEL drops the composition under way. FALSE for anything else
// or a null context.
BOOL ImmNotifyIME(HIMC context, DWORD action, DWORD index, DWORD value);
// The input method's window goes below the point (index 0 only).
BOOL ImmSetCandidateWindow(HIMC context, const CANDIDATEFORM* form);
// The last form ImmSetCandidateWindow set for index 0; FALSE when none was set.
BOOL ImmGetCandidateWindow(HIMC context, DWORD index, CANDIDATEFORM* form);
// CFS_POINT: the composition starts at the point; the input method's window stays below the
// candidate point when one was set lower.
BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form);
// The last form ImmSetCompositionWindow set; FALSE when none was set.
BOOL ImmGetCompositionWindow(HIMC context, COMPOSITIONFORM* form);
