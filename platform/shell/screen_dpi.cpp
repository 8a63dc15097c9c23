#include "platform/shell/screen_dpi.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

constexpr int kDefaultDpi = 96;
constexpr double kMaxDpi = 2000.0;

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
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
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) return kDefaultDpi;
  return ParseXftDpi(XResourceManagerString(display.get()));
}

bool DisableToolkitScaling() {
  setenv("GDK_SCALE", "1", 1);
  setenv("GDK_DPI_SCALE", "1", 1);
  return true;
}
