/*
 * Holds each thread's input state (focus, activation, capture, hover and leave tracking, cursor
 * and keys) and implements the Win32-shaped calls that read and change it. The state is changed
 * first and the windows concerned are told afterwards by SendMessage, so a handler that asks sees
 * the new values. Handlers may call back in and move the focus or destroy windows, which is why
 * handles are checked again after a send. Leave and hover notices are posted to the queue instead.
 * GTK and GDK are used to present windows, place the keyboard focus and show the cursor.
 */
#include "platform/win/window_input.h"

#include <cstdlib>

#include "platform/win/host_window.h"
#include "platform/win/host_window_record.h"
#include "platform/win/input_state.h"
#include "platform/win/message_loop.h"
#include "platform/win/message_queue.h"
#include "platform/win/win_messages.h"

namespace {

// An HCURSOR is the address of one of these statics, so handles stay valid for the whole run and
// have nothing to free.
HostCursor g_arrow{"default"};
HostCursor g_ibeam{"text"};
HostCursor g_wait{"wait"};
HostCursor g_cross{"crosshair"};
HostCursor g_size_nwse{"nwse-resize"};
HostCursor g_size_nesw{"nesw-resize"};
HostCursor g_size_we{"ew-resize"};
HostCursor g_size_ns{"ns-resize"};
HostCursor g_size_all{"move"};
HostCursor g_no{"not-allowed"};
HostCursor g_hand{"pointer"};

// Creates the GDK cursor at first use and caches it in the entry. Without a display, or when
// creation fails, the field stays null and the next call tries again.
GdkCursor* NativeCursor(HostCursor* cursor) {
  if (cursor == nullptr) return nullptr;
  if (cursor->cursor == nullptr) {
    if (GdkDisplay* display = gdk_display_get_default()) {
      cursor->cursor = gdk_cursor_new_from_name(display, cursor->name);
    }
  }
  return cursor->cursor;
}

HCURSOR ToHandle(HostCursor* cursor) { return reinterpret_cast<HCURSOR>(cursor); }
HostCursor* FromHandle(HCURSOR cursor) { return reinterpret_cast<HostCursor*>(cursor); }

// Whether `inner` is `outer` or one of its children.
bool IsSelfOrChild(HWND outer, HWND inner) {
  return inner != nullptr && (inner == outer || IsChild(outer, inner));
}

// Goes to the calling thread's own queue, stamped with the current time and the last recorded
// pointer position.
void PostTo(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg;
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = GetTickCount();
  msg.pt = Input().cursor_pos;
  MessageQueue::Current().Post(msg);
}

gboolean OnHoverTimeout(gpointer) {
  InputState& input = Input();
  // Returning G_SOURCE_REMOVE ends this source, so its id is cleared first; otherwise
  // StopHoverTimer would later try to remove a source that is gone.
  input.hover_source = 0;
  if ((input.track_flags & TME_HOVER) == 0 || !IsWindow(input.track_hwnd)) return G_SOURCE_REMOVE;
  POINT client = input.cursor_pos;
  ScreenToClient(input.track_hwnd, &client);
  // One request gives one hover message: with the flag cleared, further movement starts no timer
  // until TrackMouseEvent asks again.
  input.track_flags &= ~TME_HOVER;
  WPARAM keys = 0;
  // Bit 0x80 of a key's state means it is held down.
  if (input.keys[VK_LBUTTON] & 0x80) keys |= MK_LBUTTON;
  if (input.keys[VK_RBUTTON] & 0x80) keys |= MK_RBUTTON;
  if (input.keys[VK_SHIFT] & 0x80) keys |= MK_SHIFT;
  if (input.keys[VK_CONTROL] & 0x80) keys |= MK_CONTROL;
  PostTo(input.track_hwnd, WM_MOUSEHOVER, keys, MAKELPARAM(client.x, client.y));
  return G_SOURCE_REMOVE;
}

void StopHoverTimer() {
  InputState& input = Input();
  if (input.hover_source != 0) {
    g_source_remove(input.hover_source);
    input.hover_source = 0;
  }
}

// Replaces a running timer, so the full hover time counts again from the new anchor.
void StartHoverTimer(POINT anchor) {
  InputState& input = Input();
  StopHoverTimer();
  input.hover_anchor = anchor;
  input.hover_source = g_timeout_add(input.hover_time, &OnHoverTimeout, nullptr);
}

bool PointerOverWindow(HWND hwnd) {
  InputState& input = Input();
  // Until a pointer position has been recorded the answer is false, whatever cursor_pos holds.
  return input.cursor_known && WindowFromPoint(input.cursor_pos) == hwnd;
}

}  // namespace

