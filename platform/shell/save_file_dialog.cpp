/*
 * Builds a GTK save chooser, places it over the owner's top-level window when there is one, runs
 * it in the modal loop and turns the chosen file name into a wide path. Scope-bound helpers
 * destroy the widget, free GTK's string and give the owner its input back, so the early returns
 * need no clean-up of their own. Cancelling and failing both come back as an empty path.
 */
#include "platform/shell/save_file_dialog.h"
#include "platform/shell/gtk_dialog_loop.h"
#include "platform/shell/shell_text.h"
#include "platform/win/host_widget.h"
#include "platform/win/win.h"

#include <gtk/gtk.h>

#include <memory>

namespace {

struct WidgetDestroyer {
  void operator()(GtkWidget* widget) const { gtk_widget_destroy(widget); }
};

struct GFreer {
  void operator()(gchar* text) const { g_free(text); }
};

// The owner takes no input while the dialog runs, as under any modal dialog.
class OwnerDisabled {
 public:
  // An owner that is already disabled is not recorded, so the destructor leaves it disabled
  // instead of enabling a window that someone else has blocked.
  explicit OwnerDisabled(HWND owner)
      : owner_(owner != nullptr && IsWindowEnabled(owner) ? owner : nullptr) {
    if (owner_ != nullptr) EnableWindow(owner_, FALSE);
  }
  ~OwnerDisabled() {
    // The modal loop keeps serving messages, so the owner may have been destroyed meanwhile.
    if (owner_ != nullptr && IsWindow(owner_)) EnableWindow(owner_, TRUE);
  }
  OwnerDisabled(const OwnerDisabled&) = delete;
  OwnerDisabled& operator=(const OwnerDisabled&) = delete;

 private:
  HWND owner_;
};

}  // namespace

std::wstring GetSaveFileName(const std::wstring& initial_name,
                             const std::wstring& default_extension, HWND owner) {
  if (!gtk_init_check(nullptr, nullptr)) return {};
  std::unique_ptr<GtkWidget, WidgetDestroyer> dialog(
      gtk_file_chooser_dialog_new(nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
                                  GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_current_name(chooser, shell_text::ToUtf8(initial_name).c_str());
  gtk_window_set_position(GTK_WINDOW(dialog.get()), GTK_WIN_POS_CENTER);
  if (GtkWidget* owner_widget = owner != nullptr ? HostWidgetOf(owner) : nullptr) {
    GtkWidget* top = gtk_widget_get_toplevel(owner_widget);
    if (GTK_IS_WINDOW(top)) {
      gtk_window_set_transient_for(GTK_WINDOW(dialog.get()), GTK_WINDOW(top));
      gtk_window_set_position(GTK_WINDOW(dialog.get()), GTK_WIN_POS_CENTER_ON_PARENT);
    }
  }

  gint response = GTK_RESPONSE_CANCEL;
  {
    // The inner scope enables the owner again before the dialog widget is destroyed at return.
    OwnerDisabled disabled(owner);
    response = RunDialogInModalLoop(GTK_DIALOG(dialog.get()));
  }
  if (response != GTK_RESPONSE_ACCEPT) return {};
  std::unique_ptr<gchar, GFreer> chosen(gtk_file_chooser_get_filename(chooser));
  if (!chosen) return {};
  std::wstring path = shell_text::FromUtf8(chosen.get());
  const size_t slash = path.rfind(L'/');
  const std::wstring name = path.substr(slash == std::wstring::npos ? 0 : slash + 1);
  // Only the last path component is searched, so a dot in a folder name does not count:
  // "/a.b/report" with "txt" becomes "/a.b/report.txt", while "report.md" stays as it is.
  if (!default_extension.empty() && name.find(L'.') == std::wstring::npos) {
    path += L"." + default_extension;
  }
  return path;
}
