/*
 * Answers Windows-style questions about screens, work areas and DPI from GDK's default display. A
 * monitor handle is the monitor's index plus one, so null means none, and MonitorAt checks it
 * against the current monitor count at each use. The lookups by point, rectangle and window try
 * for a real hit first and leave misses to Fallback. Without a display there are no monitors and
 * the screen sizes come out as 0. The DPI is the one value kept between calls, with a test
 * override ahead of it.
 */
#include "platform/win/monitors.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <climits>

#include "platform/win/host_window.h"
#include "platform/win/host_window_record.h"

namespace {

std::atomic<int> g_dpi_override{0};
// The display's DPI, read once: every scaled layout of the process must agree on one value.
std::atomic<int> g_dpi_read{0};

GdkDisplay* Display() { return EnsureToolkit() ? gdk_display_get_default() : nullptr; }

// Right and bottom are exclusive: x 1920 with width 1280 gives right 3200.
RECT ToRect(const GdkRectangle& r) { return RECT{r.x, r.y, r.x + r.width, r.y + r.height}; }

int MonitorCount() {
  GdkDisplay* display = Display();
  return display ? gdk_display_get_n_monitors(display) : 0;
}

GdkMonitor* MonitorAt(HMONITOR monitor) {
  GdkDisplay* display = Display();
  // Null becomes index -1 and is rejected; handle 2 is index 1.
  const auto index = static_cast<int>(reinterpret_cast<std::uintptr_t>(monitor)) - 1;
  if (display == nullptr || index < 0 || index >= gdk_display_get_n_monitors(display)) {
    return nullptr;
  }
  return gdk_display_get_monitor(display, index);
}

HMONITOR HandleOf(int index) {
  return reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(index + 1));
}

int PrimaryIndex() {
  GdkDisplay* display = Display();
  if (display == nullptr) return -1;
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    if (gdk_display_get_monitor(display, i) == primary) return i;
  }
  // GDK may name no primary monitor; the first one then stands in, and -1 means there are none.
  return gdk_display_get_n_monitors(display) > 0 ? 0 : -1;
}

RECT MonitorRect(int index) {
  GdkRectangle r{0, 0, 0, 0};
  if (GdkMonitor* monitor = MonitorAt(HandleOf(index))) gdk_monitor_get_geometry(monitor, &r);
  return ToRect(r);
}

RECT WorkArea(int index) {
  GdkRectangle r{0, 0, 0, 0};
  if (GdkMonitor* monitor = MonitorAt(HandleOf(index))) gdk_monitor_get_workarea(monitor, &r);
  return ToRect(r);
}

RECT VirtualScreen() {
  RECT all{0, 0, 0, 0};
  bool first = true;
  for (int i = 0; i < MonitorCount(); ++i) {
    const RECT r = MonitorRect(i);
    // Starting from the first monitor instead of the zero rectangle keeps the origin out of the
    // union when no monitor covers it. Monitors spanning -1280 to 0 and 0 to 1920 give a width of
    // 3200.
    if (first) {
      all = r;
      first = false;
    } else {
      all = RECT{std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
                 std::max(all.bottom, r.bottom)};
    }
  }
  return all;
}

// Each side is clamped at 0 before multiplying; for rectangles apart on both axes, -10 times -20
// would otherwise pass for an overlap of 200.
long long OverlapArea(const RECT& a, const RECT& b) {
  const long long w =
      std::max(0L, static_cast<long>(std::min(a.right, b.right) - std::max(a.left, b.left)));
  const long long h =
      std::max(0L, static_cast<long>(std::min(a.bottom, b.bottom) - std::max(a.top, b.top)));
  return w * h;
}

long long DistanceSquared(const RECT& r, POINT p) {
  // As right is exclusive, a point at x 1920 beside a monitor ending at 1920 is 1 away, not 0.
  // Points inside give 0.
  const long long dx = p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - r.right + 1 : 0);
  const long long dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - r.bottom + 1 : 0);
  return dx * dx + dy * dy;
}

