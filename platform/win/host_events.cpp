// GDK events of the host windows turned into the platform's messages: the one place where input
// comes in. Pointer, wheel and key messages are posted to the thread's queue (so the loop's
// pre-translation sees them); hit tests, cursor queries, focus, activation and geometry changes
// are sent at once, as the platform does.

#include <gdk/gdkx.h>

#include <cstdlib>
#include <string>

#include "platform/win/host_window.h"
#include "platform/win/host_window_record.h"
#include "platform/win/input_state.h"
#include "platform/win/key_codes.h"
#include "platform/win/message_loop.h"
#include "platform/win/message_queue.h"
#include "platform/win/win_messages.h"
#include "platform/win/window_input.h"

namespace {

HWND HandleOf(GtkWidget* widget) {
  return static_cast<HWND>(g_object_get_data(G_OBJECT(widget), "host-hwnd"));
}

// The characters a key typed travel in the upper half of its key message's lParam, so that
// TranslateMessage can post them in order: code point + 1, 0 for none.
LPARAM KeyLParam(const GdkEventKey* ev, bool previous_down, bool up, char32_t character) {
  DWORD low =
      1u |
      (static_cast<DWORD>((ev->hardware_keycode > 8 ? ev->hardware_keycode - 8 : 0) & 0xFF) << 16);
  if (ev->state & GDK_MOD1_MASK) low |= 1u << 29;
  if (previous_down || up) low |= 1u << 30;
  if (up) low |= 1u << 31;
  const std::uint64_t high = character != 0 ? static_cast<std::uint64_t>(character) + 1 : 0;
  return static_cast<LPARAM>((high << 32) | low);
}

WPARAM MouseKeys(guint state) {
  WPARAM keys = 0;
  if (state & GDK_BUTTON1_MASK) keys |= MK_LBUTTON;
  if (state & GDK_BUTTON2_MASK) keys |= MK_MBUTTON;
  if (state & GDK_BUTTON3_MASK) keys |= MK_RBUTTON;
  if (state & GDK_SHIFT_MASK) keys |= MK_SHIFT;
  if (state & GDK_CONTROL_MASK) keys |= MK_CONTROL;
  return keys;
}

WPARAM ButtonKey(guint button) {
  switch (button) {
    case 1:
      return MK_LBUTTON;
    case 2:
      return MK_MBUTTON;
    case 3:
      return MK_RBUTTON;
    default:
      return 0;
  }
}

void NoteModifiers(guint state) {
  InputState& input = Input();
  auto set = [&](WPARAM vk, bool down) {
    input.keys[vk] = static_cast<BYTE>((input.keys[vk] & 0x01) | (down ? 0x80 : 0));
  };
  set(VK_SHIFT, state & GDK_SHIFT_MASK);
  set(VK_CONTROL, state & GDK_CONTROL_MASK);
  set(VK_MENU, state & GDK_MOD1_MASK);
  set(VK_LBUTTON, state & GDK_BUTTON1_MASK);
  set(VK_MBUTTON, state & GDK_BUTTON2_MASK);
  set(VK_RBUTTON, state & GDK_BUTTON3_MASK);
}

void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, guint32 time) {
  MSG msg;
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = time;
  msg.pt = Input().cursor_pos;
  MessageQueue::Current().Post(msg);
}

bool AcceptsInput(HWND hwnd) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  return host && (host->style() & WS_DISABLED) == 0 && IsWindowVisible(hwnd);
}

POINT ScreenPoint(double x_root, double y_root) {
  return POINT{static_cast<LONG>(x_root), static_cast<LONG>(y_root)};
}

LPARAM ClientLParam(HWND hwnd, POINT screen) {
  ScreenToClient(hwnd, &screen);
  return MAKELPARAM(screen.x, screen.y);
}

// The window a pointer event at `screen` belongs to: the capture, else ours under the point.
HWND PointerTarget(POINT screen) {
  InputState& input = Input();
  if (input.capture != nullptr && IsWindow(input.capture)) return input.capture;
  return WindowFromPoint(screen);
}

