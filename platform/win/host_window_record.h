#pragma once

// The record behind a host window (internal to platform/win): its class, styles, geometry, text,
// native widgets and paint state. Owner thread only, except the fields marked otherwise.

#include <gtk/gtk.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/ime.h"
#include "platform/win/screen_upload.h"
#include "platform/win/window_class_registry.h"

struct GdiFont;
using HFONT = GdiFont*;
#include "platform/win/window_table.h"

struct CairoSurfaceRelease {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfaceHolder = std::unique_ptr<cairo_surface_t, CairoSurfaceRelease>;
struct CairoRegionRelease {
  void operator()(cairo_region_t* r) const { cairo_region_destroy(r); }
};
using RegionHolder = std::unique_ptr<cairo_region_t, CairoRegionRelease>;

// What a dialog window keeps besides a plain window.
struct DialogState {
  DLGPROC proc = nullptr;
  std::atomic<LONG_PTR> msg_result{0};
  bool modal = false;
  bool ended = false;
  INT_PTR end_result = 0;
  HWND disabled_owner = nullptr;  // enabled again when the modal dialog ends
  HWND saved_focus = nullptr;     // the child that had the focus when the dialog was deactivated
};

class HostWindow : public WindowRecord {
 public:
  HostWindow(std::shared_ptr<const WindowClassInfo> window_class, DWORD style, DWORD ex_style);
  ~HostWindow() override;

  // Any thread: the host record of hwnd, null when hwnd is not a host window.
  static std::shared_ptr<HostWindow> From(HWND hwnd);
  // The host record of hwnd when it belongs to the calling thread, else null.
  static std::shared_ptr<HostWindow> Local(HWND hwnd);

  LONG_PTR GetLongPtr(int index) const override;
  LONG_PTR SetLongPtr(int index, LONG_PTR value) override;
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL TranslateKey(const MSG& msg) override;
  void BeforeDestroyMessages() override;
  void BetweenDestroyMessages() override;
  void OnDestroyed() override;

  const WindowClassInfo& window_class() const { return *class_; }
  std::shared_ptr<const WindowClassInfo> class_ptr() const { return class_; }
  bool is_child() const { return (style() & 0x40000000) != 0; }
  bool is_edit() const { return class_->kind == WindowClassKind::kEdit; }
  bool is_dialog() const { return class_->kind == WindowClassKind::kDialog; }
  DWORD style() const { return style_.load(); }
  DWORD ex_style() const { return ex_style_.load(); }
  bool layered() const { return (ex_style() & 0x00080000) != 0; }

  // Any thread: geometry. Top-level windows keep their screen rectangle, children their
  // rectangle in the parent's client area.
  RECT rect() const;
  void set_rect(const RECT& rect);
  // Any thread: the client origin on the screen.
  POINT ScreenOrigin() const;
  std::wstring text() const;
  void set_text(std::wstring text);

  HWND parent() const { return parent_.load(); }
  HWND owner() const { return owner_.load(); }
  HWND TopLevel() const;

  // Applies a new style / extended style word to the native window.
  void ApplyStyle(DWORD old_style, DWORD new_style);
  void ApplyExStyle(DWORD old_ex, DWORD new_ex);

  // Native side (host_window.cpp).
  bool CreateNative(HWND parent_or_owner);
  void MoveNative(const RECT& rect, bool moved, bool sized);
  void ShowNative(bool show, bool activate);
  GtkWidget* widget() const { return widget_; }
  GtkWidget* fixed() const { return fixed_; }
  GdkWindow* gdk_window() const;
  // The toplevel GtkWindow this window lives in.
  GtkWindow* gtk_toplevel() const;

  std::atomic<DWORD> style_;
  std::atomic<DWORD> ex_style_;
  std::atomic<LONG_PTR> id_{0};
  std::atomic<HWND> parent_{nullptr};
  std::atomic<HWND> owner_{nullptr};
  std::atomic<bool> iconic_{false};
  std::atomic<bool> zoomed_{false};
  std::vector<HWND> children_;  // WS_CHILD windows, top of the stacking order first

  // Paint state (window_paint.cpp).
  SurfaceHolder back_buffer_;
  RegionHolder update_;
  bool erase_ = false;
  bool in_paint_ = false;     // inside the toolkit's draw, sending WM_PAINT
  bool paint_taken_ = false;  // BeginPaint took the update region during that WM_PAINT
  RegionHolder moved_;        // scrolled in the back buffer, valid, not on the screen yet
  RegionHolder shape_;
  // The bounding shape last given to bounding_window_ (layered_shape.cpp); null for none.
  RegionHolder bounding_shape_;
  GdkWindow* bounding_window_ = nullptr;
  SurfaceHolder layered_frame_;
  ScreenStaging staging_;
  BYTE layered_alpha_ = 255;
  bool has_layered_attributes_ = false;
  DWORD layered_key_ = 0;
  BYTE layered_attr_alpha_ = 255;
  DWORD layered_flags_ = 0;

  // Window-manager state the host asked for itself (host_events.cpp).
  int expected_state_changes_ = 0;
  bool syscommand_defaulted_ = false;
  bool wm_command_pending_ = false;

  // Built-in classes.
  std::unique_ptr<DialogState> dialog_;
  GtkCssProvider* edit_css_ = nullptr;
  HFONT edit_font_ = nullptr;
  std::string edit_css_text_;
  bool edit_silent_ = false;  // changes made by the host itself while it sends its own EN_CHANGE

  // Top-level windows: the input method, whether ImmAssociateContext took it away, and the
  // last candidate and composition placements (ime.cpp).
  GtkIMContext* im_ = nullptr;
  bool im_taken_ = false;
  bool im_has_candidate_ = false;
  CANDIDATEFORM im_candidate_;
  bool im_has_composition_ = false;
  COMPOSITIONFORM im_composition_;

 private:
  std::shared_ptr<const WindowClassInfo> class_;
  mutable std::mutex mutex_;
  RECT rect_;          // guarded by mutex_
  std::wstring text_;  // guarded by mutex_
  GtkWidget* widget_ = nullptr;
  GtkWidget* fixed_ = nullptr;
};

// host_events.cpp: connects the GDK event handlers of a window's widget.
void ConnectHostEvents(HostWindow& window);
// host_events.cpp: the input method follows the realised window.
void AttachInputMethod(HostWindow& window);
// host_events.cpp: the draw handler of a toplevel / child widget (window_paint.cpp).
gboolean DrawHostWindow(HWND hwnd, cairo_t* cr);

// edit_control.cpp: the entry's own signals.
void ConnectEditSignals(HostWindow& edit);

// window_input.cpp: forgets a window in the input state (focus, capture, tracking, activation).
void ForgetWindowInput(HWND hwnd);

// The host windows of the calling thread that are not children, top of our stacking order
// first (raised when shown, activated or moved to the top).
std::vector<HWND>& ThreadTopLevels();
void RaiseInThreadOrder(HWND hwnd);
// Raises the shown windows owned by owner (and theirs) above it, as the platform keeps them.
void RaiseOwnedAbove(HWND owner);

// Sends WM_WINDOWPOSCHANGED for a change that has already happened (position and / or size),
// as SetWindowPos and the window manager's moves do.
void NotifyPositionChanged(HWND hwnd, bool moved, bool sized);

// Makes sure GTK is up on this thread (first host window); false without a display.
bool EnsureToolkit();

// UTF-8 <-> wide text at the toolkit's boundary.
std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const char* text);
