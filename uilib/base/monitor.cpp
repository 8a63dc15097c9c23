/*
 * Wraps the platform layer's screen readings in CxRect values. The cursor variants read the
 * pointer position first and then look up the monitor at that point; a failed monitor reading
 * gives a default CxRect.
 */
#include "uilib/base/monitor.h"

#include "platform/shell/screen_geometry.h"

CxRect GetVirtualScreenRect() {
  RECT rect{};
  ReadVirtualScreenRect(&rect);
  return CxRect(rect, false);
}

CxRect GetMonitorWorkRect(int x, int y) {
  RECT rect{};
  if (!ReadMonitorWorkArea(x, y, &rect)) return CxRect();
  return CxRect(rect, false);
}

CxRect GetCursorMonitorWorkRect() {
  POINT cursor{};
  ReadPointerPosition(&cursor);
  return GetMonitorWorkRect(cursor.x, cursor.y);
}

CxRect GetCursorMonitorRect() {
  POINT cursor{};
  ReadPointerPosition(&cursor);
  RECT rect{};
  if (!ReadMonitorRect(cursor.x, cursor.y, &rect)) return CxRect();
  return CxRect(rect, false);
}
