/*
 * Scans the clipboard's current targets for one that maps to the asked format; zero never matches.
 */
#include "platform/com/clipboard_query.h"

#include "platform/com/ole_clipboard.h"

BOOL IsClipboardFormatAvailable(UINT format) {
  if (format == 0) return FALSE;
  for (const auto& target : ClipboardTargets())
    if (FormatForTarget(target) == format) return TRUE;
  return FALSE;
}
