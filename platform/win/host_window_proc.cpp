// Default processing of host windows (DefWindowProc) and key translation.

#include <gdk/gdkx.h>

#include <algorithm>

#include "platform/win/host_window.h"
#include "platform/win/host_window_record.h"
#include "platform/win/input_state.h"
#include "platform/win/message_loop.h"
#include "platform/win/message_queue.h"
#include "platform/win/win_messages.h"
#include "platform/win/window_input.h"
#include "platform/win/window_paint.h"

namespace {

// Leaves *edge unset and answers false for a code that is not a border or corner, HTCAPTION
// included, so callers may read it only after true.
bool EdgeFor(LRESULT hit, GdkWindowEdge* edge) {
  switch (hit) {
    case HTLEFT:
      *edge = GDK_WINDOW_EDGE_WEST;
      return true;
    case HTRIGHT:
      *edge = GDK_WINDOW_EDGE_EAST;
      return true;
    case HTTOP:
      *edge = GDK_WINDOW_EDGE_NORTH;
      return true;
    case HTBOTTOM:
      *edge = GDK_WINDOW_EDGE_SOUTH;
      return true;
    case HTTOPLEFT:
      *edge = GDK_WINDOW_EDGE_NORTH_WEST;
      return true;
    case HTTOPRIGHT:
      *edge = GDK_WINDOW_EDGE_NORTH_EAST;
      return true;
    case HTBOTTOMLEFT:
      *edge = GDK_WINDOW_EDGE_SOUTH_WEST;
      return true;
    case HTBOTTOMRIGHT:
      *edge = GDK_WINDOW_EDGE_SOUTH_EAST;
      return true;
    default:
      return false;
  }
}

// Hands a move or resize to the window manager, from the last left-button press. The move
// itself happens later, so the size/move span ends right after the request.
void StartSizeMove(HostWindow& host, LRESULT hit) {
  // A hit in a child moves the window it lives in, hence the lookup of the top-level. The shared
  // pointer keeps that record alive while the messages below run the window's procedure.
  std::shared_ptr<HostWindow> top = HostWindow::Local(host.TopLevel());
  GdkWindow* window = top ? top->gdk_window() : nullptr;
  // A maximised window is not dragged, and it gets neither of the two size/move messages.
  if (window == nullptr || top->zoomed_) return;
  const HWND hwnd = top->handle();
  InputState& input = Input();
  // A drag follows a held button; once it is up (the request came late) there is none to do.
  // Without a window manager nothing moves windows: the toolkit's own stand-in would hold a
  // pointer grab of its own, so none is asked for.
  GdkScreen* screen = gdk_window_get_screen(window);
  const bool manager_moves =
      GDK_IS_X11_SCREEN(screen) && gdk_x11_screen_supports_net_wm_hint(
                                       screen, gdk_atom_intern_static_string("_NET_WM_MOVERESIZE"));
  const bool button_held = manager_moves && (input.keys[VK_LBUTTON] & 0x80) != 0;
  // Sent even when no drag will follow, so the procedure sees the same enter and exit pair either
  // way.
  SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  // The procedure may have destroyed the window during WM_ENTERSIZEMOVE. The record survives
  // through top, but the native window fetched earlier would be gone.
  if (!IsWindow(hwnd)) return;
  GdkWindowEdge edge;
  if (!button_held) {
    // Nothing to move.
  } else if (hit == HTCAPTION) {
    gdk_window_begin_move_drag(window, static_cast<gint>(input.drag_button), input.drag_root_x,
                               input.drag_root_y, input.drag_time);
  } else if (EdgeFor(hit, &edge)) {
    gdk_window_begin_resize_drag(window, edge, static_cast<gint>(input.drag_button),
                                 input.drag_root_x, input.drag_root_y, input.drag_time);
  }
  SendMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

LRESULT SysCommand(HostWindow& host, WPARAM wParam) {
  // In this state no command is carried out, SC_CLOSE included; the flag only records that the
  // procedure passed the command on to default processing.
  if (host.wm_command_pending_) {
    // The window manager already did it.
    host.syscommand_defaulted_ = true;
    return 0;
  }
  // Stays null for a child, which has no GtkWindow of its own, so minimise, maximise and restore
  // do nothing there.
  GtkWindow* window =
      host.is_child() || host.widget() == nullptr ? nullptr : GTK_WINDOW(host.widget());
  // The low four bits do not belong to the command: 0xF012 masks to 0xF010, which is SC_MOVE.
  switch (wParam & 0xFFF0) {
    case SC_MINIMIZE:
      if (window != nullptr && !host.iconic_) {
        // Counted before the request and only when the state would really change; a request
        // without a resulting change would leave the count too high.
        host.expected_state_changes_++;
        gtk_window_iconify(window);
      }
      return 0;
    case SC_MAXIMIZE:
      if (window != nullptr && !host.zoomed_) {
        host.expected_state_changes_++;
        gtk_window_maximize(window);
      }
      return 0;
    case SC_RESTORE:
      if (window != nullptr && (host.iconic_ || host.zoomed_)) {
        host.expected_state_changes_++;
        // Minimised is undone first: a window that is both minimised and maximised comes back
        // maximised, and a second SC_RESTORE unmaximises it.
        if (host.iconic_) {
          gtk_window_deiconify(window);
        } else {
          gtk_window_unmaximize(window);
        }
      }
      return 0;
    case SC_CLOSE:
      // Goes through the window's procedure, which can refuse; only the default handling of
      // WM_CLOSE destroys the window.
      SendMessage(host.handle(), WM_CLOSE, 0, 0);
      return 0;
    case SC_MOVE:
      StartSizeMove(host, HTCAPTION);
      return 0;
    case SC_SIZE:
      StartSizeMove(host, HTBOTTOMRIGHT);
      return 0;
    default:
      return 0;
  }
}

LRESULT HitTest(const HostWindow& host, LPARAM lParam) {
  RECT r;
  if (!GetWindowRect(host.handle(), &r)) return HTNOWHERE;
  const int x = GET_X_LPARAM(lParam);
  const int y = GET_Y_LPARAM(lParam);
  // Right and bottom edges are exclusive: with left 100 and right 300, x = 299 is inside and x =
  // 300 is not.
  if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return HTNOWHERE;
  // The region is relative to the window's corner, so screen x = 150 in a window at left 100 is
  // tested as 50.
  if (host.shape_ && !cairo_region_contains_point(host.shape_.get(), x - r.left, y - r.top)) {
    return HTNOWHERE;
  }
  return HTCLIENT;
}

}  // namespace

LRESULT HostWindow::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND hwnd = handle();
  switch (message) {
    case WM_NCCREATE:
      // The default answer of 0 would be FALSE here and fail the creation.
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      return SysCommand(*this, wParam);
    case WM_NCHITTEST:
      return HitTest(*this, lParam);
    case WM_NCLBUTTONDOWN:
      if (wParam == static_cast<WPARAM>(HTCAPTION) ||
          (wParam >= HTLEFT && wParam <= HTBOTTOMRIGHT)) {
        StartSizeMove(*this, static_cast<LRESULT>(wParam));
      }
      return 0;
    case WM_NCLBUTTONDBLCLK:
      if (wParam == static_cast<WPARAM>(HTCAPTION)) {
        // Sent as a command rather than done directly, so the procedure can intercept the maximise
        // or restore.
        SendMessage(hwnd, WM_SYSCOMMAND, zoomed_ ? SC_RESTORE : SC_MAXIMIZE, lParam);
      }
      return 0;
    case WM_NCCALCSIZE:
      return 0;
    case WM_NCACTIVATE:
      return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !iconic_) {
        const HWND focus = GetFocus();
        // Focus already on the window or one of its children stays put, so activation does not
        // take it from a child control.
        if (focus != hwnd && !IsChild(hwnd, focus)) SetFocus(hwnd);
      }
      return 0;
    case WM_MOUSEACTIVATE:
      return (ex_style() & WS_EX_NOACTIVATE) ? MA_NOACTIVATE : MA_ACTIVATE;
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wParam) != hwnd) return FALSE;
      // The cast keeps negative hit codes: a low word of 0xFFFF becomes -1, not 65535.
      ShowCursorOver(hwnd, CursorForHitTest(hwnd, static_cast<short>(LOWORD(lParam))));
      return TRUE;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // A child hands the wheel up; an EDIT never does, so a parent forwarding wheels to its
      // children cannot loop.
      if (is_child() && !is_edit()) return SendMessage(parent(), message, wParam, lParam);
      return 0;
    case WM_SETTEXT:
      set_text(lParam != 0 ? reinterpret_cast<const wchar_t*>(lParam) : L"");
      return TRUE;
    case WM_GETTEXT: {
      if (wParam == 0 || lParam == 0) return 0;
      const std::wstring current = text();
      auto* out = reinterpret_cast<wchar_t*>(lParam);
      // wParam counts the terminating NUL: "hello" with wParam 4 copies "hel", adds the NUL and
      // returns 3. Zero was turned away above because subtracting 1 from it would wrap to a huge
      // count.
      const size_t count = std::min(current.size(), static_cast<size_t>(wParam) - 1);
      std::copy_n(current.begin(), count, out);
      out[count] = L'\0';
      return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(text().size());
    case WM_PAINT:
      ValidateRect(hwnd, nullptr);
      return 0;
    // WM_MOVE and WM_SIZE originate here, so a procedure that keeps this message to itself does
    // not get them from this change.
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (pos == nullptr) return 0;
      // Taken once before sending, so WM_SIZE still reports this rectangle if the WM_MOVE handler
      // changes the window again.
      const RECT r = rect();
      if ((pos->flags & SWP_NOSIZE) == 0 && (window_class().style & (CS_HREDRAW | CS_VREDRAW))) {
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      if ((pos->flags & SWP_NOMOVE) == 0) {
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
      }
      // The WM_MOVE handler may have destroyed the window.
      if ((pos->flags & SWP_NOSIZE) == 0 && IsWindow(hwnd)) {
        const WPARAM kind = iconic_ ? SIZE_MINIMIZED : zoomed_ ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessage(hwnd, WM_SIZE, kind, MAKELPARAM(r.right - r.left, r.bottom - r.top));
      }
      return 0;
    }
    default:
      return 0;
  }
}

BOOL HostWindow::TranslateKey(const MSG& msg) {
  // The upper 32 bits of lParam carry the character code plus one, so zero can mean "no
  // character": 'A' (65) travels as 66 and is posted as 65. The lower 32 bits go on as the
  // character message's own lParam.
  const auto bits = static_cast<std::uint64_t>(msg.lParam);
  const auto code = static_cast<DWORD>(bits >> 32);
  if (code == 0) return FALSE;
  MSG character = msg;
  character.message = msg.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  character.wParam = static_cast<WPARAM>(code - 1);
  character.lParam = static_cast<LPARAM>(bits & 0xFFFFFFFFu);
  // Posted, not sent: the character reaches the procedure through a later turn of the message
  // loop.
  MessageQueue::Current().Post(character);
  return TRUE;
}
