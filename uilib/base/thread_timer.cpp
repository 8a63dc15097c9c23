/*
 * Ticks keyed tasks on a separate thread, under tasksLock_, and asks itself to stop once none are
 * left. KillTask only marks a task; Run erases it on a later pass, so the map is not changed from
 * outside the loop.
 */
#include "uilib/base/thread_timer.h"

#include <chrono>
#include <thread>

namespace {

constexpr auto kTickPeriod = std::chrono::milliseconds(10);

}  // namespace

CxThrTimer::~CxThrTimer() {
  // Joined here, while the map still exists; a thread never started returns at once.
  Join();
}

void CxThrTimer::KillTask(int key, int owner) {
  CxAutoLock guard(&tasksLock_);
  auto found = tasks_.find(FormatTimerKey(owner, key));
  if (found != tasks_.end()) found->second->SetStopped(true);
}

void CxThrTimer::Run() {
  while (!IsStopRequested()) {
    std::this_thread::sleep_for(kTickPeriod);
    CxAutoLock guard(&tasksLock_);
    for (auto it = tasks_.begin(); it != tasks_.end();) {
      if (it->second->IsStopped()) {
        it = tasks_.erase(it);
      } else {
        it->second->Tick(GetTickCount());
        ++it;
      }
    }
    if (tasks_.empty()) SignalStop(true);
  }
}
