/*
 * Checks GDK's owner window; no known owner counts as not held.
 */
#include "platform/com/selection_owner.h"

bool SelectionHeldByThisProcess(GdkAtom selection) {
  GdkWindow* owner = gdk_selection_owner_get(selection);
  return owner && gdk_window_get_window_type(owner) != GDK_WINDOW_FOREIGN;
}
