/*
 * Queues log lines under a mutex and lets one writer thread swap out the whole queue and hand it
 * to the target unlocked. Two counters tie the sides together: taken_ rises for each line that
 * arrives, done_ for each one written or reported as dropped. Both flushes note taken_ and wait
 * until done_ reaches it.
 */
#include "webrtc/base/async_log_sink.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <utility>

namespace rtc {
namespace {

pid_t CurrentTid() { return static_cast<pid_t>(syscall(SYS_gettid)); }

}  // namespace

AsyncLogSink::AsyncLogSink(size_t max_queued_bytes, std::function<void()> tick,
                           std::chrono::milliseconds tick_period)
    : max_queued_bytes_(max_queued_bytes),
      tick_(std::move(tick)),
      tick_period_(tick_period),
      thread_([this] { Run(); }) {}

AsyncLogSink::~AsyncLogSink() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_one();
  thread_.join();
}

void AsyncLogSink::Start(LogSink* target) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A second call changes nothing: the writer reads target_ once and keeps that pointer.
    if (target_ != nullptr) return;
    target_ = target;
  }
  queued_.notify_one();
}

void AsyncLogSink::OnLogMessage(const std::string& message) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counted before the size check, so dropped lines are included; the writer adds them to done_
    // when it reports them.
    taken_.fetch_add(1, std::memory_order_release);
    if (queued_bytes_ + message.size() > max_queued_bytes_) {
      ++dropped_;
      return;
    }
    queue_.push_back(message);
    queued_bytes_ += message.size();
  }
  queued_.notify_one();
}

bool AsyncLogSink::Flush(std::chrono::milliseconds limit) {
  // The writer would be waiting for its own progress, for instance when the tick calls Flush.
  if (OnWriterThread()) return false;
  std::unique_lock<std::mutex> lock(mutex_);
  const uint64_t target = taken_.load(std::memory_order_acquire);
  return written_.wait_for(lock, limit, [&] { return done_.load() >= target; });
}

void AsyncLogSink::FlushFromSignal(std::chrono::milliseconds limit) const {
  if (OnWriterThread()) return;
  const uint64_t target = taken_.load(std::memory_order_acquire);
  constexpr long kStepNs = 5'000'000;
  // Time is counted in whole 5 ms steps: a limit of 12 ms allows three sleeps, about 15 ms.
  for (long waited = 0; done_.load(std::memory_order_acquire) < target &&
                        waited < static_cast<long>(limit.count()) * 1'000'000;
       waited += kStepNs) {
    const timespec step{0, kStepNs};
    nanosleep(&step, nullptr);
  }
}

bool AsyncLogSink::OnWriterThread() const {
  return writer_tid_.load(std::memory_order_acquire) == CurrentTid();
}

void AsyncLogSink::Run() {
  writer_tid_.store(CurrentTid(), std::memory_order_release);
  std::unique_lock<std::mutex> lock(mutex_);
  queued_.wait(lock, [&] { return stopping_ || target_ != nullptr; });
  // Stopped before any Start: there is nowhere to write the waiting lines.
  if (target_ == nullptr) return;
  LogSink* const target = target_;
  auto next_tick = std::chrono::steady_clock::now() + tick_period_;
  for (;;) {
    queued_.wait_until(lock, next_tick, [&] { return stopping_ || !queue_.empty() || dropped_; });
    std::deque<std::string> batch;
    batch.swap(queue_);
    queued_bytes_ = 0;
    const uint64_t dropped = std::exchange(dropped_, 0);
    lock.unlock();
    // The file is written without the lock: callers queue meanwhile.
    for (const std::string& line : batch) {
      target->OnLogMessage(line);
      done_.fetch_add(1, std::memory_order_release);
    }
    if (dropped > 0) {
      target->OnLogMessage(FormatLogLine(
          nullptr, 0, std::to_string(dropped) + " log lines left out: the log could not keep up"));
      // Adds the number of dropped lines, not 1 for the notice: after 3 written and 2 dropped,
      // done_ is 5, the same as taken_.
      done_.fetch_add(dropped, std::memory_order_release);
    }
    if (tick_ && std::chrono::steady_clock::now() >= next_tick) {
      // Runs without the lock, because a tick that logs comes back into OnLogMessage, which takes
      // mutex_.
      tick_();
      next_tick = std::chrono::steady_clock::now() + tick_period_;
    }
    // done_ grows without the lock, so it is retaken before the notify; otherwise a Flush between
    // its check and its wait could miss the wake-up.
    lock.lock();
    written_.notify_all();
    // Lines may have been queued or dropped while the batch was written, so stopping takes another
    // round until nothing is left.
    if (stopping_ && queue_.empty() && dropped_ == 0) return;
  }
}

}  // namespace rtc