// Each thread gets its own state, created at its first call; the reference must not be handed to
// another thread.
InputState& Input() {
  thread_local InputState state;
  return state;
}

// Posts WM_MOUSELEAVE if it was asked for and the window still exists, then drops the whole
// request. A later leave needs a new TrackMouseEvent call.
void EndMouseTracking() {
  InputState& input = Input();
  StopHoverTimer();
  if ((input.track_flags & TME_LEAVE) != 0 && IsWindow(input.track_hwnd)) {
    PostTo(input.track_hwnd, WM_MOUSELEAVE, 0, 0);
  }
  input.track_flags = 0;
  input.track_hwnd = nullptr;
  input.leave_deferred = false;
}

void UpdateMouseTracking(HWND hwnd, POINT point, WPARAM) {
  InputState& input = Input();
  input.pointer_window = hwnd;
  if (input.track_hwnd == nullptr) return;
  if (hwnd != input.track_hwnd) {
    // While the tracked window holds the capture the leave waits for the capture's end.
    if (input.capture == input.track_hwnd) {
      input.leave_deferred = true;
      return;
    }
    EndMouseTracking();
    return;
  }
  input.leave_deferred = false;
  // Small jitter doesn't restart the wait: with the anchor at (100, 100), a move to (102, 100)
  // lets the timer run on, while (103, 100) restarts it with that point as the new anchor.
  if ((input.track_flags & TME_HOVER) != 0 &&
      (std::abs(point.x - input.hover_anchor.x) > 2 ||
       std::abs(point.y - input.hover_anchor.y) > 2 || input.hover_source == 0)) {
    StartHoverTimer(point);
  }
}

