/*
 * Implements the Win32 window calls on GTK widgets: a window is a HostWindow record in
 * WindowTable, which gives it its handle, plus a widget that belongs to the creating thread. Calls
 * that change a window update the record (style words, rect, owner) before the widget, and send
 * the Win32 messages around those steps. Handlers may destroy the window, so several calls test
 * IsWindow again after sending. Top-level windows of a thread are also kept in one list, top
 * first, which raising, hit testing and GetWindow share and which has to follow the native
 * stacking. Calls that touch widgets find the record through HostWindow::Local, plain queries
 * mostly through HostWindow::From.
 */
#include "platform/win/host_window.h"

#include <gdk/gdkx.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "platform/win/host_window_record.h"
#include "platform/win/input_constants.h"
#include "platform/win/layered_shape.h"
#include "platform/win/message_loop.h"
#include "platform/win/message_queue.h"
#include "platform/win/utf8_encode.h"
#include "platform/win/win_messages.h"
#include "platform/win/window_input.h"
#include "platform/win/window_paint.h"

namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The key has to match the one HostWindowOfWidget reads and OnDestroyed clears.
void GiveWidgetHandle(GtkWidget* widget, HWND hwnd) {
  g_object_set_data(G_OBJECT(widget), "host-hwnd", hwnd);
}

}  // namespace

// Takes each wchar_t as one whole code point, so surrogate pairs are not joined.
std::string ToUtf8(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) AppendUtf8(out, static_cast<char32_t>(c));
  return out;
}

// Null and malformed UTF-8 both give an empty string. The count is in code points, not bytes, so
// it is also the length of the result.
std::wstring FromUtf8(const char* text) {
  std::wstring out;
  if (text == nullptr) return out;
  glong count = 0;
  gunichar* codes = g_utf8_to_ucs4(text, -1, nullptr, &count, nullptr);
  if (codes == nullptr) return out;
  out.assign(codes, codes + count);
  g_free(codes);
  return out;
}

namespace {

// WM_DISPLAYCHANGE to each top-level window of the thread, as the desktop tells every
// program's windows. The list is copied: a handler may make or destroy windows.
void BroadcastDisplayChange(GdkScreen* screen, gpointer) {
  const int depth = gdk_visual_get_depth(gdk_screen_get_system_visual(screen));
  const LPARAM size = MAKELPARAM(WidthOfScreen(gdk_x11_screen_get_xscreen(screen)),
                                 HeightOfScreen(gdk_x11_screen_get_xscreen(screen)));
  const std::vector<HWND> windows = ThreadTopLevels();
  for (HWND top : windows) {
    // A handler run earlier in this loop may have destroyed a window that is still in the copy.
    if (IsWindow(top)) SendMessage(top, WM_DISPLAYCHANGE, static_cast<WPARAM>(depth), size);
  }
}

// A compositor came or went: layered windows take or drop the shape of their frames.
void ReshapeLayeredWindows(GdkScreen*, gpointer) {
  for (HWND top : ThreadTopLevels()) {
    if (std::shared_ptr<HostWindow> host = HostWindow::Local(top)) ApplyBoundingShape(*host);
  }
}

}  // namespace

bool EnsureToolkit() {
  // Device pixels everywhere: the library scales its own design values.
  if (gdk_display_get_default() == nullptr) g_setenv("GDK_SCALE", "1", FALSE);
  // Answers FALSE instead of ending the program when no display can be opened. CreateWindowExW
  // then returns null, and as the static below is not yet initialised, a later call can still
  // succeed.
  if (gtk_init_check(nullptr, nullptr) == FALSE) return false;
  // Once, on the thread that opened the display (the UI thread): RANDR changes of the screen's
  // size and of its monitors become WM_DISPLAYCHANGE.
  static const bool watching = [] {
    GdkScreen* screen = gdk_screen_get_default();
    g_signal_connect(screen, "size-changed", G_CALLBACK(BroadcastDisplayChange), nullptr);
    g_signal_connect(screen, "monitors-changed", G_CALLBACK(BroadcastDisplayChange), nullptr);
    g_signal_connect(screen, "composited-changed", G_CALLBACK(ReshapeLayeredWindows), nullptr);
    return true;
  }();
  return watching;
}

// One list per thread, topmost window first. Callers get the live list: code that sends messages,
// raises or destroys windows while walking it must work on a copy, since those steps insert and
// erase entries.
std::vector<HWND>& ThreadTopLevels() {
  thread_local std::vector<HWND> windows;
  return windows;
}

// Changes the list alone; the native raise is the caller's part. The window is taken out and put
// back at the front, or behind the leading run of topmost windows when it is not topmost itself.
// With T1 and T2 topmost, raising B in [T1, T2, A, B] gives [T1, T2, B, A]. A child is not in the
// list, so nothing happens for it.
void RaiseInThreadOrder(HWND hwnd) {
  std::vector<HWND>& windows = ThreadTopLevels();
  auto found = std::find(windows.begin(), windows.end(), hwnd);
  if (found == windows.end()) return;
  windows.erase(found);
  // Topmost windows stay above the others.
  auto host = HostWindow::Local(hwnd);
  auto it = windows.begin();
  if (host && (host->ex_style() & WS_EX_TOPMOST) == 0) {
    while (it != windows.end()) {
      auto other = HostWindow::Local(*it);
      if (!other || (other->ex_style() & WS_EX_TOPMOST) == 0) break;
      ++it;
    }
  }
  windows.insert(it, hwnd);
}