HMONITOR Fallback(DWORD flags, POINT near) {
  if (flags == MONITOR_DEFAULTTOPRIMARY) {
    const int primary = PrimaryIndex();
    return primary >= 0 ? HandleOf(primary) : nullptr;
  }
  if (flags != MONITOR_DEFAULTTONEAREST) return nullptr;
  int best = -1;
  long long best_distance = LLONG_MAX;
  for (int i = 0; i < MonitorCount(); ++i) {
    const long long d = DistanceSquared(MonitorRect(i), near);
    // Strictly less, so on a tie the lower index wins.
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best >= 0 ? HandleOf(best) : nullptr;
}

}  // namespace

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return 17;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: {
      // GTK's setting is a distance from the first click, while the metric is the full box around
      // it: 5 becomes 10. The 5 also serves when there is no display.
      gint distance = 5;
      if (Display() != nullptr) {
        g_object_get(gtk_settings_get_default(), "gtk-double-click-distance", &distance, nullptr);
      }
      return distance * 2;
    }
    case SM_CMONITORS:
      return MonitorCount();
    default:
      break;
  }
  // The metrics above need no primary monitor; all below are measured from one and are 0 without
  // it.
  const int primary = PrimaryIndex();
  if (primary < 0) return 0;
  const RECT screen = MonitorRect(primary);
  const RECT work = WorkArea(primary);
  const RECT all = VirtualScreen();
  switch (index) {
    case SM_CXSCREEN:
      return screen.right - screen.left;
    case SM_CYSCREEN:
      return screen.bottom - screen.top;
    case SM_CXFULLSCREEN:
      return work.right - work.left;
    case SM_CYFULLSCREEN:
      return work.bottom - work.top;
    case SM_XVIRTUALSCREEN:
      return all.left;
    case SM_YVIRTUALSCREEN:
      return all.top;
    case SM_CXVIRTUALSCREEN:
      return all.right - all.left;
    case SM_CYVIRTUALSCREEN:
      return all.bottom - all.top;
    default:
      return 0;
  }
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
  for (int i = 0; i < MonitorCount(); ++i) {
    const RECT r = MonitorRect(i);
    // Right and bottom belong to the neighbour, so a point on a shared edge has one owner. Where
    // monitors overlap, the lowest index wins.
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) {
      return HandleOf(i);
    }
  }
  return Fallback(flags, point);
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
  if (rect == nullptr) return nullptr;
  int best = -1;
  long long best_area = 0;
  for (int i = 0; i < MonitorCount(); ++i) {
    const long long area = OverlapArea(*rect, MonitorRect(i));
    // An area of 0 never wins, so a rectangle that is empty or merely touches a monitor goes to
    // Fallback, which measures from its centre.
    if (area > best_area) {
      best = i;
      best_area = area;
    }
  }
  if (best >= 0) return HandleOf(best);
  return Fallback(flags, POINT{(rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2});
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  RECT r;
  // Without a rectangle there is nothing to measure "nearest" from, so any flag but
  // MONITOR_DEFAULTTONULL yields the primary monitor.
  if (!GetWindowRect(hwnd, &r))
    return Fallback(flags == MONITOR_DEFAULTTONULL ? flags : MONITOR_DEFAULTTOPRIMARY, POINT{0, 0});
  // An empty window overlaps nothing; its corner still tells which monitor it is on.
  if (r.right <= r.left || r.bottom <= r.top) {
    return MonitorFromPoint(POINT{r.left, r.top}, flags);
  }
  return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) {
  // The handle is checked first, so the index taken from it below is in range.
  if (info == nullptr || MonitorAt(monitor) == nullptr) return FALSE;
  const int index = static_cast<int>(reinterpret_cast<std::uintptr_t>(monitor)) - 1;
  info->rcMonitor = MonitorRect(index);
  info->rcWork = WorkArea(index);
  info->dwFlags = index == PrimaryIndex() ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

BOOL SystemParametersInfoW(UINT action, UINT, void* param, UINT) {
  if (action != SPI_GETWORKAREA || param == nullptr) return FALSE;
  const int primary = PrimaryIndex();
  if (primary < 0) return FALSE;
  *static_cast<RECT*>(param) = WorkArea(primary);
  return TRUE;
}

int GetHostScreenDpi() {
  // The override comes before the kept value, so a test can change the DPI after the display's has
  // been read.
  const int injected = g_dpi_override.load();
  if (injected > 0) return injected;
  const int kept = g_dpi_read.load();
  if (kept > 0) return kept;
  // This 96 is not stored, so a later call can still read the real value once a display is open.
  if (Display() == nullptr) return 96;
  gint xft_dpi = -1;  // 1024 x dots per inch, -1 when Xft.dpi is not set
  g_object_get(gtk_settings_get_default(), "gtk-xft-dpi", &xft_dpi, nullptr);
  // Adding 512 rounds to the nearest whole DPI: 147000 gives 144, where plain division would give
  // 143.
  const int dpi = xft_dpi > 0 ? (xft_dpi + 512) / 1024 : 96;
  g_dpi_read.store(dpi);
  return dpi;
}

// The kept display value is left alone, so going back to 0 does not read it again.
void SetHostScreenDpiForTesting(int dpi) { g_dpi_override.store(dpi > 0 ? dpi : 0); }
