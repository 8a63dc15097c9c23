// The EDIT class: a single-line GtkEntry inside its dialog's window, speaking the platform's
// edit messages and notifications.

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/gfx/gdi_objects.h"
#include "platform/win/host_window.h"
#include "platform/win/host_window_record.h"
#include "platform/win/message_loop.h"
#include "platform/win/win_messages.h"
#include "platform/win/window_input.h"

namespace {

// Sent rather than posted, so the parent has dealt with the code before the caller goes on. The
// parent may destroy the edit meanwhile; callers in message and signal handlers hold a shared_ptr,
// which keeps the object itself alive.
void Notify(HostWindow& edit, WORD code) {
  SendMessage(edit.parent(), WM_COMMAND,
              MAKEWPARAM(static_cast<int>(edit.id_.load()), static_cast<int>(code)),
              reinterpret_cast<LPARAM>(edit.handle()));
}

// Builds the complete rule each time, so that ApplyCss can tell by comparing two strings whether
// anything changed.
std::string CssText(const HostWindow& edit, const GdiDC& colours) {
  std::string css = "entry { min-height: 0; padding: 0 1px; border: none; box-shadow: none; ";
  char buffer[160];
  std::snprintf(buffer, sizeof(buffer), "color: rgb(%d,%d,%d); ", GetRValue(colours.text_color),
                GetGValue(colours.text_color), GetBValue(colours.text_color));
  css += buffer;
  if (colours.bk_mode == OPAQUE) {
    std::snprintf(buffer, sizeof(buffer), "background: rgb(%d,%d,%d); ",
                  GetRValue(colours.bk_color), GetGValue(colours.bk_color),
                  GetBValue(colours.bk_color));
    css += buffer;
  } else {
    css += "background: transparent; ";
  }
  if (edit.edit_font_ != nullptr) {
    const LOGFONTW& font = edit.edit_font_->logfont;
    // A face name may fill the whole array with no terminator, so the search for its end stops at
    // LF_FACESIZE.
    std::wstring face(font.lfFaceName,
                      std::find(font.lfFaceName, font.lfFaceName + LF_FACESIZE, L'\0'));
    // Quotes and backslashes would end the family name early.
    face.erase(std::remove_if(face.begin(), face.end(),
                              [](wchar_t c) { return c == L'"' || c == L'\\' || c < 0x20; }),
               face.end());
    if (!face.empty()) css += "font-family: \"" + ToUtf8(face) + "\"; ";
    // The sign is dropped: heights of -13 and 13 both give 13px. Zero adds no size and leaves the
    // toolkit's own.
    if (font.lfHeight != 0) {
      std::snprintf(buffer, sizeof(buffer), "font-size: %dpx; ",
                    font.lfHeight < 0 ? -font.lfHeight : font.lfHeight);
      css += buffer;
    }
    // Zero means no preference and adds nothing. Other weights are held to 100..900, so 1000
    // becomes 900.
    if (font.lfWeight > 0) {
      std::snprintf(buffer, sizeof(buffer), "font-weight: %d; ",
                    std::clamp(static_cast<int>(font.lfWeight), 100, 900));
      css += buffer;
    }
  }
  css += "}";
  return css;
}

void ApplyCss(HostWindow& edit, const GdiDC& colours) {
  std::string css = CssText(edit, colours);
  // Reached from every draw: reloading an unchanged style would invalidate the widget and ask for
  // yet another draw. With no widget the text is not recorded either, so a later call still
  // applies it.
  if (css == edit.edit_css_text_ || edit.widget() == nullptr) return;
  edit.edit_css_text_ = std::move(css);
  // One provider per edit, added to that widget's own style context, so the "entry" rule doesn't
  // touch other entries. Later loads replace its contents.
  if (edit.edit_css_ == nullptr) {
    edit.edit_css_ = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(edit.widget()),
                                   GTK_STYLE_PROVIDER(edit.edit_css_),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  gtk_css_provider_load_from_data(edit.edit_css_, edit.edit_css_text_.c_str(), -1, nullptr);
}

// The parent chooses the colours before each paint.
gboolean OnEditDraw(GtkWidget* widget, cairo_t*, gpointer) {
  const auto hwnd = static_cast<HWND>(g_object_get_data(G_OBJECT(widget), "host-hwnd"));
  std::shared_ptr<HostWindow> edit = HostWindow::Local(hwnd);
  if (!edit) return FALSE;
  GdiDC colours;
  // The parent writes its choice into this local object, which is valid only during the send. If
  // it leaves the mode alone, the background stays transparent. The message's return value is not
  // used.
  colours.bk_mode = TRANSPARENT;
  SendMessage(edit->parent(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(&colours),
              reinterpret_cast<LPARAM>(hwnd));
  // The parent's handler may have destroyed the window during the send.
  if (IsWindow(hwnd)) ApplyCss(*edit, colours);
  return FALSE;
}

void OnEditChanged(GtkEditable* editable, gpointer) {
  const auto hwnd = static_cast<HWND>(g_object_get_data(G_OBJECT(editable), "host-hwnd"));
  std::shared_ptr<HostWindow> edit = HostWindow::Local(hwnd);
  // The flag is up while WM_SETTEXT fills the entry; that case sends its own EN_CHANGE, and
  // without the flag the parent would hear of the change again.
  if (!edit || edit->edit_silent_) return;
  // Stored before the notification, so a parent that reads the text while handling EN_CHANGE gets
  // the new one.
  edit->set_text(FromUtf8(gtk_entry_get_text(GTK_ENTRY(editable))));
  Notify(*edit, EN_CHANGE);
}

gboolean OnEditFocusIn(GtkWidget* widget, GdkEventFocus*, gpointer) {
  const auto hwnd = static_cast<HWND>(g_object_get_data(G_OBJECT(widget), "host-hwnd"));
  // Toolkit focus and window focus each pull the other along. This test and the one in WM_SETFOCUS
  // stop them from going round in circles.
  if (hwnd != nullptr && GetFocus() != hwnd) SetFocus(hwnd);
  return FALSE;
}

// Focus alone selects nothing in the platform's edit, from the keyboard, a click or the
// window's first focus. Here a selection would also take the desktop's primary selection from
// its holder, so a middle-click paste into the field would find the field's own text instead.
void OnEditGrabFocus(GtkWidget* widget, gpointer) {
  // Connected handlers run before GtkEntry's default one, which would select the text; stopping
  // the emission keeps it from running.
  g_signal_stop_emission_by_name(widget, "grab-focus");
  gtk_entry_grab_focus_without_selecting(GTK_ENTRY(widget));
}

}  // namespace

// The widget must already exist. The style applied at the end uses default colours until the first
// draw asks the parent.
void ConnectEditSignals(HostWindow& edit) {
  GtkWidget* widget = edit.widget();
  g_signal_connect(widget, "grab-focus", G_CALLBACK(OnEditGrabFocus), nullptr);
  g_signal_connect(widget, "draw", G_CALLBACK(OnEditDraw), nullptr);
  g_signal_connect(widget, "changed", G_CALLBACK(OnEditChanged), nullptr);
  g_signal_connect(widget, "focus-in-event", G_CALLBACK(OnEditFocusIn), nullptr);
  ApplyCss(edit, GdiDC{});
}

LRESULT EditWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<HostWindow> edit = HostWindow::Local(hwnd);
  if (!edit) return 0;
  GtkWidget* widget = edit->widget();
  switch (message) {
    case WM_SETTEXT: {
      // A null pointer clears the text.
      std::wstring text = lParam != 0 ? reinterpret_cast<const wchar_t*>(lParam) : L"";
      edit->set_text(text);
      if (widget != nullptr) {
        edit->edit_silent_ = true;
        gtk_entry_set_text(GTK_ENTRY(widget), ToUtf8(text).c_str());
        edit->edit_silent_ = false;
      }
      // The platform's edit reports a change for every text set, before SetWindowText returns.
      Notify(*edit, EN_CHANGE);
      return TRUE;
    }
    case WM_SETFONT:
      // Only the pointer is kept, so the font must outlive its use here. WM_GETFONT hands the same
      // pointer back.
      edit->edit_font_ = reinterpret_cast<HFONT>(wParam);
      ApplyCss(*edit, GdiDC{});
      if (lParam && widget != nullptr) gtk_widget_queue_draw(widget);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(edit->edit_font_);
    case EM_SETSEL:
      if (widget != nullptr) {
        // A negative end means the end of the text to GTK, so 0 and -1 select everything.
        gtk_editable_select_region(GTK_EDITABLE(widget), static_cast<gint>(wParam),
                                   static_cast<gint>(lParam));
      }
      return 0;
    case EM_GETSEL: {
      gint start = 0;
      gint end = 0;
      if (widget != nullptr) {
        // Without a selection both ends report the caret: at position 4 the answer is 4 and 4.
        if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(widget), &start, &end)) {
          start = end = gtk_editable_get_position(GTK_EDITABLE(widget));
        }
      }
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
      // The packed result has 16 bits for each end; the optional pointers above receive the full
      // values.
      return MAKELPARAM(start, end);
    }
    case EM_LIMITTEXT:
      // Zero removes the limit.
      if (widget != nullptr) gtk_entry_set_max_length(GTK_ENTRY(widget), static_cast<gint>(wParam));
      return 0;
    case EM_SETREADONLY:
      // The senses are opposite: a nonzero wParam means read-only, so the entry becomes editable
      // only for zero.
      if (widget != nullptr) gtk_editable_set_editable(GTK_EDITABLE(widget), wParam == 0);
      return TRUE;
    case WM_SETFOCUS:
      if (widget != nullptr && !gtk_widget_has_focus(widget)) gtk_widget_grab_focus(widget);
      Notify(*edit, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // Focus moving to another window of ours takes the toolkit focus off the entry; a
      // deactivated window keeps it for when it comes back.
      if (wParam != 0 && widget != nullptr && gtk_widget_has_focus(widget)) {
        if (GtkWindow* window = edit->gtk_toplevel()) gtk_window_set_focus(window, nullptr);
      }
      Notify(*edit, EN_KILLFOCUS);
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // Answered here so that the wheel does not go on to default processing.
      return 0;
    case WM_GETDLGCODE:
      // Asks the dialog's keyboard handling to leave characters and arrows to the edit, and tells
      // it that EM_SETSEL is understood. Tab is not claimed, so it can still move between
      // controls.
      return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}