namespace {

// As on the platform, shown owned windows stay above their owner (a modal box above the window
// it blocks): raising a window raises them after it, keeping their own order. Without a window
// manager nothing else would keep them there.
void RaiseOwnedAboveFrom(HWND owner, int depth) {
  // Levels 0 to 8 are handled; the limit also ends the walk if owners should form a cycle.
  if (depth > 8) return;
  // Collected before any raise, because RaiseInThreadOrder reorders the list walked here.
  std::vector<HWND> owned;
  for (HWND other : ThreadTopLevels()) {
    std::shared_ptr<HostWindow> host = HostWindow::Local(other);
    if (host && host->owner() == owner && host->widget() != nullptr &&
        gtk_widget_get_visible(host->widget()))
      owned.push_back(other);
  }
  // The list runs top first: the lowest is raised first.
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
    std::shared_ptr<HostWindow> host = HostWindow::Local(*it);
    if (!host) continue;
    if (GdkWindow* gdk = host->gdk_window()) gdk_window_raise(gdk);
    // With owned windows [D1, D2], D2 is raised first and D1 after it, so D1 ends above D2 as
    // before.
    RaiseInThreadOrder(*it);
    RaiseOwnedAboveFrom(*it, depth + 1);
  }
}

}  // namespace

void RaiseOwnedAbove(HWND owner) { RaiseOwnedAboveFrom(owner, 0); }

// window_class must not be null: the base class reads proc from it, and bases are initialised
// before the pointer is moved into class_.
HostWindow::HostWindow(std::shared_ptr<const WindowClassInfo> window_class, DWORD style,
                       DWORD ex_style)
    : WindowRecord(window_class->proc),
      style_(style),
      ex_style_(ex_style),
      class_(std::move(window_class)) {}

HostWindow::~HostWindow() = default;

// Works from any thread. Null when the handle is unknown or its record is of another kind; the
// shared pointer keeps the record alive for the caller even if the window is destroyed meanwhile.
std::shared_ptr<HostWindow> HostWindow::From(HWND hwnd) {
  return std::dynamic_pointer_cast<HostWindow>(WindowTable::Get().Find(hwnd));
}

// The widget pointers and the child list have no lock, so code that uses them comes through here
// and gets null on a foreign thread.
std::shared_ptr<HostWindow> HostWindow::Local(HWND hwnd) {
  std::shared_ptr<HostWindow> host = From(hwnd);
  return host && host->thread_id() == GetCurrentThreadId() ? host : nullptr;
}

std::shared_ptr<const WindowClassInfo> HostWindowClass(HWND hwnd) {
  std::shared_ptr<HostWindow> host = HostWindow::From(hwnd);
  return host ? host->class_ptr() : nullptr;
}

// Copied out under the lock, because queries through From may come from other threads. A top-level
// rect is in screen coordinates, a child's is relative to its parent.
RECT HostWindow::rect() const {
  std::lock_guard lock(mutex_);
  return rect_;
}

void HostWindow::set_rect(const RECT& rect) {
  std::lock_guard lock(mutex_);
  rect_ = rect;
}

// Adds up the offsets along the parent chain: a child at (10, 20) in a top-level window at (100,
// 50) answers (110, 70). Owners do not count, as an owned window already has screen coordinates.
POINT HostWindow::ScreenOrigin() const {
  const RECT own = rect();
  POINT origin{own.left, own.top};
  if (is_child()) {
    if (std::shared_ptr<HostWindow> up = From(parent())) {
      const POINT base = up->ScreenOrigin();
      origin.x += base.x;
      origin.y += base.y;
    }
  }
  return origin;
}

std::wstring HostWindow::text() const {
  std::lock_guard lock(mutex_);
  return text_;
}

void HostWindow::set_text(std::wstring text) {
  {
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
  }
  // mutex_ is released by now, since text() takes it again. Before CreateNative there is no
  // widget, and the title is set there from the stored text.
  if (!is_child() && widget_ != nullptr) {
    gtk_window_set_title(GTK_WINDOW(widget_), ToUtf8(this->text()).c_str());
  }
}

HWND HostWindow::TopLevel() const {
  HWND hwnd = handle();
  for (std::shared_ptr<HostWindow> host = From(hwnd); host && host->is_child(); host = From(hwnd)) {
    hwnd = host->parent();
  }
  return hwnd;
}

GdkWindow* HostWindow::gdk_window() const {
  // Also null for a widget that is not realized yet.
  return widget_ != nullptr ? gtk_widget_get_window(widget_) : nullptr;
}

