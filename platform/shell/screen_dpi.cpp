#include "platform/shell/screen_dpi.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

namespace {

constexpr int kDefaultDpi = 96;
constexpr double kMaxDpi = 2000.0;

// Far above any resource database a desktop sets, in 4-byte units.
constexpr uint32_t kMaxResourceWords = 1u << 20;

struct ConnectionCloser {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
struct ReplyFree {
  void operator()(void* reply) const { free(reply); }
};
struct DatabaseDestroyer {
  void operator()(_XrmHashBucketRec* database) const { XrmDestroyDatabase(database); }
};

}  // namespace

int ParseXftDpi(const char* resources) {
  if (!resources) return kDefaultDpi;
  static std::once_flag initialized;
  std::call_once(initialized, [] { XrmInitialize(); });
  std::unique_ptr<_XrmHashBucketRec, DatabaseDestroyer> database(XrmGetStringDatabase(resources));
  if (!database) return kDefaultDpi;
  char* type = nullptr;
  XrmValue value{};
  if (!XrmGetResource(database.get(), "Xft.dpi", "Xft.Dpi", &type, &value) || !value.addr) {
    return kDefaultDpi;
  }
  char* end = nullptr;
  const double dpi = std::strtod(value.addr, &end);
  if (end == value.addr || !std::isfinite(dpi) || dpi < 1.0 || dpi > kMaxDpi) return kDefaultDpi;
  return static_cast<int>(std::lround(dpi));
}

int ReadScreenDpi() {
  // Two round trips (the connection's set-up and the property) where a full Xlib display takes
  // half a dozen: this runs on the way to the first window.
  int screen_number = 0;
  std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(
      xcb_connect(nullptr, &screen_number));
  if (xcb_connection_has_error(connection.get())) return kDefaultDpi;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
  // Xlib keeps the database of the first screen's root, whichever screen is the default.
  if (screens.rem == 0) return kDefaultDpi;
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(connection.get(), 0, screens.data->root, XCB_ATOM_RESOURCE_MANAGER,
                       XCB_ATOM_STRING, 0, kMaxResourceWords);
  std::unique_ptr<xcb_get_property_reply_t, ReplyFree> reply(
      xcb_get_property_reply(connection.get(), cookie, nullptr));
  if (!reply || reply->format != 8 || reply->type != XCB_ATOM_STRING) return kDefaultDpi;
  const char* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
  const std::string resources(bytes, xcb_get_property_value_length(reply.get()));
  return ParseXftDpi(resources.c_str());
}

bool DisableToolkitScaling() {
  setenv("GDK_SCALE", "1", 1);
  setenv("GDK_DPI_SCALE", "1", 1);
  return true;
}