bool InDoubleClickReach(const InputState& input, HWND hwnd, UINT button, guint32 time,
                        POINT point) {
  gint distance = 5;
  if (GtkSettings* settings = gtk_settings_get_default()) {
    g_object_get(settings, "gtk-double-click-distance", &distance, nullptr);
  }
  return input.press_hwnd == hwnd && input.press_button == button &&
         time - input.press_time <= GetDoubleClickTime() &&
         std::abs(point.x - input.press_point.x) <= distance &&
         std::abs(point.y - input.press_point.y) <= distance;
}

UINT ClientButtonMessage(guint button, bool down, bool dblclk) {
  switch (button) {
    case 1:
      return down ? (dblclk ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
    case 2:
      return down ? (dblclk ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP;
    case 3:
      return down ? (dblclk ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
    default:
      return 0;
  }
}

UINT NonClientButtonMessage(guint button, bool down, bool dblclk) {
  switch (button) {
    case 1:
      return down ? (dblclk ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN) : WM_NCLBUTTONUP;
    case 3:
      return down ? WM_NCRBUTTONDOWN : WM_NCRBUTTONUP;
    default:
      return 0;
  }
}

// Posts a pointer message where the hit test put the pointer: the client form with the keys and
// client coordinates, or the non-client form with the zone and screen coordinates. Nowhere,
// error and transparent zones get nothing, nor does a message number of 0.
void PostPointerMessage(HWND target, LRESULT hit, UINT client_message, UINT non_client_message,
                        WPARAM keys, POINT screen, guint32 time) {
  if (hit == HTCLIENT) {
    if (client_message != 0) {
      Post(target, client_message, keys, ClientLParam(target, screen), time);
    }
  } else if (hit != HTNOWHERE && hit != HTERROR && hit != HTTRANSPARENT) {
    if (non_client_message != 0) {
      Post(target, non_client_message, static_cast<WPARAM>(hit), MAKELPARAM(screen.x, screen.y),
           time);
    }
  }
}

void ActivateOnPress(HWND target, LRESULT hit, UINT message) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(target);
  if (!host) return;
  const HWND top = host->TopLevel();
  std::shared_ptr<HostWindow> top_host = HostWindow::Local(top);
  if (!top_host || (top_host->ex_style() & WS_EX_NOACTIVATE) != 0) return;
  if (GetActiveWindow() == top && GetFocus() != nullptr) return;
  const LRESULT answer = SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                     MAKELPARAM(static_cast<int>(hit), static_cast<int>(message)));
  if (answer == MA_NOACTIVATE || !IsWindow(target)) return;
  SetActiveWindow(top);
}

gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* ev, gpointer) {
  const HWND self = HandleOf(widget);
  if (self == nullptr || ev->type != GDK_BUTTON_PRESS) return TRUE;
  InputState& input = Input();
  const POINT screen = ScreenPoint(ev->x_root, ev->y_root);
  input.cursor_pos = screen;
  input.cursor_known = true;
  NoteModifiers(ev->state | (ev->button == 1   ? GDK_BUTTON1_MASK
                             : ev->button == 2 ? GDK_BUTTON2_MASK
                             : ev->button == 3 ? GDK_BUTTON3_MASK
                                               : 0));
  if (ev->button == 1) {
    input.drag_button = ev->button;
    input.drag_root_x = screen.x;
    input.drag_root_y = screen.y;
    input.drag_time = ev->time;
  }
  const HWND target = PointerTarget(screen);
  if (target == nullptr || !AcceptsInput(target)) return TRUE;
  std::shared_ptr<HostWindow> host = HostWindow::Local(target);
  const bool captured = target == input.capture;
  const LRESULT hit =
      captured ? HTCLIENT : SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
  if (!IsWindow(target)) return TRUE;
  const UINT plain = hit == HTCLIENT ? ClientButtonMessage(ev->button, true, false)
                                     : NonClientButtonMessage(ev->button, true, false);
  ActivateOnPress(target, hit, plain);
  if (!IsWindow(target)) return TRUE;
  bool dblclk = false;
  if (host && (host->window_class().style & CS_DBLCLKS) != 0 &&
      InDoubleClickReach(input, target, ev->button, ev->time, screen)) {
    dblclk = true;
    input.press_hwnd = nullptr;
  } else {
    input.press_hwnd = target;
    input.press_button = ev->button;
    input.press_time = ev->time;
    input.press_point = screen;
  }
  if (host && host->is_edit()) return FALSE;  // the entry places its caret itself
  const WPARAM keys = MouseKeys(ev->state) | ButtonKey(ev->button);
  PostPointerMessage(target, hit, ClientButtonMessage(ev->button, true, dblclk),
                     NonClientButtonMessage(ev->button, true, dblclk), keys, screen, ev->time);
  return TRUE;
}