GtkWindow* HostWindow::gtk_toplevel() const {
  if (widget_ == nullptr) return nullptr;
  GtkWidget* top = gtk_widget_get_toplevel(widget_);
  // For a widget outside any window GTK answers the topmost ancestor, which can be the widget
  // itself, hence the type check.
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

LONG_PTR HostWindow::GetLongPtr(int index) const {
  switch (index) {
    case GWL_STYLE:
      return static_cast<LONG_PTR>(style());
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(ex_style());
    case GWLP_ID:
      return id_.load();
    case GWLP_HWNDPARENT:
      // One index serves both relations: the parent for a child, the owner for a top-level window.
      return reinterpret_cast<LONG_PTR>(is_child() ? parent() : owner());
    case DWLP_MSGRESULT:
      return dialog_ ? dialog_->msg_result.load() : 0;
    default:
      return WindowRecord::GetLongPtr(index);
  }
}

LONG_PTR HostWindow::SetLongPtr(int index, LONG_PTR value) {
  switch (index) {
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      const bool ex = index == GWL_EXSTYLE;
      const DWORD old_value = ex ? ex_style() : style();
      // The WM_STYLECHANGING handler gets a pointer to this and may edit styleNew; what it leaves
      // there is stored and applied, not the value passed in.
      STYLESTRUCT change{old_value, static_cast<DWORD>(value)};
      // From another thread only the style word changes: no messages are sent and the widget is
      // left alone, since GTK calls belong to the owner thread.
      const bool own_thread = thread_id() == GetCurrentThreadId();
      if (own_thread) {
        SendMessage(handle(), WM_STYLECHANGING, static_cast<WPARAM>(index),
                    reinterpret_cast<LPARAM>(&change));
      }
      if (ex) {
        // Stored before ApplyExStyle runs, because RaiseInThreadOrder reads the topmost bit back
        // from ex_style().
        ex_style_.store(change.styleNew);
      } else {
        style_.store(change.styleNew);
      }
      if (own_thread) {
        if (ex) {
          ApplyExStyle(old_value, change.styleNew);
        } else {
          ApplyStyle(old_value, change.styleNew);
        }
        SendMessage(handle(), WM_STYLECHANGED, static_cast<WPARAM>(index),
                    reinterpret_cast<LPARAM>(&change));
      }
      return static_cast<LONG_PTR>(old_value);
    }
    case GWLP_ID:
      return id_.exchange(value);
    case DWLP_MSGRESULT:
      return dialog_ ? dialog_->msg_result.exchange(value) : 0;
    default:
      return WindowRecord::SetLongPtr(index, value);
  }
}

void HostWindow::ApplyStyle(DWORD old_style, DWORD new_style) {
  if (widget_ == nullptr) return;
  // The XOR leaves just the bits that differ. A visibility change made through the style word
  // shows the widget without activating it and without the WM_SHOWWINDOW that ShowWindow sends.
  if ((old_style ^ new_style) & WS_VISIBLE) ShowNative((new_style & WS_VISIBLE) != 0, false);
  if ((old_style ^ new_style) & WS_DISABLED) {
    if (is_edit()) gtk_widget_set_sensitive(widget_, (new_style & WS_DISABLED) == 0);
    if (new_style & WS_DISABLED) ForgetWindowInput(handle());
  }
}

// Brings the top-level widget in line with the bits that differ between the two words. The new
// word must already be in ex_style_. Children return early, as their widget is no GtkWindow.
void HostWindow::ApplyExStyle(DWORD old_ex, DWORD new_ex) {
  if (widget_ == nullptr || is_child()) return;
  GtkWindow* window = GTK_WINDOW(widget_);
  const DWORD changed = old_ex ^ new_ex;
  if (changed & WS_EX_TOPMOST) {
    gtk_window_set_keep_above(window, (new_ex & WS_EX_TOPMOST) != 0);
    // Setting the bit moves the window to the front of the list, clearing it puts the window
    // behind the remaining topmost ones. Its owned windows follow, so that they stay above it.
    RaiseInThreadOrder(handle());
    RaiseOwnedAbove(handle());
  }
  if (changed & WS_EX_TOOLWINDOW) {
    gtk_window_set_skip_taskbar_hint(window, (new_ex & WS_EX_TOOLWINDOW) != 0);
  }
  if (changed & WS_EX_NOACTIVATE) {
    gtk_window_set_accept_focus(window, (new_ex & WS_EX_NOACTIVATE) == 0);
    gtk_window_set_focus_on_map(window, (new_ex & WS_EX_NOACTIVATE) == 0);
  }
  if (changed & WS_EX_LAYERED) {
    // Switching either way repaints from the other source (frame or back buffer), and shapes
    // the window by its frame or not at all.
    if ((new_ex & WS_EX_LAYERED) == 0) layered_frame_.reset();
    ApplyBoundingShape(*this);
    InvalidateRect(handle(), nullptr, FALSE);
    gtk_widget_queue_draw(widget_);
  }
}

