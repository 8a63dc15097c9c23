#pragma once

#include <gtk/gtk.h>

// Runs a GTK dialog inside the program's own modal loop (not gtk_dialog_run), so timers,
// posted messages and cross-thread sends keep running while it is open; no toolkit grab is
// taken, so the program's other windows keep working too. UI thread only. Shows the dialog and
// answers its response (GTK_RESPONSE_DELETE_EVENT when closed; GTK_RESPONSE_NONE when the
// program was asked to quit meanwhile, the quit being kept for the outer loop).
gint RunDialogInModalLoop(GtkDialog* dialog);