gboolean OnButtonRelease(GtkWidget* widget, GdkEventButton* ev, gpointer) {
  const HWND self = HandleOf(widget);
  if (self == nullptr) return TRUE;
  InputState& input = Input();
  const POINT screen = ScreenPoint(ev->x_root, ev->y_root);
  input.cursor_pos = screen;
  input.cursor_known = true;
  const guint released = ev->button == 1   ? GDK_BUTTON1_MASK
                         : ev->button == 2 ? GDK_BUTTON2_MASK
                         : ev->button == 3 ? GDK_BUTTON3_MASK
                                           : 0;
  NoteModifiers(ev->state & ~released);
  const HWND target = PointerTarget(screen);
  if (target == nullptr || !AcceptsInput(target)) return TRUE;
  std::shared_ptr<HostWindow> host = HostWindow::Local(target);
  if (host && host->is_edit()) return FALSE;
  const bool captured = target == input.capture;
  const LRESULT hit =
      captured ? HTCLIENT : SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
  if (!IsWindow(target)) return TRUE;
  const WPARAM keys = MouseKeys(ev->state & ~released);
  PostPointerMessage(target, hit, ClientButtonMessage(ev->button, false, false),
                     NonClientButtonMessage(ev->button, false, false), keys, screen, ev->time);
  return TRUE;
}

void PointerMovedTo(POINT screen, guint state, guint32 time) {
  InputState& input = Input();
  const bool same =
      input.cursor_known && input.cursor_pos.x == screen.x && input.cursor_pos.y == screen.y;
  input.cursor_pos = screen;
  input.cursor_known = true;
  NoteModifiers(state);
  const HWND under = WindowFromPoint(screen);
  const HWND target = PointerTarget(screen);
  UpdateMouseTracking(under, screen, MouseKeys(state));
  if (same || target == nullptr || !AcceptsInput(target)) return;
  const bool captured = target == input.capture;
  LRESULT hit = HTCLIENT;
  if (!captured) {
    hit = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    if (!IsWindow(target)) return;
    if (!SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                     MAKELPARAM(static_cast<int>(hit), static_cast<int>(WM_MOUSEMOVE)))) {
      ShowCursorOver(target, CursorForHitTest(target, hit));
    }
    if (!IsWindow(target)) return;
  }
  std::shared_ptr<HostWindow> host = HostWindow::Local(target);
  if (host && host->is_edit()) return;
  PostPointerMessage(target, hit, WM_MOUSEMOVE, WM_NCMOUSEMOVE, MouseKeys(state), screen, time);
}

gboolean OnMotion(GtkWidget* widget, GdkEventMotion* ev, gpointer) {
  if (HandleOf(widget) == nullptr) return TRUE;
  PointerMovedTo(ScreenPoint(ev->x_root, ev->y_root), ev->state, ev->time);
  gdk_event_request_motions(ev);
  return FALSE;
}

gboolean OnCrossing(GtkWidget* widget, GdkEventCrossing* ev, gpointer) {
  if (HandleOf(widget) == nullptr || ev->detail == GDK_NOTIFY_INFERIOR) return FALSE;
  if (ev->mode != GDK_CROSSING_NORMAL && ev->mode != GDK_CROSSING_UNGRAB) return FALSE;
  const POINT screen = ScreenPoint(ev->x_root, ev->y_root);
  if (ev->type == GDK_LEAVE_NOTIFY) {
    InputState& input = Input();
    input.cursor_pos = screen;
    input.cursor_known = true;
    // Leaving to a window of another client, or to the bare screen.
    UpdateMouseTracking(nullptr, screen, MouseKeys(ev->state));
  } else {
    PointerMovedTo(screen, ev->state, ev->time);
  }
  return FALSE;
}