// Builds the widget for a record that already has its handle, rect, style and owner. It fails only
// for a child whose parent has no container, before a widget is made, so the caller just has to
// remove the record.
bool HostWindow::CreateNative(HWND parent_or_owner) {
  const RECT r = rect();
  // GTK wants sizes of at least 1. The record keeps the real numbers: a 0 x 0 window has an empty
  // rect over a 1 x 1 widget.
  const int width = std::max(1, Width(r));
  const int height = std::max(1, Height(r));
  if (is_child()) {
    std::shared_ptr<HostWindow> up = Local(parent_or_owner);
    // Children live in a top-level's client area; a child of a child is not offered.
    if (!up || up->fixed_ == nullptr) return false;
    if (is_edit()) {
      widget_ = gtk_entry_new();
      gtk_entry_set_has_frame(GTK_ENTRY(widget_), FALSE);
      // An entry has a wide minimum of its own; asking for one character lets narrow size requests
      // take effect.
      gtk_entry_set_width_chars(GTK_ENTRY(widget_), 1);
      gtk_widget_set_sensitive(widget_, (style() & WS_DISABLED) == 0);
    } else {
      widget_ = gtk_drawing_area_new();
      // Drawing areas refuse the keyboard focus by default.
      gtk_widget_set_can_focus(widget_, TRUE);
    }
    gtk_widget_set_size_request(widget_, width, height);
    gtk_fixed_put(GTK_FIXED(up->fixed_), widget_, r.left, r.top);
    // Newest first: DeepestAt then tries the newest child before its siblings, and GW_CHILD
    // answers it.
    up->children_.insert(up->children_.begin(), handle());
  } else {
    const bool no_activate = (ex_style() & WS_EX_NOACTIVATE) != 0;
    // On X11 a popup window bypasses the window manager, so showing it does not make the manager
    // activate it.
    widget_ = gtk_window_new(no_activate ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(widget_);
    gtk_window_set_decorated(window, FALSE);
    gtk_widget_set_app_paintable(widget_, TRUE);
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget_))) {
      // The visual has to be chosen before the widget is realized below. Without an RGBA visual
      // the window keeps the default one.
      gtk_widget_set_visual(widget_, rgba);
    }
    gtk_window_set_title(window, ToUtf8(text()).c_str());
    if (std::shared_ptr<HostWindow> top = Local(parent_or_owner)) {
      if (GtkWindow* owner_window = top->gtk_toplevel()) {
        gtk_window_set_transient_for(window, owner_window);
      }
    }
    fixed_ = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(widget_), fixed_);
    gtk_widget_show(fixed_);
    gtk_window_move(window, r.left, r.top);
    gtk_window_set_default_size(window, width, height);
    gtk_window_resize(window, width, height);
    // With 0 as the old word, every bit that is set counts as changed and gets applied. The window
    // is not in the thread list yet, so its ordering is done by the two lines below.
    ApplyExStyle(0, ex_style());
    ThreadTopLevels().insert(ThreadTopLevels().begin(), handle());
    // Moves a window that is not topmost behind the topmost ones: with [T, A] present, N goes in
    // as [N, T, A] and ends as [T, N, A].
    RaiseInThreadOrder(handle());
  }
  // Our own reference, released at the end of OnDestroyed; widget_ stays valid until then, even if
  // GTK drops its own.
  g_object_ref_sink(widget_);
  GiveWidgetHandle(widget_, handle());
  ConnectHostEvents(*this);
  // Realized here, so that gdk_window() answers a window before the first show.
  gtk_widget_realize(widget_);
  AttachInputMethod(*this);
  return true;
}

// The rect itself is stored by the caller. A child is placed inside its parent's container, a
// top-level window on the screen; sizes are held to at least 1 as in CreateNative.
void HostWindow::MoveNative(const RECT& r, bool moved, bool sized) {
  if (widget_ == nullptr) return;
  const int width = std::max(1, Width(r));
  const int height = std::max(1, Height(r));
  if (is_child()) {
    std::shared_ptr<HostWindow> up = Local(parent());
    if (moved && up && up->fixed_ != nullptr) {
      gtk_fixed_move(GTK_FIXED(up->fixed_), widget_, r.left, r.top);
    }
    if (sized) gtk_widget_set_size_request(widget_, width, height);
    return;
  }
  if (moved) gtk_window_move(GTK_WINDOW(widget_), r.left, r.top);
  if (sized) gtk_window_resize(GTK_WINDOW(widget_), width, height);
}

void HostWindow::ShowNative(bool show, bool activate) {
  if (widget_ == nullptr) return;
  if (!show) {
    gtk_widget_hide(widget_);
    return;
  }
  if (is_child()) {
    gtk_widget_show(widget_);
    return;
  }
  GtkWindow* window = GTK_WINDOW(widget_);
  // WS_EX_NOACTIVATE wins over the caller's wish to activate.
  const bool may_activate = activate && (ex_style() & WS_EX_NOACTIVATE) == 0;
  gtk_window_set_focus_on_map(window, may_activate);
  // Placed before the map too, so the window manager maps it there: a move right after the map
  // alone may be lost, leaving the window where the manager put it (the top-left corner).
  const RECT r = rect();
  gtk_window_move(window, r.left, r.top);
  // Shaped before the map, so that no frame of it shows unshaped.
  gtk_widget_realize(widget_);
  ApplyBoundingShape(*this);
  gtk_widget_show(widget_);
  // Map at the asked place even where the window manager would place it itself.
  gtk_window_move(window, r.left, r.top);
  if (shape_) gdk_window_input_shape_combine_region(gdk_window(), shape_.get(), 0, 0);
  RaiseInThreadOrder(handle());
  if (may_activate) gtk_window_present(window);
  // Last, because presenting and raising this window may have put it above the windows it owns.
  RaiseOwnedAbove(handle());
}

