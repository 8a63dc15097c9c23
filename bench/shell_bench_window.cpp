// The reference of the shell benchmark's start-up: a minimal GTK 3 program that opens one
// undecorated window of the given size (300 x 180 by default, the splash's), centred, paints it
// one colour and runs until it is closed.
#include <gtk/gtk.h>

#include <cstdlib>

namespace {

gboolean Paint(GtkWidget*, cairo_t* cr, gpointer) {
  cairo_set_source_rgb(cr, 0.0, 16.0 / 255.0, 49.0 / 255.0);
  cairo_paint(cr);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) return 1;
  const int width = argc > 2 ? std::atoi(argv[1]) : 300;
  const int height = argc > 2 ? std::atoi(argv[2]) : 180;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "shell-bench reference");
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_widget_set_app_paintable(window, TRUE);
  g_signal_connect(window, "draw", G_CALLBACK(Paint), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
