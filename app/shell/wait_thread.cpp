#include "app/shell/wait_thread.h"

#include "app/engine/ui_thread_messages.h"
#include "app/shell/single_instance.h"
#include "platform/win/message_queue.h"
#include "webrtc/base/logging.h"

namespace {

// No time limit: a stop request always comes with Wake, so a limit would only wake an idle
// program for nothing.
constexpr int kWaitWithoutLimit = -1;

}  // namespace

WaitThread::WaitThread(const std::string& socket_path)
    : listener_(socket_path.empty() ? GetInstanceSocketPath() : socket_path) {}

WaitThread::~WaitThread() {
  SignalStop(true);
  Wake();
  Join();
}

void WaitThread::Wake() { listener_.Wake(); }

void WaitThread::Run() {
  if (!listener_.IsOpen()) {
    // Without the socket a later start cannot reach this one; say so once and end.
    RTC_LOG(LS_WARNING) << "activation socket unavailable; a second start cannot raise this one";
    return;
  }
  while (true) {
    const ActivationListener::WaitResult result = listener_.Wait(kWaitWithoutLimit);
    if (result == ActivationListener::WaitResult::kTimedOut) continue;
    if (IsStopRequested()) return;
    if (result == ActivationListener::WaitResult::kActivated) {
      PostThreadMessage(ui_thread_id_.load(), WM_ACTIVATE_INSTANCE, 0, 0);
    } else if (result == ActivationListener::WaitResult::kFailed) {
      RTC_LOG(LS_ERROR) << "activation socket failed; activation wait ends";
      return;
    }
  }
}
