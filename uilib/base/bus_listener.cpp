/*
 * Checks a call's argument types against a handler's, and reports the topic instead of calling the
 * handler when they do not fit. The report goes to the installed reporter, or else to the message
 * box.
 */
#include "uilib/base/bus_listener.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/shell/message_box.h"

namespace {

constexpr char kMismatchText[] = "调用与监听参数不匹配请检查参数信息";
constexpr char kMismatchCaption[] = "总线消息错误";

using Reporter = std::function<void(const std::string&, const std::string&)>;

std::mutex g_reporterMutex;
Reporter g_reporter;

// The system message box; without a display the report goes to the error stream.
void DefaultReport(const std::string& text, const std::string& caption) {
  if (ShowMessageBoxOk(text, caption)) return;
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

}  // namespace

bool BusArgTypesMatch(const std::vector<StBusArgType>& expected,
                      const std::vector<StBusArgType>& delivered) {
  if (expected.size() != delivered.size()) return false;
  for (size_t i = 0; i < expected.size(); ++i) {
    // Refused only when name and size both differ. An int for a double fails (4 against 8 bytes),
    // but an int for a float passes, so a match alone does not prove the type.
    if (expected[i].name != delivered[i].name && expected[i].size != delivered[i].size) {
      return false;
    }
  }
  return true;
}

void ReportBusArgMismatch(const std::string& key) {
  std::string text = std::string(kMismatchText) + "\r\nEvent:[" + key + "]";
  Reporter reporter;
  {
    std::lock_guard<std::mutex> guard(g_reporterMutex);
    // Copied so the mutex is free during the call; a reporter that replaces itself would otherwise
    // deadlock.
    reporter = g_reporter;
  }
  if (reporter) {
    reporter(text, kMismatchCaption);
  } else {
    DefaultReport(text, kMismatchCaption);
  }
}

void SetBusArgMismatchReporter(
    std::function<void(const std::string& text, const std::string& caption)> reporter) {
  std::lock_guard<std::mutex> guard(g_reporterMutex);
  g_reporter = std::move(reporter);
}

void BusListenerAdapter(const std::function<void()>& handler, void*, void*,
                        const StBusParam& param) {
  // An empty expected list matches only an empty call.
  if (BusArgTypesMatch({}, param.types)) {
    handler();
    return;
  }
  ReportBusArgMismatch(param.key);
}