gboolean OnScroll(GtkWidget* widget, GdkEventScroll* ev, gpointer) {
  if (HandleOf(widget) == nullptr) return TRUE;
  const POINT screen = ScreenPoint(ev->x_root, ev->y_root);
  Input().cursor_pos = screen;
  Input().cursor_known = true;
  HWND target = PointerTarget(screen);
  if (target == nullptr) target = HandleOf(widget);
  if (!AcceptsInput(target)) return TRUE;
  thread_local double smooth_sum = 0;
  int delta = 0;
  UINT message = WM_MOUSEWHEEL;
  switch (ev->direction) {
    case GDK_SCROLL_UP:
      delta = WHEEL_DELTA;
      break;
    case GDK_SCROLL_DOWN:
      delta = -WHEEL_DELTA;
      break;
    case GDK_SCROLL_LEFT:
      delta = -WHEEL_DELTA;
      message = WM_MOUSEHWHEEL;
      break;
    case GDK_SCROLL_RIGHT:
      delta = WHEEL_DELTA;
      message = WM_MOUSEHWHEEL;
      break;
    case GDK_SCROLL_SMOOTH:
      smooth_sum -= ev->delta_y * WHEEL_DELTA;
      delta = static_cast<int>(smooth_sum);
      smooth_sum -= delta;
      break;
  }
  if (delta == 0) return TRUE;
  Post(target, message, MAKEWPARAM(static_cast<int>(MouseKeys(ev->state)), delta),
       MAKELPARAM(screen.x, screen.y), ev->time);
  return TRUE;
}

// The window keys go to: the focus window when it lives in this top-level, else the top-level.
HWND KeyTarget(HWND top) {
  const HWND focus = GetFocus();
  if (focus != nullptr) {
    std::shared_ptr<HostWindow> host = HostWindow::Local(focus);
    if (host && host->TopLevel() == top) return focus;
  }
  return top;
}

thread_local bool t_filtering_key = false;
thread_local std::u32string t_committed;

void OnImCommit(GtkIMContext*, const gchar* text, gpointer data) {
  const std::wstring typed = FromUtf8(text);
  if (t_filtering_key) {
    t_committed.append(typed.begin(), typed.end());
    return;
  }
  // Text an input method commits on its own (after a composition) comes as characters.
  const HWND target = KeyTarget(static_cast<HWND>(data));
  for (wchar_t c : typed) Post(target, WM_CHAR, static_cast<WPARAM>(c), 1, GDK_CURRENT_TIME);
}

// The input method's own composition, reported so that its window can be placed at the caret.
void OnImPreeditStart(GtkIMContext*, gpointer data) {
  Post(KeyTarget(static_cast<HWND>(data)), WM_IME_STARTCOMPOSITION, 0, 0, GDK_CURRENT_TIME);
}

void OnImPreeditChanged(GtkIMContext*, gpointer data) {
  constexpr LPARAM kCompositionString = 0x0008;
  Post(KeyTarget(static_cast<HWND>(data)), WM_IME_COMPOSITION, 0, kCompositionString,
       GDK_CURRENT_TIME);
}

void OnImPreeditEnd(GtkIMContext*, gpointer data) {
  Post(KeyTarget(static_cast<HWND>(data)), WM_IME_ENDCOMPOSITION, 0, 0, GDK_CURRENT_TIME);
}

