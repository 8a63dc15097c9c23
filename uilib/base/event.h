#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

// A manual-reset event. The owner calls Close in its own teardown; until then Set, Reset and
// Wait may be called from any thread. Close must not race with the other operations.
class CxEvent {
 public:
  // Wait results, numbered as the system's wait functions number them.
  static constexpr uint32_t kSignaled = 0;
  static constexpr uint32_t kTimeout = 0x102;
  // Wait time that never runs out.
  static constexpr uint32_t kInfinite = 0xFFFFFFFF;

  explicit CxEvent(bool initialState = false);
  ~CxEvent();
  CxEvent(const CxEvent&) = delete;
  CxEvent& operator=(const CxEvent&) = delete;

  // Any thread. Waits at most ms milliseconds (kInfinite: no limit) for the event to be set;
  // kSignaled or kTimeout. A closed event answers kSignaled at once.
  uint32_t Wait(uint32_t ms);
  // Any thread. Set wakes every waiter and stays set until Reset; both do nothing once closed.
  void Set();
  void Reset();
  // Owner's teardown: releases the event; later calls do nothing.
  void Close();

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool signaled = false;
  };
  bool initialState_;
  std::unique_ptr<State> state_;
};