// Hides a top-level window first, so that its owned windows and children are not seen going one by
// one.
void HostWindow::BeforeDestroyMessages() {
  const HWND self = handle();
  if (widget_ != nullptr && !is_child()) gtk_widget_hide(widget_);
  // Owned windows go before their owner.
  std::vector<HWND> owned;
  for (HWND other : ThreadTopLevels()) {
    std::shared_ptr<HostWindow> host = Local(other);
    if (host && host->owner() == self) owned.push_back(other);
  }
  // Each destroyed window leaves ThreadTopLevels in OnDestroyed, so this loop runs over the
  // collected handles instead of the live list.
  for (HWND other : owned) DestroyWindow(other);
  ForgetWindowInput(self);
}

void HostWindow::BetweenDestroyMessages() {
  // Copied, because each child erases itself from children_ in OnDestroyed.
  const std::vector<HWND> children = children_;
  for (HWND child : children) DestroyWindow(child);
}

void HostWindow::OnDestroyed() {
  const HWND self = handle();
  ForgetWindowInput(self);
  if (is_child()) {
    if (std::shared_ptr<HostWindow> up = From(parent())) {
      auto& list = up->children_;
      list.erase(std::remove(list.begin(), list.end(), self), list.end());
    }
  } else {
    auto& list = ThreadTopLevels();
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
  }
  if (im_ != nullptr) {
    // Detached while the widget still exists, as the context holds on to its window.
    gtk_im_context_set_client_window(im_, nullptr);
    g_object_unref(im_);
    im_ = nullptr;
  }
  if (edit_css_ != nullptr) {
    g_object_unref(edit_css_);
    edit_css_ = nullptr;
  }
  if (widget_ != nullptr) {
    GtkWidget* widget = widget_;
    // Cleared before the widget is destroyed: handlers that run during the destruction then find
    // neither a widget here nor a handle on the widget.
    widget_ = nullptr;
    fixed_ = nullptr;
    // Signals still being emitted on the widget keep it alive until they return.
    g_object_set_data(G_OBJECT(widget), "host-hwnd", nullptr);
    gtk_widget_destroy(widget);
    g_object_unref(widget);
  }
}

// Makes the record, then the handle, then the widget, and only then sends WM_NCCREATE,
// WM_NCCALCSIZE, WM_CREATE, WM_SIZE and WM_MOVE, so handlers can already use the window. Null when
// the class is unknown, no display opens, a child's parent is not a window of this thread, or a
// handler refuses or destroys the window.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param) {
  std::shared_ptr<const WindowClassInfo> window_class = FindWindowClass(className);
  if (!window_class || !EnsureToolkit()) return nullptr;
  if ((style & WS_CHILD) != 0 && !HostWindow::Local(parent)) return nullptr;
  MessageQueue::Current();
  // A default x discards y too: CW_USEDEFAULT with y = 40 gives (0, 0). The width does the same to
  // the height.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) width = height = 0;
  // WS_VISIBLE is held back, so that the ShowWindow call at the end finds a hidden window and goes
  // through the whole show sequence. The CREATESTRUCTW below still carries the style as asked.
  auto record = std::make_shared<HostWindow>(window_class, style & ~WS_VISIBLE, exStyle);
  record->set_rect(RECT{x, y, x + std::max(0, width), y + std::max(0, height)});
  if (windowName != nullptr) record->set_text(windowName);
  if (style & WS_CHILD) {
    record->parent_.store(parent);
    // For a child the menu argument carries its control id, which GetDlgCtrlID answers.
    record->id_.store(reinterpret_cast<LONG_PTR>(menu));
  } else if (std::shared_ptr<HostWindow> up = HostWindow::Local(parent)) {
    // The owner is always a top-level window.
    record->owner_.store(up->TopLevel());
  }
  // CreateNative stores the handle on the widget and in the window lists, so the record must be in
  // the table first.
  const HWND hwnd = WindowTable::Get().Add(record);
  if (!record->CreateNative(parent)) {
    WindowTable::Get().Remove(hwnd);
    return nullptr;
  }

  CREATESTRUCTW cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  NCCALCSIZE_PARAMS calc;
  calc.rgrc[0] = record->rect();
  // The rectangle is not read back: the client area is the whole window, whatever the handler
  // writes.
  SendMessage(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc.rgrc[0]));
  if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;
  // Read again, since the handlers above may have moved or sized the window. For 300 x 200 at (10,
  // 20), WM_SIZE carries 300 and 200, WM_MOVE carries 10 and 20.
  const RECT r = record->rect();
  SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right - r.left, r.bottom - r.top));
  SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
  if ((style & WS_VISIBLE) != 0 && IsWindow(hwnd)) {
    ShowWindow(hwnd, (style & WS_CHILD) ? SW_SHOWNA : SW_SHOW);
  }
  return IsWindow(hwnd) ? hwnd : nullptr;
}

