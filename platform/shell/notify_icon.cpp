#include "platform/shell/notify_icon.h"

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "platform/gfx/gdiplus.h"
#include "platform/shell/resources.h"
#include "platform/win/win.h"

// The status icon is deprecated in GTK 3 but is the toolkit's XEmbed tray client.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace {

constexpr int kIconSide = 32;

struct Icon {
  GtkStatusIcon* status = nullptr;
  HWND window = nullptr;
  UINT id = 0;
  UINT callback = 0;
  // Until the toolkit's icon is made: its picture and tip, and the source that makes it.
  GdkPixbuf* pixbuf = nullptr;
  std::string tip;
  guint pending = 0;
};

using IconKey = std::pair<HWND, UINT>;

std::map<IconKey, std::unique_ptr<Icon>>& Icons() {
  static auto* icons = new std::map<IconKey, std::unique_ptr<Icon>>();
  return *icons;
}

gboolean OnRelease(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
  const Icon* icon = static_cast<const Icon*>(data);
  UINT mouse = 0;
  if (event->button == 1) mouse = WM_LBUTTONUP;
  if (event->button == 3) mouse = WM_RBUTTONUP;
  if (mouse != 0 && icon->callback != 0) {
    PostMessageW(icon->window, icon->callback, icon->id, static_cast<LPARAM>(mouse));
  }
  return TRUE;
}

GdkPixbuf* PixbufOf(HICON handle) {
  std::unique_ptr<Gdiplus::Bitmap> bitmap(CreateBitmapFromHICON(handle));
  if (!bitmap || bitmap->surface() == nullptr) return nullptr;
  cairo_surface_t* surface = bitmap->surface();
  cairo_surface_flush(surface);
  return gdk_pixbuf_get_from_surface(surface, 0, 0, cairo_image_surface_get_width(surface),
                                     cairo_image_surface_get_height(surface));
}

std::string Utf8Tip(const wchar_t* tip) {
  std::wstring wide;
  for (size_t i = 0; i < 128 && tip[i] != 0; ++i) wide.push_back(tip[i]);
  gchar* utf8 = g_ucs4_to_utf8(reinterpret_cast<const gunichar*>(wide.c_str()),
                               static_cast<glong>(wide.size()), nullptr, nullptr, nullptr);
  std::string out = utf8 != nullptr ? utf8 : "";
  g_free(utf8);
  return out;
}

// Makes the toolkit's icon of a record (the tray's set-up is a dozen round trips to the X
// server and a font, so it waits for the message loop instead of holding up start-up).
gboolean MakeStatusIcon(gpointer data) {
  Icon* icon = static_cast<Icon*>(data);
  icon->pending = 0;
  icon->status = gtk_status_icon_new();
  if (icon->pixbuf != nullptr) {
    gtk_status_icon_set_from_pixbuf(icon->status, icon->pixbuf);
    g_object_unref(icon->pixbuf);
    icon->pixbuf = nullptr;
  }
  if (!icon->tip.empty()) gtk_status_icon_set_tooltip_text(icon->status, icon->tip.c_str());
  g_signal_connect(icon->status, "button-release-event", G_CALLBACK(OnRelease), icon);
  gtk_status_icon_set_visible(icon->status, TRUE);
  return G_SOURCE_REMOVE;
}

Icon* Find(HWND hwnd, UINT id) {
  auto it = Icons().find(IconKey(hwnd, id));
  return it != Icons().end() ? it->second.get() : nullptr;
}

}  // namespace

BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data) {
  if (data == nullptr) return FALSE;
  const IconKey key(data->hWnd, data->uID);
  if (message == NIM_DELETE) {
    auto it = Icons().find(key);
    if (it == Icons().end()) return FALSE;
    Icon& icon = *it->second;
    if (icon.pending != 0) g_source_remove(icon.pending);
    if (icon.pixbuf != nullptr) g_object_unref(icon.pixbuf);
    if (icon.status != nullptr) {
      // The record goes now; the toolkit may keep the icon object a little longer.
      g_signal_handlers_disconnect_by_data(icon.status, &icon);
      gtk_status_icon_set_visible(icon.status, FALSE);
      g_object_unref(icon.status);
    }
    Icons().erase(it);
    return TRUE;
  }
  if (message != NIM_ADD || Icons().count(key) != 0) return FALSE;
  if (!gtk_init_check(nullptr, nullptr)) return FALSE;
  auto icon = std::make_unique<Icon>();
  icon->window = data->hWnd;
  icon->id = data->uID;
  icon->callback = (data->uFlags & NIF_MESSAGE) != 0 ? data->uCallbackMessage : 0;
  // The caller may free its icon once this returns: the picture is copied now.
  if ((data->uFlags & NIF_ICON) != 0 && data->hIcon != nullptr)
    icon->pixbuf = PixbufOf(data->hIcon);
  if ((data->uFlags & NIF_TIP) != 0) icon->tip = Utf8Tip(data->szTip);
  icon->pending = g_idle_add_full(G_PRIORITY_DEFAULT, MakeStatusIcon, icon.get(), nullptr);
  Icons()[key] = std::move(icon);
  return TRUE;
}

bool IsNotifyIconEmbedded(HWND hwnd, UINT id) {
  const Icon* icon = Find(hwnd, id);
  return icon != nullptr && icon->status != nullptr && gtk_status_icon_is_embedded(icon->status);
}

bool GetNotifyIconRect(HWND hwnd, UINT id, RECT* rect) {
  const Icon* icon = Find(hwnd, id);
  GdkRectangle area{};
  if (icon == nullptr || icon->status == nullptr || rect == nullptr ||
      !gtk_status_icon_get_geometry(icon->status, nullptr, &area, nullptr)) {
    return false;
  }
  *rect = RECT{area.x, area.y, area.x + area.width, area.y + area.height};
  return true;
}

HICON LoadIconW(HINSTANCE, int id) {
  const ResourceBytes bytes = FindResourceData(L"ICON", id);
  if (bytes.empty()) return nullptr;
  return CreateIconFromIcoFile(std::span<const uint8_t>(bytes.data(), bytes.size()), kIconSide);
}

G_GNUC_END_IGNORE_DEPRECATIONS
