#pragma once

#include <chrono>

// The wall clock the engine stamps devices and messages with. Injected so tests can move time;
// the program uses SystemEngineClock(). Implementations are thread-safe.
class EngineClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  virtual ~EngineClock() = default;
  virtual TimePoint Now() const = 0;
};

// The process-wide system clock; lives for the whole process.
const EngineClock& SystemEngineClock();