// Answers whether the window was visible before, not whether the call worked. When the visibility
// does not change, the first block is skipped, but maximize, minimize and restore still take
// effect.
BOOL ShowWindow(HWND hwnd, int command) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  if (!host) return FALSE;
  const bool was_visible = (host->style() & WS_VISIBLE) != 0;
  const bool show = command != SW_HIDE;
  if (show != was_visible) {
    SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    // The handler may have destroyed the window; host keeps the record alive, but there is nothing
    // left to show.
    if (!IsWindow(hwnd)) return was_visible ? TRUE : FALSE;
    if (show) {
      host->style_.fetch_or(WS_VISIBLE);
    } else {
      host->style_.fetch_and(~WS_VISIBLE);
      ForgetWindowInput(hwnd);
    }
    const bool activate = command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_RESTORE ||
                          command == SW_SHOWMAXIMIZED;
    host->ShowNative(show, activate && !host->is_child());
    if (show && activate && !host->is_child() && (host->ex_style() & WS_EX_NOACTIVATE) == 0) {
      SetActiveWindow(hwnd);
    }
    if (show) InvalidateRect(hwnd, nullptr, TRUE);
  }
  // These calls only ask the window manager, which acts later, so iconic_ and zoomed_ are not
  // touched here; the counter records that a change was asked for by the program.
  if (!host->is_child() && host->widget() != nullptr) {
    GtkWindow* window = GTK_WINDOW(host->widget());
    switch (command) {
      case SW_MAXIMIZE:
        host->expected_state_changes_++;
        gtk_window_maximize(window);
        break;
      case SW_MINIMIZE:
      case SW_SHOWMINIMIZED:
      case SW_SHOWMINNOACTIVE:
        host->expected_state_changes_++;
        gtk_window_iconify(window);
        break;
      case SW_RESTORE:
        if (host->iconic_ || host->zoomed_) host->expected_state_changes_++;
        if (host->iconic_) gtk_window_deiconify(window);
        if (host->zoomed_) gtk_window_unmaximize(window);
        break;
      default:
        break;
    }
  }
  return was_visible ? TRUE : FALSE;
}

// A child is visible only if it and each ancestor up to the top-level window have WS_VISIBLE.
// Owners are not looked at, and an unknown handle ends in FALSE.
BOOL IsWindowVisible(HWND hwnd) {
  for (std::shared_ptr<HostWindow> host = HostWindow::From(hwnd); host;
       host = HostWindow::From(host->parent())) {
    if ((host->style() & WS_VISIBLE) == 0) return FALSE;
    if (!host->is_child()) return TRUE;
  }
  return FALSE;
}

BOOL IsIconic(HWND hwnd) {
  std::shared_ptr<HostWindow> host = HostWindow::From(hwnd);
  return host && host->iconic_ ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  std::shared_ptr<HostWindow> host = HostWindow::From(hwnd);
  return host && host->zoomed_ ? TRUE : FALSE;
}

// Follows parents, not owners: a popup owned by a window is not its child, and a window is not its
// own child.
BOOL IsChild(HWND parent, HWND child) {
  std::shared_ptr<HostWindow> host = HostWindow::From(child);
  while (host && host->is_child()) {
    if (host->parent() == parent) return TRUE;
    host = HostWindow::From(host->parent());
  }
  return FALSE;
}

HWND GetParent(HWND hwnd) {
  std::shared_ptr<HostWindow> host = HostWindow::From(hwnd);
  if (!host) return nullptr;
  if (host->is_child()) return host->parent();
  // The owner is answered only for WS_POPUP windows; GetWindow with GW_OWNER gives it for other
  // top-level windows as well.
  return (host->style() & WS_POPUP) ? host->owner() : nullptr;
}

// Changes the owner of a top-level window, which stays top-level; a child given as newParent is
// replaced by its top-level window. A null newParent clears the owner.
HWND SetParent(HWND hwnd, HWND newParent) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  if (!host || host->is_child()) return nullptr;  // children stay with their parent
  std::shared_ptr<HostWindow> owner = HostWindow::Local(newParent);
  const HWND previous = host->owner();
  host->owner_.store(owner ? owner->TopLevel() : nullptr);
  if (host->widget() != nullptr) {
    gtk_window_set_transient_for(GTK_WINDOW(host->widget()),
                                 owner ? owner->gtk_toplevel() : nullptr);
  }
  // The platform answers the desktop for a window that had no parent; null does here.
  return previous;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  if (!host) return nullptr;
  if (relation == GW_OWNER) return host->is_child() ? nullptr : host->owner();
  if (relation == GW_CHILD) return host->children_.empty() ? nullptr : host->children_.front();
  // Siblings run top first, so GW_HWNDNEXT goes downwards: in [A, B, C], next of B is C, previous
  // of B is A, and previous of A is null.
  std::vector<HWND> siblings;
  if (host->is_child()) {
    if (std::shared_ptr<HostWindow> up = HostWindow::Local(host->parent())) {
      siblings = up->children_;
    }
  } else {
    siblings = ThreadTopLevels();
  }
  if (siblings.empty()) return nullptr;
  auto at = std::find(siblings.begin(), siblings.end(), hwnd);
  switch (relation) {
    case GW_HWNDFIRST:
      return siblings.front();
    case GW_HWNDLAST:
      return siblings.back();
    case GW_HWNDNEXT:
      return at != siblings.end() && at + 1 != siblings.end() ? *(at + 1) : nullptr;
    case GW_HWNDPREV:
      return at != siblings.end() && at != siblings.begin() ? *(at - 1) : nullptr;
    default:
      return nullptr;
  }
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  if (!host) return FALSE;
  const bool was_disabled = (host->style() & WS_DISABLED) != 0;
  // Already in the asked state, so no WM_ENABLE is sent. The result tells whether the window was
  // disabled before: disabling a disabled window answers TRUE.
  if (was_disabled == !enable) return was_disabled ? TRUE : FALSE;
  const DWORD old_style = host->style();
  const DWORD new_style = enable ? (old_style & ~WS_DISABLED) : (old_style | WS_DISABLED);
  host->style_.store(new_style);
  host->ApplyStyle(old_style, new_style);
  SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return was_disabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  std::shared_ptr<HostWindow> host = HostWindow::From(hwnd);
  return host && (host->style() & WS_DISABLED) == 0 ? TRUE : FALSE;
}

