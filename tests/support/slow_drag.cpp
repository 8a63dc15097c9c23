/*
 * Plays one pointer drag through test_input on its own thread, timed by sleeps, while the
 * constructor returns at once.
 */
#include "tests/support/slow_drag.h"

#include <chrono>

#include "tests/support/xtest_input.h"

SlowDrag::SlowDrag(int fromX, int fromY, int toX, int toY, bool press) {
  // The thread holds its own copies of the coordinates and of the flag's shared pointer.
  thread_ = std::thread([=, done = done_] {
    using namespace std::chrono_literals;
    if (press) {
      test_input::MoveTo(fromX, fromY);
      std::this_thread::sleep_for(150ms);
      test_input::Press(1);
    }
    std::this_thread::sleep_for(250ms);
    constexpr int kSteps = 16;
    for (int i = 1; i <= kSteps; ++i) {
      // Going from 0 to 100, the first stops are 6, 12 and 18; step 16 lands exactly on 100.
      test_input::MoveTo(fromX + (toX - fromX) * i / kSteps, fromY + (toY - fromY) * i / kSteps);
      std::this_thread::sleep_for(40ms);
    }
    // The target answers each position; a few more let its last answer arrive before the drop.
    for (int i = 0; i < 4; ++i) {
      // Offsets run 0, 1, 0, 1, so the release falls one pixel right of toX.
      test_input::MoveTo(toX + (i % 2), toY);
      std::this_thread::sleep_for(80ms);
    }
    test_input::Release(1);
    *done = true;
  });
}

SlowDrag::~SlowDrag() {
  if (thread_.joinable()) thread_.join();
}
