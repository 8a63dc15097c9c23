#include "uilib/render/img_animation.h"

#include "uilib/base/global_timer.h"
#include "uilib/base/timer_task.h"
#include "uilib/render/img.h"

#include <set>
#include <vector>

namespace img_frame_timer {
namespace {

// The global-timer key of the frame timer (owner 0).
constexpr int kFrameTimerKey = 1281;
constexpr DWORD kFrameTimerInterval = 10;

struct FrameTimerState {
  std::set<CxImg*> images;  // FrameTimerMap
  bool running = false;
  bool started = false;  // a first pass has set the clock
  uint32_t lastTick = 0;
};

FrameTimerState& State() {
  static FrameTimerState state;
  return state;
}

}  // namespace

void Add(CxImg* image) {
  FrameTimerState& state = State();
  state.images.insert(image);
  if (state.running) return;
  auto* task =
      new StTimerTask([](W_L_PARAM&) { Tick(GetTickCount()); }, kFrameTimerInterval, W_L_PARAM());
  state.running = SetGlobalTimer(kFrameTimerKey, task, 0);
  state.started = false;
}

void Remove(CxImg* image) {
  FrameTimerState& state = State();
  state.images.erase(image);
  if (!state.images.empty() || !state.running) return;
  KillGlobalTimer(kFrameTimerKey, 0);
  state.running = false;
  state.started = false;
}

bool Contains(const CxImg* image) { return State().images.count(const_cast<CxImg*>(image)) != 0; }

bool IsRunning() { return State().running; }

void Tick(uint32_t now) {
  FrameTimerState& state = State();
  if (!state.started) {
    state.started = true;
    state.lastTick = now;
  }
  const uint32_t elapsed = now - state.lastTick;
  state.lastTick = now;
  // A step may add, stop or clear handles: walk a snapshot and skip the ones that left.
  const std::vector<CxImg*> snapshot(state.images.begin(), state.images.end());
  for (CxImg* image : snapshot) {
    if (!state.images.count(image)) continue;
    StImgAnimation& animation = image->GetAnimation();
    animation.elapsed += elapsed;
    if (animation.elapsed >= image->GetFrameDelay()) {
      animation.elapsed = 0;
      image->NextFrame();
    }
  }
}

}  // namespace img_frame_timer