gboolean OnKey(GtkWidget* widget, GdkEventKey* ev, gpointer) {
  const HWND top = HandleOf(widget);
  if (top == nullptr) return FALSE;
  std::shared_ptr<HostWindow> top_host = HostWindow::Local(top);
  const HWND target = KeyTarget(top);
  std::shared_ptr<HostWindow> host = HostWindow::Local(target);
  if (!host || !AcceptsInput(target)) return TRUE;
  const bool down = ev->type == GDK_KEY_PRESS;
  const WPARAM vk = VirtualKeyFromKeyval(ev->keyval);
  InputState& input = Input();
  const bool previous_down = vk != 0 && (input.keys[vk] & 0x80) != 0;
  if (vk != 0) {
    BYTE& state = input.keys[vk];
    if (down) {
      state = static_cast<BYTE>((previous_down ? state : (state ^ 0x01)) | 0x80);
    } else {
      state = static_cast<BYTE>(state & 0x01);
    }
  }
  NoteModifiers(ev->state);
  const bool alt = (ev->state & GDK_MOD1_MASK) != 0 || vk == VK_MENU;
  const bool control = (ev->state & GDK_CONTROL_MASK) != 0;
  char32_t character = 0;
  bool consumed_by_im = false;
  t_committed.clear();
  // Every key goes to the input method first, with Ctrl or Alt held and on release too, as the
  // toolkit's own entries hand it over: its own keys (Ctrl+Shift+U, a Ctrl+Space switch) live
  // there.
  if (!host->is_edit() && top_host && top_host->im_ != nullptr && !top_host->im_taken_) {
    t_filtering_key = true;
    consumed_by_im = gtk_im_context_filter_keypress(top_host->im_, ev) != FALSE;
    t_filtering_key = false;
  }
  const char32_t own = gdk_keyval_to_unicode(ev->keyval);
  if (down && !host->is_edit()) {
    if (consumed_by_im) {
      if (t_committed.size() == 1) character = t_committed[0];
    } else {
      character = own;
      if (control && character >= 0x40 && character < 0x80) character &= 0x1F;
    }
  }
  // A key the input method kept for itself (a composition, one of its own keys) is no key of
  // the window's: it comes as VK_PROCESSKEY, with whatever the method committed.
  const bool typed_itself = t_committed.size() == 1 && t_committed[0] == own;
  const WPARAM key = consumed_by_im && (vk == 0 || !typed_itself) ? VK_PROCESSKEY : vk;
  const UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
  Post(target, message, key, KeyLParam(ev, previous_down, !down, character), ev->time);
  if (consumed_by_im && t_committed.size() > 1) {
    for (char32_t c : t_committed) Post(target, WM_CHAR, static_cast<WPARAM>(c), 1, ev->time);
  }
  // An EDIT with the focus types the key itself.
  return host->is_edit() ? FALSE : TRUE;
}

// The toolkit's focus events may come late and out of date (each activation we ask for makes its
// own pair), so they only prompt a look at where the keyboard focus really is now.
HWND TopLevelHoldingFocus() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return nullptr;
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  // Windows of other clients may go away while we look at them.
  gdk_x11_display_error_trap_push(display);
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(xdisplay, &focus, &revert);
  HWND found = nullptr;
  // The toolkit may keep the focus on a small child window of its toplevel: climb to it.
  const ::Window root = DefaultRootWindow(xdisplay);
  for (int depth = 0;
       found == nullptr && focus != 0 && focus != PointerRoot && focus != root && depth < 8;
       ++depth) {
    for (HWND top : ThreadTopLevels()) {
      std::shared_ptr<HostWindow> host = HostWindow::Local(top);
      GdkWindow* window = host ? host->gdk_window() : nullptr;
      if (window != nullptr && gdk_x11_window_get_xid(window) == focus) found = top;
    }
    ::Window parent = 0;
    ::Window root_of = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(xdisplay, focus, &root_of, &parent, &children, &count)) break;
    if (children != nullptr) XFree(children);
    focus = parent;
  }
  gdk_x11_display_error_trap_pop_ignored(display);
  return found;
}

// A visible, enabled window owned by `owner` (the modal dialog that disabled it), or null.
HWND EnabledOwnedWindow(HWND owner) {
  for (HWND top : ThreadTopLevels()) {
    std::shared_ptr<HostWindow> host = HostWindow::Local(top);
    if (host && host->owner() == owner && IsWindowVisible(top) && IsWindowEnabled(top)) {
      return top;
    }
  }
  return nullptr;
}