// Reports the rect as stored, so set_rect has to come first. Nothing is moved here.
void NotifyPositionChanged(HWND hwnd, bool moved, bool sized) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  if (!host) return;
  const RECT r = host->rect();
  WINDOWPOS pos;
  pos.hwnd = hwnd;
  pos.x = r.left;
  pos.y = r.top;
  pos.cx = r.right - r.left;
  pos.cy = r.bottom - r.top;
  pos.flags = SWP_NOZORDER | SWP_NOACTIVATE | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE);
  SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  if (!host) return FALSE;
  const RECT old_rect = host->rect();
  WINDOWPOS pos;
  pos.hwnd = hwnd;
  pos.hwndInsertAfter = insertAfter;
  pos.x = (flags & SWP_NOMOVE) ? old_rect.left : x;
  pos.y = (flags & SWP_NOMOVE) ? old_rect.top : y;
  pos.cx = (flags & SWP_NOSIZE) ? old_rect.right - old_rect.left : std::max(0, cx);
  pos.cy = (flags & SWP_NOSIZE) ? old_rect.bottom - old_rect.top : std::max(0, cy);
  pos.flags = flags;
  if ((flags & SWP_NOSENDCHANGING) == 0) {
    // The handler may change the position, size and flags in pos, so the code below reads pos and
    // no longer the arguments.
    SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if (!IsWindow(hwnd)) return FALSE;
  }
  const RECT new_rect{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
  // Judged by the numbers, not by the flags: asking for the present place and size counts as
  // neither moved nor sized, and no WM_WINDOWPOSCHANGED follows.
  const bool moved = new_rect.left != old_rect.left || new_rect.top != old_rect.top;
  const bool sized = (new_rect.right - new_rect.left) != (old_rect.right - old_rect.left) ||
                     (new_rect.bottom - new_rect.top) != (old_rect.bottom - old_rect.top);
  host->set_rect(new_rect);
  host->MoveNative(new_rect, moved, sized);
  if ((pos.flags & SWP_NOZORDER) == 0 && !host->is_child() && host->widget() != nullptr) {
    GtkWindow* window = GTK_WINDOW(host->widget());
    const HWND after = pos.hwndInsertAfter;
    if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
      const DWORD old_ex = host->ex_style();
      const DWORD new_ex =
          after == HWND_TOPMOST ? (old_ex | WS_EX_TOPMOST) : (old_ex & ~WS_EX_TOPMOST);
      // Written directly, so unlike SetLongPtr this sends no style messages. ApplyExStyle does the
      // raising and reordering.
      host->ex_style_.store(new_ex);
      host->ApplyExStyle(old_ex, new_ex);
    } else if (after == HWND_BOTTOM) {
      if (GdkWindow* gdk = host->gdk_window()) gdk_window_lower(gdk);
    } else {
      if (GdkWindow* gdk = host->gdk_window()) gdk_window_raise(gdk);
      RaiseInThreadOrder(hwnd);
      RaiseOwnedAbove(hwnd);
    }
    (void)window;
  }
  if (pos.flags & SWP_SHOWWINDOW) {
    ShowWindow(hwnd, (pos.flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  } else if (pos.flags & SWP_HIDEWINDOW) {
    ShowWindow(hwnd, SW_HIDE);
  }
  if (!IsWindow(hwnd)) return TRUE;
  if (moved || sized) {
    // The flags now tell what really happened. A window at (10, 10) of 100 x 50, set to the same
    // place with width 120, reports SWP_NOMOVE without SWP_NOSIZE.
    pos.flags = (pos.flags & ~(SWP_NOMOVE | SWP_NOSIZE)) | (moved ? 0 : SWP_NOMOVE) |
                (sized ? 0 : SWP_NOSIZE);
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  }
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL SetForegroundWindow(HWND hwnd) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  if (!host) return FALSE;
  // A child handle stands for its top-level window, the one that can be activated.
  std::shared_ptr<HostWindow> top = HostWindow::Local(host->TopLevel());
  if (!top || top->widget() == nullptr) return FALSE;
  gtk_window_present(GTK_WINDOW(top->widget()));
  RaiseInThreadOrder(top->handle());
  RaiseOwnedAbove(top->handle());
  SetActiveWindow(top->handle());
  return TRUE;
}

BOOL BringWindowToTop(HWND hwnd) { return SetForegroundWindow(hwnd); }

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  std::shared_ptr<HostWindow> host = HostWindow::From(hwnd);
  if (!host || rect == nullptr) return FALSE;
  // rect() of a child is relative to its parent, so only the size is taken from it; the corner
  // comes from ScreenOrigin.
  const RECT own = host->rect();
  const POINT origin = host->ScreenOrigin();
  *rect = RECT{origin.x, origin.y, origin.x + (own.right - own.left),
               origin.y + (own.bottom - own.top)};
  return TRUE;
}

