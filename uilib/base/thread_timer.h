#pragma once

#include <map>
#include <memory>
#include <string>

#include "uilib/base/lock.h"
#include "uilib/base/thread.h"
#include "uilib/base/timer_task.h"

// The library's timer thread: ticks keyed tasks every 10 ms on its own thread and stops itself
// once its map is empty. One process-wide instance exists, built suspended and never started:
// the library's timed work runs on the UI thread instead.
class CxThrTimer : public CxThread {
 public:
  CxThrTimer() = default;
  ~CxThrTimer() override;

  // Any thread. Marks the task of (key, owner) stopped; an absent pair changes nothing.
  void KillTask(int key, int owner);

 protected:
  void Run() override;

 private:
  CxLock tasksLock_;
  std::map<std::string, std::unique_ptr<StTimerTask>> tasks_;
};