gboolean SyncActivation(gpointer) {
  Input().activation_sync = 0;
  const HWND holder = TopLevelHoldingFocus();
  // A window disabled by its modal dialog hands the activation on to the dialog.
  if (holder != nullptr && !IsWindowEnabled(holder)) {
    if (const HWND dialog = EnabledOwnedWindow(holder)) {
      SetActiveWindow(dialog);
      return G_SOURCE_REMOVE;
    }
  }
  if (holder != GetActiveWindow()) ActivateWindow(holder, true);
  return G_SOURCE_REMOVE;
}

void ScheduleActivationSync() {
  InputState& input = Input();
  if (input.activation_sync == 0) input.activation_sync = g_idle_add(&SyncActivation, nullptr);
}

gboolean OnFocusIn(GtkWidget* widget, GdkEventFocus*, gpointer) {
  const HWND hwnd = HandleOf(widget);
  if (hwnd == nullptr) return FALSE;
  ScheduleActivationSync();
  return FALSE;
}

gboolean OnFocusOut(GtkWidget* widget, GdkEventFocus*, gpointer) {
  const HWND hwnd = HandleOf(widget);
  if (hwnd == nullptr) return FALSE;
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  if (host && host->im_ != nullptr) gtk_im_context_focus_out(host->im_);
  ScheduleActivationSync();
  return FALSE;
}

gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure* ev, gpointer) {
  const HWND hwnd = HandleOf(widget);
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  if (!host || host->is_child()) return FALSE;
  // A hidden top-level's X window sits where the toolkit made it, not where the program placed
  // it (it moves there on mapping): what it reports while hidden must not undo the placement.
  if (!gtk_widget_get_mapped(widget)) return FALSE;
  const RECT old = host->rect();
  const RECT now{ev->x, ev->y, ev->x + ev->width, ev->y + ev->height};
  const bool moved = old.left != now.left || old.top != now.top;
  const bool sized = (old.right - old.left) != ev->width || (old.bottom - old.top) != ev->height;
  if (!moved && !sized) return FALSE;
  host->set_rect(now);
  NotifyPositionChanged(hwnd, moved, sized);
  return FALSE;
}

gboolean OnWindowState(GtkWidget* widget, GdkEventWindowState* ev, gpointer) {
  const HWND hwnd = HandleOf(widget);
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  if (!host) return FALSE;
  const bool iconic = (ev->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  const bool zoomed = (ev->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  if (iconic == host->iconic_.load() && zoomed == host->zoomed_.load()) {
    // The state we went back to (after keeping it against the manager) has arrived: it was one
    // we expected, and the next change the manager makes must be heard as its command again.
    constexpr int kOurs = GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_MAXIMIZED;
    if ((ev->changed_mask & kOurs) != 0 && host->expected_state_changes_ > 0) {
      host->expected_state_changes_--;
    }
    return FALSE;
  }
  const bool was_iconic = host->iconic_.exchange(iconic);
  const bool was_zoomed = host->zoomed_.exchange(zoomed);
  if (host->expected_state_changes_ > 0) {
    host->expected_state_changes_--;
  } else {
    // The window manager acted on its own: the window hears of it as a command first and keeps
    // its state unless the command reaches default processing.
    const WPARAM command = iconic ? SC_MINIMIZE : zoomed ? SC_MAXIMIZE : SC_RESTORE;
    host->syscommand_defaulted_ = false;
    host->wm_command_pending_ = true;
    SendMessage(hwnd, WM_SYSCOMMAND, command, 0);
    if (!IsWindow(hwnd)) return FALSE;
    host->wm_command_pending_ = false;
    if (!host->syscommand_defaulted_ && IsWindowVisible(hwnd)) {
      GtkWindow* window = GTK_WINDOW(widget);
      host->expected_state_changes_++;
      host->iconic_ = was_iconic;
      host->zoomed_ = was_zoomed;
      if (iconic && !was_iconic) gtk_window_deiconify(window);
      if (zoomed && !was_zoomed) gtk_window_unmaximize(window);
      if (!zoomed && was_zoomed) gtk_window_maximize(window);
      return FALSE;
    }
  }
  NotifyPositionChanged(hwnd, false, true);
  return FALSE;
}

gboolean OnDelete(GtkWidget* widget, GdkEvent*, gpointer) {
  const HWND hwnd = HandleOf(widget);
  if (hwnd != nullptr) SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  return TRUE;  // the window decides; DefWindowProc destroys it
}

gboolean OnGrabBroken(GtkWidget* widget, GdkEventGrabBroken*, gpointer) {
  const HWND hwnd = HandleOf(widget);
  const HWND capture = GetCapture();
  if (hwnd != nullptr && capture != nullptr && (capture == hwnd || IsChild(hwnd, capture))) {
    ReleaseCapture();
  }
  return FALSE;
}

gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer) {
  const HWND hwnd = HandleOf(widget);
  if (hwnd == nullptr) return FALSE;
  return DrawHostWindow(hwnd, cr);
}

}  // namespace

