#include "app/shell/glib_log_route.h"

#include <glib.h>

#include <cstring>
#include <mutex>
#include <string_view>

#include "webrtc/base/logging.h"

namespace {

rtc::LoggingSeverity SeverityOf(GLogLevelFlags level) {
  if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) return rtc::LS_ERROR;
  if (level & G_LOG_LEVEL_WARNING) return rtc::LS_WARNING;
  if (level & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO)) return rtc::LS_INFO;
  return rtc::LS_VERBOSE;
}

std::string_view FieldText(const GLogField& field) {
  if (!field.value) return {};
  const auto* text = static_cast<const char*>(field.value);
  return field.length < 0 ? std::string_view(text) : std::string_view(text, field.length);
}

GLogWriterOutput WriteToRtcLog(GLogLevelFlags level, const GLogField* fields, gsize count,
                               gpointer) {
  const rtc::LoggingSeverity severity = SeverityOf(level);
  if (rtc::LogMessage::IsNoop(severity)) return G_LOG_WRITER_HANDLED;
  std::string_view domain;
  std::string_view message;
  for (gsize i = 0; i < count; ++i) {
    if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0) domain = FieldText(fields[i]);
    if (std::strcmp(fields[i].key, "MESSAGE") == 0) message = FieldText(fields[i]);
  }
  rtc::LogMessage line(nullptr, 0, severity);
  if (!domain.empty()) line.stream() << domain << ": ";
  line.stream() << message;
  return G_LOG_WRITER_HANDLED;
}

}  // namespace

void RouteGLibLogToRtcLog() {
  static std::once_flag once;
  std::call_once(once, [] { g_log_set_writer_func(&WriteToRtcLog, nullptr, nullptr); });
}
