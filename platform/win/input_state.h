#pragma once

// The input state of the UI thread (internal to platform/win): focus, activation, capture,
// mouse tracking, the last press (double clicks and window drags), cursor and key state.

#include <gtk/gtk.h>

#include <array>

#include "platform/win/win_types.h"

struct HostCursor {
  const char* name;             // the toolkit's cursor name
  GdkCursor* cursor = nullptr;  // made on first use
};

struct InputState {
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  guint activation_sync = 0;  // idle source checking the display's real keyboard focus

  // TrackMouseEvent.
  HWND track_hwnd = nullptr;
  DWORD track_flags = 0;
  DWORD hover_time = 400;
  guint hover_source = 0;
  POINT hover_anchor;
  bool leave_deferred = false;  // a leave came while the capture was on the tracked window

  HWND pointer_window = nullptr;  // our window under the pointer, as last seen
  POINT cursor_pos;
  bool cursor_known = false;

  // The last press (double clicks) and the last button-1 press (window drags).
  HWND press_hwnd = nullptr;
  UINT press_button = 0;
  guint32 press_time = 0;
  POINT press_point;
  guint drag_button = 1;
  int drag_root_x = 0;
  int drag_root_y = 0;
  guint32 drag_time = GDK_CURRENT_TIME;

  HostCursor* cursor = nullptr;
  std::array<BYTE, 256> keys{};  // 0x80 down, 0x01 toggled
  HWND move_target = nullptr;    // the window the last WM_MOUSEMOVE went to
  LPARAM extra_info = 0;         // set by tests; wins over the device's
  LPARAM device_extra_info = 0;  // of the device behind the last pointer event
};

// The extra word of a mouse message made from a pointer event of this source: the pen and
// touch signature (0xFF515700, touch adds 0x80), 0 for a mouse or anything else.
LPARAM ExtraInfoOfSource(GdkInputSource source);

// The calling thread's state.
InputState& Input();

// Changes activation among our top-level windows (null: none of ours is active), sending
// WM_NCACTIVATE and WM_ACTIVATE; `from_toolkit` when the toolkit already moved its focus.
void ActivateWindow(HWND hwnd, bool from_toolkit);

// Posts WM_MOUSELEAVE to the tracked window when TME_LEAVE is armed, and disarms tracking.
void EndMouseTracking();
// The pointer moved to `point` (screen) over `hwnd` (ours, or null): leave and hover tracking.
void UpdateMouseTracking(HWND hwnd, POINT point, WPARAM keys);

// The cursor for a hit-test code over a window (class cursor over HTCLIENT).
HostCursor* CursorForHitTest(HWND hwnd, LRESULT hit);
void ShowCursorOver(HWND hwnd, HostCursor* cursor);