void ConnectHostEvents(HostWindow& window) {
  GtkWidget* widget = window.widget();
  gtk_widget_add_events(widget, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                    GDK_BUTTON_RELEASE_MASK | GDK_SCROLL_MASK |
                                    GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK |
                                    GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                                    GDK_FOCUS_CHANGE_MASK | GDK_STRUCTURE_MASK);
  g_signal_connect(widget, "button-press-event", G_CALLBACK(OnButtonPress), nullptr);
  g_signal_connect(widget, "button-release-event", G_CALLBACK(OnButtonRelease), nullptr);
  g_signal_connect(widget, "motion-notify-event", G_CALLBACK(OnMotion), nullptr);
  g_signal_connect(widget, "enter-notify-event", G_CALLBACK(OnCrossing), nullptr);
  g_signal_connect(widget, "leave-notify-event", G_CALLBACK(OnCrossing), nullptr);
  g_signal_connect(widget, "scroll-event", G_CALLBACK(OnScroll), nullptr);
  if (window.is_edit()) {
    // The entry draws, types and focuses itself.
    ConnectEditSignals(window);
    return;
  }
  g_signal_connect(widget, "draw", G_CALLBACK(OnDraw), nullptr);
  if (window.is_child()) return;
  g_signal_connect(widget, "key-press-event", G_CALLBACK(OnKey), nullptr);
  g_signal_connect(widget, "key-release-event", G_CALLBACK(OnKey), nullptr);
  g_signal_connect(widget, "focus-in-event", G_CALLBACK(OnFocusIn), nullptr);
  g_signal_connect(widget, "focus-out-event", G_CALLBACK(OnFocusOut), nullptr);
  g_signal_connect(widget, "configure-event", G_CALLBACK(OnConfigure), nullptr);
  g_signal_connect(widget, "window-state-event", G_CALLBACK(OnWindowState), nullptr);
  g_signal_connect(widget, "delete-event", G_CALLBACK(OnDelete), nullptr);
  g_signal_connect(widget, "grab-broken-event", G_CALLBACK(OnGrabBroken), nullptr);
  window.im_ = gtk_im_multicontext_new();
  // Nothing of ours draws a preedit: the input method shows it in its own window.
  gtk_im_context_set_use_preedit(window.im_, FALSE);
  g_signal_connect(window.im_, "commit", G_CALLBACK(OnImCommit), window.handle());
  g_signal_connect(window.im_, "preedit-start", G_CALLBACK(OnImPreeditStart), window.handle());
  g_signal_connect(window.im_, "preedit-changed", G_CALLBACK(OnImPreeditChanged), window.handle());
  g_signal_connect(window.im_, "preedit-end", G_CALLBACK(OnImPreeditEnd), window.handle());
}

void AttachInputMethod(HostWindow& window) {
  if (window.im_ != nullptr && window.gdk_window() != nullptr) {
    gtk_im_context_set_client_window(window.im_, window.gdk_window());
  }
}
