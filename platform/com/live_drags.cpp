/*
 * Keeps a table of this process's running drags, keyed by target name. BeginLiveDrag adds an entry
 * and takes a reference on the data object; EndLiveDrag must follow with the same name to give it
 * back. The lookups by name or context hand out pointers into the table, which hold until that
 * entry is removed.
 */
#include "platform/com/live_drags.h"

#include <sys/random.h>

#include <cstdio>
#include <map>

namespace {

const std::string kTokenPrefix = "application/x-cx-drag-";

std::map<std::string, LiveDrag>& Drags() {
  static std::map<std::string, LiveDrag> drags;
  return drags;
}

std::string NewToken() {
  unsigned char random[16] = {};
  size_t got = 0;
  while (got < sizeof random) {
    // getrandom may fill only part of the buffer or be interrupted by a signal, so the loop asks
    // again for the rest.
    ssize_t n = getrandom(random + got, sizeof random - got, 0);
    if (n > 0) got += static_cast<size_t>(n);
  }
  std::string hex;
  char digits[3];
  for (unsigned char byte : random) {
    std::snprintf(digits, sizeof digits, "%02x", byte);
    hex += digits;
  }
  return hex;
}

}  // namespace

std::string BeginLiveDrag(IDataObject* data, GtkWidget* source) {
  std::string name;
  do {
    name = kTokenPrefix + NewToken();
  } while (Drags().count(name));
  data->AddRef();
  Drags()[name] = LiveDrag{data, source};
  return name;
}

void EndLiveDrag(const std::string& target_name) {
  auto found = Drags().find(target_name);
  if (found == Drags().end()) return;
  IDataObject* data = found->second.data;
  // The entry goes first, since Release may destroy the object and no lookup may find it after
  // that.
  Drags().erase(found);
  data->Release();
}

LiveDrag* FindLiveDragByName(const std::string& target_name) {
  auto found = Drags().find(target_name);
  return found == Drags().end() ? nullptr : &found->second;
}

LiveDrag* FindLiveDrag(GdkDragContext* context) {
  GtkWidget* source = gtk_drag_get_source_widget(context);
  if (!source) return nullptr;  // not a drag of this process
  for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next) {
    gchar* name = gdk_atom_name(GDK_POINTER_TO_ATOM(t->data));
    LiveDrag* drag = name ? FindLiveDragByName(name) : nullptr;
    g_free(name);
    // The name alone is not enough: the drag must also come from the widget recorded for it.
    if (drag && drag->source == source) return drag;
  }
  return nullptr;
}

bool IsLiveDragData(const IDataObject* data) {
  if (!data) return false;
  for (const auto& [name, drag] : Drags())
    if (drag.data == data) return true;
  return false;
}
