#include "platform/win/screen_dpi.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/win/monitors.h"

namespace {

constexpr int kDefaultDpi = 96;
constexpr double kMaxDpi = 2000.0;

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
  // The toolkit's own display, which keeps its connection: a connection of our own closed just
  // before the toolkit connected let a server without other clients reset in between, and the
  // toolkit's connect then failed.
  return ParseXftDpi(GetHostResourceDatabase());
}

bool DisableToolkitScaling() {
  setenv("GDK_SCALE", "1", 1);
  setenv("GDK_DPI_SCALE", "1", 1);
  return true;
}
