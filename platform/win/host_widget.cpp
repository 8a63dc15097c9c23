/*
 * Translates between window handles and their GTK widgets in both directions, answering null
 * unless the handle is a HostWindow of the calling thread.
 */
#include "platform/win/host_widget.h"

#include "platform/win/host_window_record.h"

GtkWidget* HostWidgetOf(HWND hwnd) {
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  return host ? host->widget() : nullptr;
}

HWND HostWindowOfWidget(GtkWidget* widget) {
  if (widget == nullptr) return nullptr;
  auto hwnd = static_cast<HWND>(g_object_get_data(G_OBJECT(widget), "host-hwnd"));
  return HostWindow::Local(hwnd) ? hwnd : nullptr;
}
