#include "app/shell/glib_log_route.h"

#include <glib.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "app/shell/log_setup.h"
#include "webrtc/base/log_repeats.h"
#include "webrtc/base/logging.h"

namespace {

// How long a fatal message waits for the log before GLib ends the process.
constexpr std::chrono::milliseconds kFatalFlushLimit{1000};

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
  std::string text;
  if (!domain.empty()) text.append(domain).append(": ");
  text.append(message);
  // GLib's messages name no source: the text tells them apart.
  if (!rtc::AdmitLibraryLine({"", 0, severity, text})) return G_LOG_WRITER_HANDLED;
  rtc::LogMessage(nullptr, 0, severity).stream() << text;
  // GLib ends the process after a fatal message: it must be in the file first.
  if (level & G_LOG_FLAG_FATAL) FlushLog(kFatalFlushLimit);
  return G_LOG_WRITER_HANDLED;
}

}  // namespace

void RouteGLibLogToRtcLog() {
  static std::once_flag once;
  std::call_once(once, [] { g_log_set_writer_func(&WriteToRtcLog, nullptr, nullptr); });
}
