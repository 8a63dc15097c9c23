/*
 * Builds a GTK dialog and runs it in the modal loop, ignoring how it was closed, since OK is its
 * only button.
 */
#include "platform/shell/message_box.h"

#include <gtk/gtk.h>

#include "platform/shell/gtk_dialog_loop.h"

#include <memory>

namespace {

// GTK itself holds a reference to a top-level window, so it has to be destroyed; dropping a
// reference would not close it.
struct WidgetDestroyer {
  void operator()(GtkWidget* widget) const { gtk_widget_destroy(widget); }
};

}  // namespace

bool ShowMessageBoxOk(const std::string& text, const std::string& caption) {
  if (!gtk_init_check(nullptr, nullptr)) return false;
  // The text goes in as an argument, never as the format.
  std::unique_ptr<GtkWidget, WidgetDestroyer> dialog(
      gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_OTHER,
                             GTK_BUTTONS_OK, "%s", text.c_str()));
  gtk_window_set_title(GTK_WINDOW(dialog.get()), caption.c_str());
  gtk_window_set_position(GTK_WINDOW(dialog.get()), GTK_WIN_POS_CENTER);
  RunDialogInModalLoop(GTK_DIALOG(dialog.get()));
  return true;
}