// The same size as the window rect, because host windows have no frame of their own.
BOOL GetClientRect(HWND hwnd, RECT* rect) {
  std::shared_ptr<HostWindow> host = HostWindow::From(hwnd);
  if (!host || rect == nullptr) return FALSE;
  const RECT own = host->rect();
  *rect = RECT{0, 0, own.right - own.left, own.bottom - own.top};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  std::shared_ptr<HostWindow> host = HostWindow::From(hwnd);
  if (!host || point == nullptr) return FALSE;
  const POINT origin = host->ScreenOrigin();
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  std::shared_ptr<HostWindow> host = HostWindow::From(hwnd);
  if (!host || point == nullptr) return FALSE;
  const POINT origin = host->ScreenOrigin();
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

// Null stands for the screen. From a window at (100, 50) to one at (30, 20) the shift is (70, 30),
// so (5, 5) becomes (75, 35). The result packs the shift; 0 means a bad handle, but also two equal
// origins.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT from_origin{0, 0};
  POINT to_origin{0, 0};
  if (from != nullptr && !ClientToScreen(from, &from_origin)) return 0;
  if (to != nullptr && !ClientToScreen(to, &to_origin)) return 0;
  const int dx = from_origin.x - to_origin.x;
  const int dy = from_origin.y - to_origin.y;
  for (UINT i = 0; points != nullptr && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return static_cast<int>(MAKELPARAM(dx, dy));
}

namespace {

bool ContainsScreenPoint(const HostWindow& host, POINT point) {
  if ((host.style() & WS_VISIBLE) == 0) return false;
  RECT r;
  if (!GetWindowRect(host.handle(), &r)) return false;
  // Right and bottom edges are outside: a window from x = 10 to 110 contains 109 but not 110.
  if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) {
    return false;
  }
  if (host.shape_) {
    // The window region starts at the window's own corner, hence the subtraction. Points cut away
    // by it fall through to whatever lies below.
    return cairo_region_contains_point(host.shape_.get(), point.x - r.left, point.y - r.top);
  }
  return true;
}

// The first match in children_ wins, as the list runs top first. Without a matching child the
// answer is the host itself, which the caller has already tested.
HWND DeepestAt(const HostWindow& host, POINT point) {
  for (HWND child : host.children_) {
    std::shared_ptr<HostWindow> inner = HostWindow::Local(child);
    if (inner && ContainsScreenPoint(*inner, point)) return DeepestAt(*inner, point);
  }
  return host.handle();
}

}  // namespace

HWND WindowFromPoint(POINT point) {
  for (HWND top : ThreadTopLevels()) {
    std::shared_ptr<HostWindow> host = HostWindow::Local(top);
    // A minimized window may still have WS_VISIBLE and its old rect, so it is skipped explicitly.
    if (host && !host->iconic_ && ContainsScreenPoint(*host, point)) {
      return DeepestAt(*host, point);
    }
  }
  return nullptr;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!IsWindow(hwnd)) return FALSE;
  // Sent as a message, so the window procedure can store the text its own way. Null text is passed
  // as an empty string.
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE
                                                                                       : FALSE;
}

int GetWindowTextW(HWND hwnd, wchar_t* buf, int size) {
  if (buf == nullptr || size <= 0) return 0;
  // Leaves a valid empty string even when the message goes unanswered.
  buf[0] = L'\0';
  return static_cast<int>(
      SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buf)));
}

int GetWindowTextLengthW(HWND hwnd) {
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

std::wstring GetWindowTextString(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  if (length <= 0) return std::wstring();
  // One more than the length, for the terminator. Resizing to the count really copied drops it
  // again: for "hello", 6 characters are reserved and 5 remain.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
  return text;
}

LONG GetWindowLongW(HWND hwnd, int index) {
  return static_cast<LONG>(GetWindowLongPtr(hwnd, index));
}

// WS_POPUP is 0x80000000, a negative LONG. Through DWORD it widens to 0x80000000 in a 64-bit
// LONG_PTR; directly it would become 0xFFFFFFFF80000000.
LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  // Style words are unsigned; keep their high bit out of the sign extension.
  const LONG_PTR wide = (index == GWL_STYLE || index == GWL_EXSTYLE)
                            ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                            : static_cast<LONG_PTR>(value);
  return static_cast<LONG>(SetWindowLongPtr(hwnd, index, wide));
}

int GetDlgCtrlID(HWND hwnd) {
  std::shared_ptr<HostWindow> host = HostWindow::From(hwnd);
  return host && host->is_child() ? static_cast<int>(host->id_.load()) : 0;
}