// Removes a window and its children from the input state. Each field is cleared before its message
// is sent, so a handler that asks for the capture or focus no longer gets the window being
// forgotten.
void ForgetWindowInput(HWND hwnd) {
  InputState& input = Input();
  if (input.capture != nullptr && IsSelfOrChild(hwnd, input.capture)) {
    const HWND loser = input.capture;
    input.capture = nullptr;
    SendMessage(loser, WM_CAPTURECHANGED, 0, 0);
  }
  if (input.focus != nullptr && IsSelfOrChild(hwnd, input.focus)) {
    const HWND loser = input.focus;
    input.focus = nullptr;
    SendMessage(loser, WM_KILLFOCUS, 0, 0);
  }
  // No child check is needed here: SetFocus activates the top-level window and SetActiveWindow
  // refuses children.
  if (input.active == hwnd) {
    input.active = nullptr;
    SendMessage(hwnd, WM_NCACTIVATE, FALSE, 0);
    SendMessage(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
  }
  // Tracking is dropped without a WM_MOUSELEAVE, and the hover timer is stopped so that it can't
  // fire for this window.
  if (input.track_hwnd != nullptr && IsSelfOrChild(hwnd, input.track_hwnd)) {
    StopHoverTimer();
    input.track_hwnd = nullptr;
    input.track_flags = 0;
  }
  if (input.pointer_window != nullptr && IsSelfOrChild(hwnd, input.pointer_window)) {
    input.pointer_window = nullptr;
  }
  if (input.press_hwnd == hwnd) input.press_hwnd = nullptr;
}

void ActivateWindow(HWND hwnd, bool from_toolkit) {
  InputState& input = Input();
  if (input.active == hwnd) return;
  const HWND old = input.active;
  // Set before any message or GTK call, so a nested activation of the same window returns at the
  // check above. The old window is told first, then the new one.
  input.active = hwnd;
  if (old != nullptr && IsWindow(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
  }
  // With no window to activate, only the focus is left to take away.
  if (hwnd == nullptr) {
    if (input.focus != nullptr) SetFocus(nullptr);
    return;
  }
  // When the toolkit reports the activation, the window needs no presenting. Otherwise a visible
  // window that GTK doesn't consider active is presented, and then its owned windows are put back
  // above it.
  if (!from_toolkit) {
    std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
    if (host && host->widget() != nullptr && (host->style() & WS_VISIBLE) != 0 &&
        !gtk_window_is_active(GTK_WINDOW(host->widget()))) {
      gtk_window_present(GTK_WINDOW(host->widget()));
      RaiseOwnedAbove(hwnd);
    }
  }
  SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
  SendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
}

// Answers the window that had the focus, or null when hwnd can't take it. The top-level window is
// activated first, then the old focus window is told, then the new one.
HWND SetFocus(HWND hwnd) {
  InputState& input = Input();
  const HWND old = input.focus;
  if (hwnd == nullptr) {
    input.focus = nullptr;
    if (old != nullptr) SendMessage(old, WM_KILLFOCUS, 0, 0);
    return old;
  }
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  // A refused window changes nothing: the current focus and activation stay as they are.
  if (!host || (host->style() & WS_DISABLED) != 0 || (host->ex_style() & WS_EX_NOACTIVATE) != 0) {
    return nullptr;
  }
  if (old == hwnd) return old;
  const HWND top = host->TopLevel();
  if (input.active != top) {
    ActivateWindow(top, false);
    // Activation may already have moved the focus here.
    if (input.focus == hwnd) return old;
  }
  // Read again, because handlers run by the activation may have moved the focus since old was
  // taken.
  const HWND previous = input.focus;
  input.focus = hwnd;
  if (previous != nullptr && IsWindow(previous)) {
    SendMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  }
  // The WM_KILLFOCUS handler may have moved the focus on or destroyed hwnd; going on would send
  // WM_SETFOCUS to a window that no longer has it.
  if (input.focus != hwnd || !IsWindow(hwnd)) return previous;
  if (host->widget() != nullptr) {
    // An edit window takes GTK's keyboard focus with its own widget.
    if (host->is_edit()) {
      gtk_widget_grab_focus(host->widget());
    } else if (GtkWindow* window = host->gtk_toplevel()) {
      // Keys of a plain window come through the toplevel's own handler.
      gtk_window_set_focus(window, nullptr);
    }
  }
  if (std::shared_ptr<HostWindow> top_host = HostWindow::Local(top)) {
    if (top_host->im_ != nullptr && !top_host->im_taken_) gtk_im_context_focus_in(top_host->im_);
  }
  SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

HWND GetFocus() { return Input().focus; }

HWND GetActiveWindow() { return Input().active; }

HWND SetActiveWindow(HWND hwnd) {
  const HWND old = Input().active;
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  // Only a top-level window of this layer can be activated; a child or an unknown handle answers
  // null and changes nothing.
  if (!host || host->is_child()) return nullptr;
  ActivateWindow(hwnd, false);
  return old;
}

// Answers from this thread's own state, so it is null while another program or thread has the
// active window.
HWND GetForegroundWindow() { return Input().active; }

HWND SetCapture(HWND hwnd) {
  InputState& input = Input();
  const HWND old = input.capture;
  // An unknown handle, null included, leaves the capture where it is; ReleaseCapture is the way to
  // end it.
  if (!HostWindow::Local(hwnd)) return old;
  input.capture = hwnd;
  // Capturing again with the same window sends no message.
  if (old != nullptr && old != hwnd && IsWindow(old)) {
    SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  }
  return old;
}

HWND GetCapture() { return Input().capture; }

BOOL ReleaseCapture() {
  InputState& input = Input();
  const HWND old = input.capture;
  input.capture = nullptr;
  if (old != nullptr && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  // Delivers the leave that UpdateMouseTracking held back while the tracked window had the
  // capture.
  if (input.leave_deferred && input.track_hwnd == old) EndMouseTracking();
  return TRUE;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
  if (track == nullptr) return FALSE;
  InputState& input = Input();
  // A query overwrites the caller's structure with the current request and changes no tracking.
  if (track->dwFlags & TME_QUERY) {
    track->dwFlags = input.track_flags;
    track->hwndTrack = input.track_hwnd;
    track->dwHoverTime = input.hover_time;
    return TRUE;
  }
  if (!HostWindow::Local(track->hwndTrack)) return FALSE;
  if (track->dwFlags & TME_CANCEL) {
    if (input.track_hwnd == track->hwndTrack) {
      // Removes just the named kinds: cancelling hover on a window that tracks both leaves the
      // leave request in place, and the window is forgotten once neither remains.
      input.track_flags &= ~(track->dwFlags & (TME_LEAVE | TME_HOVER));
      if ((input.track_flags & TME_HOVER) == 0) StopHoverTimer();
      if (input.track_flags == 0) input.track_hwnd = nullptr;
    }
    return TRUE;
  }
  // A request for another window replaces the old one, whose window gets no WM_MOUSELEAVE. For the
  // same window the new flags add to those already set.
  if (input.track_hwnd != track->hwndTrack) {
    StopHoverTimer();
    input.track_flags = 0;
  }
  input.track_hwnd = track->hwndTrack;
  input.track_flags |= track->dwFlags & (TME_LEAVE | TME_HOVER);
  if (track->dwFlags & TME_HOVER) {
    // HOVER_DEFAULT becomes 400 milliseconds; other values are used as given.
    input.hover_time = track->dwHoverTime == HOVER_DEFAULT ? 400 : track->dwHoverTime;
    StartHoverTimer(input.cursor_pos);
  }
  // If the pointer is already outside, no later move would report the leave, so it is posted at
  // once. A window holding the capture is exempt.
  if ((track->dwFlags & TME_LEAVE) && !PointerOverWindow(track->hwndTrack) &&
      input.capture != track->hwndTrack) {
    EndMouseTracking();
  }
  return TRUE;
}

BOOL GetCursorPos(POINT* point) {
  if (point == nullptr) return FALSE;
  // Ask the server: the pointer may be over windows that are not ours.
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return FALSE;
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr) return FALSE;
  int x = 0;
  int y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  *point = POINT{x, y};
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return FALSE;
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr) return FALSE;
  gdk_device_warp(pointer, gdk_display_get_default_screen(display), x, y);
  // Recorded at once, so messages stamped before the motion event arrives already carry the new
  // position.
  Input().cursor_pos = POINT{x, y};
  Input().cursor_known = true;
  return TRUE;
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
  // Cursors are known by number only; a string name answers null, and so does a number not listed
  // below.
  if (!IS_INTRESOURCE(name)) return nullptr;
  switch (reinterpret_cast<std::uintptr_t>(name)) {
    case 32512:
      return ToHandle(&g_arrow);
    case 32513:
      return ToHandle(&g_ibeam);
    case 32514:
      return ToHandle(&g_wait);
    case 32515:
      return ToHandle(&g_cross);
    case 32642:
      return ToHandle(&g_size_nwse);
    case 32643:
      return ToHandle(&g_size_nesw);
    case 32644:
      return ToHandle(&g_size_we);
    case 32645:
      return ToHandle(&g_size_ns);
    case 32646:
      return ToHandle(&g_size_all);
    case 32648:
      return ToHandle(&g_no);
    case 32649:
      return ToHandle(&g_hand);
    default:
      return nullptr;
  }
}

// Resize borders come before the class cursor, so a class with its own cursor still shows the
// sizing arrows at its edges. Without a class cursor, edit windows get the text cursor and others
// the arrow.
HostCursor* CursorForHitTest(HWND hwnd, LRESULT hit) {
  switch (hit) {
    case HTLEFT:
    case HTRIGHT:
      return &g_size_we;
    case HTTOP:
    case HTBOTTOM:
      return &g_size_ns;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
      return &g_size_nwse;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
      return &g_size_nesw;
    default:
      break;
  }
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  if (host && host->window_class().cursor != nullptr) {
    return FromHandle(host->window_class().cursor);
  }
  return host && host->is_edit() ? &g_ibeam : &g_arrow;
}

void ShowCursorOver(HWND hwnd, HostCursor* cursor) {
  // Recorded even if the window turns out to be unknown, so GetCursor answers the latest request.
  Input().cursor = cursor;
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  if (!host) return;
  std::shared_ptr<HostWindow> top = HostWindow::Local(host->TopLevel());
  GdkWindow* window = top ? top->gdk_window() : nullptr;
  // The cursor is set on the top-level's GDK window, and only when it differs from the one already
  // there.
  if (window != nullptr && gdk_window_get_cursor(window) != NativeCursor(cursor)) {
    gdk_window_set_cursor(window, NativeCursor(cursor));
  }
}

HCURSOR SetCursor(HCURSOR cursor) {
  InputState& input = Input();
  HostCursor* old = input.cursor;
  HWND over = input.pointer_window;
  // The window under the pointer comes first, then the capture window. With neither, the choice is
  // only recorded and nothing on screen changes.
  if (over == nullptr) over = input.capture;
  if (over != nullptr) {
    ShowCursorOver(over, FromHandle(cursor));
  } else {
    input.cursor = FromHandle(cursor);
  }
  return ToHandle(old);
}

HCURSOR GetCursor() { return ToHandle(Input().cursor); }

LPARAM GetMessageExtraInfo() {
  const InputState& input = Input();
  // A non-zero value set through SetMessageExtraInfoForTesting wins over the one taken from the
  // device.
  return input.extra_info != 0 ? input.extra_info : input.device_extra_info;
}

// Pen and eraser answer the plain signature, and a touchscreen adds the touch bit, giving
// 0xFF515780. Other devices, such as a mouse, answer 0.
LPARAM ExtraInfoOfSource(GdkInputSource source) {
  constexpr LPARAM kPenSignature = 0xFF515700;
  constexpr LPARAM kTouchBit = 0x80;
  switch (source) {
    case GDK_SOURCE_PEN:
    case GDK_SOURCE_ERASER:
      return kPenSignature;
    case GDK_SOURCE_TOUCHSCREEN:
      return kPenSignature | kTouchBit;
    default:
      return 0;
  }
}

void SetMessageExtraInfoForTesting(LPARAM extra) { Input().extra_info = extra; }

short GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  const BYTE state = Input().keys[static_cast<size_t>(virtualKey)];
  // The down bit moves to the sign bit and the toggle bit stays lowest: a state of 0x81 gives
  // 0x8001, which is negative as a short, so callers can test for less than zero.
  return static_cast<short>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}

// Reads the same per-thread table as GetKeyState, not the hardware, and drops the toggle bit.
short GetAsyncKeyState(int virtualKey) {
  return static_cast<short>(GetKeyState(virtualKey) & 0x8000);
}

UINT GetDoubleClickTime() {
  // Used when there are no GTK settings, for instance without a display.
  gint time = 400;
  if (GtkSettings* settings = gtk_settings_get_default()) {
    g_object_get(settings, "gtk-double-click-time", &time, nullptr);
  }
  return static_cast<UINT>(time);
}
