#include "webrtc/media_worker.h"

#include <future>
#include <utility>

#include "webrtc/base/logging.h"

namespace webrtc {

MediaWorker::MediaWorker() {
  if (!thread_.Start()) RTC_LOG(LS_ERROR) << "The media worker thread did not start";
}

MediaWorker::~MediaWorker() {
  if (thread_.IsRunning()) {
    // A teardown left in the queue would leave its pipeline's threads running.
    std::promise<void> drained;
    thread_.PostTask([&drained] { drained.set_value(); });
    drained.get_future().wait();
  }
  thread_.Stop();
}

void MediaWorker::Post(std::function<void()> task) { thread_.PostTask(std::move(task)); }

}  // namespace webrtc
