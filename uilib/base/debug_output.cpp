/*
 * Sends diagnostics text to GLib's debug log, converting wide text to UTF-8 first.
 */
#include "uilib/base/debug_output.h"

#include <glib.h>

#include "uilib/base/text_convert.h"

void OutputDebugText(std::string_view text) {
  // A string_view need not end in a null, which the %s below relies on.
  const std::string copy(text);
  g_log(kDebugOutputDomain, G_LOG_LEVEL_DEBUG, "%s", copy.c_str());
}

void OutputDebugText(const std::wstring& text) { OutputDebugText(WideToUtf8(text)); }
