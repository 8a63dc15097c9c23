/*
 * Installs a GStreamer log callback once, which turns a message's level into a logging severity
 * and writes it only if that severity is on and the repeat check admits it.
 */
#include "webrtc/gst_log_route.h"

#include <gst/gst.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "webrtc/base/log_repeats.h"
#include "webrtc/base/logging.h"

namespace {

void WriteToRtcLog(GstDebugCategory* category, GstDebugLevel level, const gchar* file, const gchar*,
                   gint line, GObject*, GstDebugMessage* message, gpointer) {
  // GStreamer's level numbers grow with verbosity, so whatever lies above WARNING becomes LS_INFO.
  const rtc::LoggingSeverity severity = level <= GST_LEVEL_ERROR     ? rtc::LS_ERROR
                                        : level == GST_LEVEL_WARNING ? rtc::LS_WARNING
                                                                     : rtc::LS_INFO;
  if (rtc::LogMessage::IsNoop(severity)) return;
  const std::string label = std::string("GStreamer ") + gst_debug_category_get_name(category) + ":";
  // One statement is one message: its repeats are counted before any text is made.
  if (!rtc::AdmitLibraryLine({file ? file : "", line, severity, label})) return;
  // The text is fetched last because GStreamer may format it only on this call.
  const gchar* text = gst_debug_message_get(message);
  rtc::LogMessage(file, line, severity).stream() << label << " " << (text ? text : "");
}

}  // namespace

void RouteGStreamerLogToRtcLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    gst_debug_add_log_function(&WriteToRtcLog, nullptr, nullptr);
    gst_debug_remove_log_function(gst_debug_log_default);
    // Only the variable's presence counts: even an empty GST_DEBUG leaves the threshold alone.
    if (!std::getenv("GST_DEBUG")) gst_debug_set_default_threshold(GST_LEVEL_WARNING);
  });
}
