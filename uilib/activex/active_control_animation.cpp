/*
 * Steps the animated image objects from one thread timer: its callback hands the current tick
 * count to Tick, which lets the listed controls advance and then repaints those that did. The
 * control list, the timer flag and the last tick sit in one function-local static shared by all
 * functions here. The list holds plain pointers without references, so a control has to be removed
 * before it is destroyed.
 */
#include "uilib/activex/active_control_animation.h"

#include "platform/win/message_queue.h"
#include "platform/win/timers.h"
#include "uilib/activex/active_control.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace active_control_animation {
namespace {

constexpr UINT_PTR kTimerId = 1282;
constexpr UINT kTimerPeriod = 50;

struct Animation {
  std::vector<CxActiveControl*> controls;  // in the order added
  bool timer_made = false;
  bool clock_started = false;
  uint32_t last_tick = 0;
};

Animation& State() {
  static Animation state;
  return state;
}

void OnTimer(HWND, UINT, UINT_PTR, DWORD) {
  Tick(GetTickCount());
  // Leaves the UI thread a breath between the frame steps and the paints they cause.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace

void Add(CxActiveControl* control) {
  Animation& state = State();
  if (!Contains(control)) state.controls.push_back(control);
  // The flag stays false when SetTimer fails, so the next Add tries again.
  if (!state.timer_made) state.timer_made = SetTimer(nullptr, kTimerId, kTimerPeriod, OnTimer) != 0;
}

void Remove(CxActiveControl* control) {
  auto& controls = State().controls;
  controls.erase(std::remove(controls.begin(), controls.end(), control), controls.end());
}

bool Contains(const CxActiveControl* control) {
  const auto& controls = State().controls;
  return std::find(controls.begin(), controls.end(), control) != controls.end();
}

void Tick(uint32_t now) {
  Animation& state = State();
  // Unsigned subtraction survives the tick count's wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
  uint32_t elapsed = state.clock_started ? now - state.last_tick : 0;
  state.clock_started = true;
  state.last_tick = now;
  std::vector<std::pair<CxActiveControl*, RECT>> repaints;
  for (CxActiveControl* control : state.controls) {
    RECT rect{};
    if (control->AdvanceAnimation(elapsed, &rect)) repaints.emplace_back(control, rect);
  }
  // Painting waits until the loop is over, so all due objects have advanced before the first
  // repaint.
  for (const auto& [control, rect] : repaints) control->Repaint(rect);
}

}  // namespace active_control_animation
