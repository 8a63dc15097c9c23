/*
 * Supplies the engine's wall clock from std::chrono::system_clock through one stateless instance,
 * built on first use.
 */
#include "app/engine/engine_clock.h"

namespace {

class SystemClock final : public EngineClock {
 public:
  TimePoint Now() const override { return std::chrono::system_clock::now(); }
};

}  // namespace

const EngineClock& SystemEngineClock() {
  static const SystemClock clock;
  return clock;
}
