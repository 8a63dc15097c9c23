#include "platform/com/clipboard_query.h"

#include <gtk/gtk.h>

BOOL IsClipboardFormatAvailable(UINT format) {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  GdkAtom* atoms = nullptr;
  gint count = 0;
  if (format == 0 || !gtk_clipboard_wait_for_targets(clipboard, &atoms, &count)) return FALSE;
  bool offered = false;
  for (gint i = 0; i < count && !offered; ++i) {
    gchar* name = gdk_atom_name(atoms[i]);
    offered = FormatForTarget(name) == format;
    g_free(name);
  }
  g_free(atoms);
  return offered ? TRUE : FALSE;
}
