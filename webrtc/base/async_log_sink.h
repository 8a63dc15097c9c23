#pragma once

// A log sink that hands its lines to another sink on a writer thread of its own, so that no
// caller (a streaming thread among them) waits on the file. Until that other sink is given, the
// lines wait: a program can register it before its log file exists and lose no early line.
// What waits is bounded: lines beyond the limit are dropped and counted, and a line says how
// many once there is room again.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "webrtc/base/logging.h"

namespace rtc {

class AsyncLogSink : public LogSink {
 public:
  // At most `max_queued_bytes` of text wait. `tick`, when given, runs on the writer thread at
  // least every `tick_period` once started (it may log).
  explicit AsyncLogSink(size_t max_queued_bytes, std::function<void()> tick = {},
                        std::chrono::milliseconds tick_period = std::chrono::seconds(1));
  // Hands on everything queued when started, then ends the writer thread (lines of a sink never
  // started are dropped). Remove the sink from the logging first.
  ~AsyncLogSink() override;
  AsyncLogSink(const AsyncLogSink&) = delete;
  AsyncLogSink& operator=(const AsyncLogSink&) = delete;

  // Any thread, once: the lines waiting so far, then every later one, go to `target` in the
  // order they came, on the writer thread. `target` is not owned and must outlive this sink.
  void Start(LogSink* target);

  // Any thread; never waits for the writer.
  void OnLogMessage(const std::string& message) override;

  // Returns once every line queued before the call has been handed on: true, or false when
  // `limit` passed first. Any thread but the writer's (there it returns false at once).
  bool Flush(std::chrono::milliseconds limit);
  // Flush for a fatal signal's handler: touches only atomics and sleeps, so it is
  // async-signal-safe; gives up after `limit` and at once on the writer thread.
  void FlushFromSignal(std::chrono::milliseconds limit) const;

 private:
  void Run();
  bool OnWriterThread() const;

  const size_t max_queued_bytes_;
  const std::function<void()> tick_;
  const std::chrono::milliseconds tick_period_;

  std::mutex mutex_;
  std::condition_variable queued_;   // the writer waits for lines or the end
  std::condition_variable written_;  // Flush waits for the writer
  LogSink* target_ = nullptr;        // guarded by mutex_; set once
  std::deque<std::string> queue_;    // guarded by mutex_
  size_t queued_bytes_ = 0;          // guarded by mutex_
  uint64_t dropped_ = 0;             // guarded by mutex_
  bool stopping_ = false;            // guarded by mutex_
  // Lines taken (queued or dropped) and lines handed on, counted from the start; read without
  // the lock by FlushFromSignal.
  std::atomic<uint64_t> taken_{0};
  std::atomic<uint64_t> done_{0};
  std::atomic<pid_t> writer_tid_{0};
  std::thread thread_;
};

}  // namespace rtc
