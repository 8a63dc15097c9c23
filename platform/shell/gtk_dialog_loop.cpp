/*
 * Shows a GTK dialog and runs the modal loop until the response handler marks the shared Outcome
 * as answered.
 */
#include "platform/shell/gtk_dialog_loop.h"

#include "platform/win/dialog.h"

namespace {

struct Outcome {
  bool answered = false;
  gint response = GTK_RESPONSE_NONE;
};

void OnResponse(GtkDialog*, gint response, gpointer data) {
  auto* outcome = static_cast<Outcome*>(data);
  outcome->answered = true;
  outcome->response = response;
}

}  // namespace

gint RunDialogInModalLoop(GtkDialog* dialog) {
  Outcome outcome;
  const gulong handler = g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), &outcome);
  gtk_widget_show(GTK_WIDGET(dialog));
  gtk_window_present(GTK_WINDOW(dialog));
  RunModalLoop([&] { return outcome.answered; });
  // The handler points at the local outcome, so it must be disconnected before this function
  // returns; the dialog itself is not destroyed here.
  g_signal_handler_disconnect(dialog, handler);
  return outcome.answered ? outcome.response : GTK_RESPONSE_NONE;
}
