/*
 * Passes text to GLib's log, with an explicit length because a string_view need not end in zero,
 * and masks ICE passwords for callers.
 */
#include "multicast/talk_log.h"

#include <glib.h>

namespace {

constexpr char kLogDomain[] = "CGroupTalk";

}  // namespace

void TalkLogInfo(std::string_view text) {
  g_log(kLogDomain, G_LOG_LEVEL_INFO, "%.*s", static_cast<int>(text.size()), text.data());
}

void TalkDebugOutput(std::string_view text) {
  g_log(kLogDomain, G_LOG_LEVEL_DEBUG, "%.*s", static_cast<int>(text.size()), text.data());
}

std::string MaskIcePwd(std::string_view text) {
  static constexpr std::string_view kKey = "a=ice-pwd:";
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (true) {
    size_t hit = text.find(kKey, pos);
    if (hit == std::string_view::npos) break;
    size_t value_start = hit + kKey.size();
    // The value ends at the line end; JSON-escaped SDP ends its lines with a backslash sequence.
    size_t value_end = text.find_first_of("\r\n\\\"", value_start);
    if (value_end == std::string_view::npos) value_end = text.size();
    out.append(text.substr(pos, value_start - pos));
    out.append("***");
    // Resumes at the terminator so it is kept: "a=ice-pwd:abc\r\nb" becomes "a=ice-pwd:***\r\nb".
    // Repeated keys are each masked.
    pos = value_end;
  }
  out.append(text.substr(pos));
  return out;
}
