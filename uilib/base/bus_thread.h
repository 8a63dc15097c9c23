#pragma once

#include <functional>
#include <list>

#include "uilib/base/event.h"
#include "uilib/base/lock.h"
#include "uilib/base/thread.h"

// A thread that runs tasks posted to it, in order, on itself; listed with a bus (CxSBus::AddThread)
// it takes removals of its own subscriptions and broadcasts. Created suspended like every
// CxThread; the owner starts it, and stops it with Stop before deleting it.
class CxSbThread : public CxThread {
 public:
  CxSbThread() = default;
  ~CxSbThread() override;

  // Any thread. Appends task to the queue and wakes the thread.
  void Post(std::function<void()> task);
  // Any thread but this one. Requests the stop, wakes the thread and joins it; 0.
  int Stop();
  // Before Start. Runs on this thread when its loop ends.
  void SetExitCallback(std::function<void()> callback);

 protected:
  void Run() override;

 private:
  CxLock queueLock_;
  std::list<std::function<void()>> queue_;
  CxEvent wake_{false};
  std::function<void()> exitCallback_;
};
