#include "app/shell/log_setup.h"

#include <cstdio>
#include <memory>
#include <mutex>

#include "app/base/folders.h"
#include "app/shell/glib_log_route.h"
#include "app/shell/log_folders.h"
#include "uilib/base/text_convert.h"
#include "webrtc/base/file_rotating_stream.h"

namespace {

struct ProgramSink {
  std::unique_ptr<rtc::CallSessionFileRotatingLogSink> sink;
  std::string folder;
  bool open = false;
};

}  // namespace

std::optional<rtc::LoggingSeverity> SeverityForKey(int key) {
  switch (key) {
    case 1:  // nothing here logs below verbose, so sensitive and verbose take the same lines
    case 2:
      return rtc::LS_VERBOSE;
    case 3:
      return rtc::LS_INFO;
    case 4:
      return rtc::LS_WARNING;
    case 5:
      return rtc::LS_ERROR;
    case 6:
      return rtc::LS_NONE;
    default:
      return std::nullopt;
  }
}

std::string StartLogSink(int severity_key, const std::string& folder, size_t total_bytes) {
  static std::once_flag once;
  static ProgramSink program;
  std::call_once(once, [&] {
    program.sink = std::make_unique<rtc::CallSessionFileRotatingLogSink>(folder, total_bytes);
    program.folder = folder;
    program.open = program.sink->Init();
    if (!program.open) {
      std::fputs("Init() must be called before adding this sink.\n", stderr);
      return;
    }
    const auto severity = SeverityForKey(severity_key);
    rtc::LogMessage::AddLogToStream(program.sink.get(), severity.value_or(rtc::LS_INFO));
  });
  return program.open ? program.folder : std::string();
}

std::string InitLogging() {
  const std::wstring log_root = GetLogFolder();
  std::string folder;
  if (!log_root.empty()) {
    if (const auto run_folder = PrepareRunLogFolder(WideToUtf8(log_root))) folder = *run_folder;
  }
  const std::string opened = StartLogSink(kProgramLogSeverityKey, folder, kRunLogBytes);
  RouteGLibLogToRtcLog();
  return opened;
}
