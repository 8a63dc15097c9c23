/*
 * Passes engine log lines to GLib's structured log, copying each view because %s needs a
 * terminated string.
 */
#include "app/engine/engine_log.h"

#include <glib.h>

#include <string>

namespace {

void Write(GLogLevelFlags level, std::string_view text) {
  std::string line(text);
  g_log_structured("Engine", level, "MESSAGE", "%s", line.c_str());
}

}  // namespace

void EngineLogInfo(std::string_view text) { Write(G_LOG_LEVEL_INFO, text); }

// G_LOG_LEVEL_ERROR would make GLib abort the program.
void EngineLogError(std::string_view text) { Write(G_LOG_LEVEL_WARNING, text); }
