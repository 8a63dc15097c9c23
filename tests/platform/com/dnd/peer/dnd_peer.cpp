// Another program on the display for the drag-and-drop tests: a GTK window that either starts a
// drag of one target (the bytes of a file) when pressed, or takes drops of the targets it is
// told. It reports on stdout, one line per event:
//   ready                      mapped and waiting
//   end <ok 0|1> <action>      as a source: how its drag ended (action: GdkDragAction bits)
//   sent <target>              as a source: the target asked for that target's data
//   delete                     as a source: the target told it to delete the dragged data
//   got <target> <hex bytes>   as a target: what was dropped on it
// Usage: dnd_peer source X Y TARGET FILE [TARGET FILE]...
//        dnd_peer target X Y TARGET...  (the first offered of these is taken)

#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_offered;  // per target number: the bytes served
std::vector<std::string> g_wanted;
bool g_failed = false;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

gboolean QuitSoon(gpointer) {
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

void OnDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint info, guint,
               gpointer) {
  if (info >= g_offered.size()) return;
  gchar* target = gdk_atom_name(gtk_selection_data_get_target(selection));
  Say(std::string("sent ") + target);
  g_free(target);
  const std::string& bytes = g_offered[info];
  gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                         reinterpret_cast<const guchar*>(bytes.data()),
                         static_cast<gint>(bytes.size()));
}

void OnDataDelete(GtkWidget*, GdkDragContext*, gpointer) { Say("delete"); }

gboolean OnFailed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer) {
  g_failed = true;
  return TRUE;
}

void OnEnd(GtkWidget*, GdkDragContext* context, gpointer) {
  bool ok = !g_failed && gdk_drag_drop_succeeded(context);
  Say("end " + std::to_string(ok ? 1 : 0) + " " +
      std::to_string(static_cast<int>(gdk_drag_context_get_selected_action(context))));
  g_timeout_add(200, QuitSoon, nullptr);
}

GdkAtom Wanted(GdkDragContext* context) {
  for (const auto& name : g_wanted) {
    GdkAtom atom = gdk_atom_intern(name.c_str(), FALSE);
    for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next)
      if (GDK_POINTER_TO_ATOM(t->data) == atom) return atom;
  }
  return GDK_NONE;
}

gboolean OnMotion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer) {
  gdk_drag_status(context, Wanted(context) != GDK_NONE ? GDK_ACTION_COPY : GdkDragAction(0), time);
  return TRUE;
}

gboolean OnDrop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer) {
  GdkAtom atom = Wanted(context);
  if (atom == GDK_NONE) return FALSE;
  gtk_drag_get_data(widget, context, atom, time);
  return TRUE;
}

void OnReceived(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint,
                guint time, gpointer) {
  gint length = gtk_selection_data_get_length(selection);
  const guchar* data = gtk_selection_data_get_data(selection);
  std::string hex;
  char digits[3];
  for (gint i = 0; i < length; ++i) {
    std::snprintf(digits, sizeof digits, "%02x", data[i]);
    hex += digits;
  }
  gchar* target = gdk_atom_name(gtk_selection_data_get_target(selection));
  Say(std::string("got ") + target + " " + hex);
  g_free(target);
  gtk_drag_finish(context, length >= 0, FALSE, time);
  g_timeout_add(300, QuitSoon, nullptr);
}

gboolean OnMapped(GtkWidget*, GdkEvent*, gpointer) {
  g_timeout_add(
      200,
      [](gpointer) -> gboolean {
        Say("ready");
        return G_SOURCE_REMOVE;
      },
      nullptr);
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 5) return 2;
  std::string mode = argv[1];
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "dnd-peer");
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(window), 120, 120);
  gtk_window_move(GTK_WINDOW(window), std::atoi(argv[2]), std::atoi(argv[3]));
  if (mode == "source") {
    if (argc < 6 || (argc - 4) % 2) return 2;
    std::vector<GtkTargetEntry> entries;
    for (int i = 4; i + 1 < argc; i += 2) {
      gchar* contents = nullptr;
      gsize size = 0;
      if (!g_file_get_contents(argv[i + 1], &contents, &size, nullptr)) return 2;
      g_offered.emplace_back(contents, size);
      g_free(contents);
      entries.push_back({argv[i], 0, static_cast<guint>(entries.size())});
    }
    gtk_drag_source_set(window, GDK_BUTTON1_MASK, entries.data(), static_cast<gint>(entries.size()),
                        static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE));
    g_signal_connect(window, "drag-data-get", G_CALLBACK(OnDataGet), nullptr);
    g_signal_connect(window, "drag-data-delete", G_CALLBACK(OnDataDelete), nullptr);
    g_signal_connect(window, "drag-failed", G_CALLBACK(OnFailed), nullptr);
    g_signal_connect(window, "drag-end", G_CALLBACK(OnEnd), nullptr);
  } else if (mode == "target") {
    for (int i = 4; i < argc; ++i) g_wanted.emplace_back(argv[i]);
    gtk_drag_dest_set(window, static_cast<GtkDestDefaults>(0), nullptr, 0, GDK_ACTION_COPY);
    g_signal_connect(window, "drag-motion", G_CALLBACK(OnMotion), nullptr);
    g_signal_connect(window, "drag-drop", G_CALLBACK(OnDrop), nullptr);
    g_signal_connect(window, "drag-data-received", G_CALLBACK(OnReceived), nullptr);
  } else {
    return 2;
  }
  g_signal_connect(window, "map-event", G_CALLBACK(OnMapped), nullptr);
  gtk_widget_show_all(window);
  // Give up on its own after a while, so a stuck test never leaves it behind.
  g_timeout_add_seconds(60, QuitSoon, nullptr);
  gtk_main();
  return 0;
}
