/*
 * Runs posted tasks on a thread of its own: Post queues them under the lock and sets the wake
 * event, and Run swaps the whole queue out and executes it unlocked, so a task may itself post.
 */
#include "uilib/base/bus_thread.h"

#include <utility>

CxSbThread::~CxSbThread() {
  // Join before the queue and the event go, in case the owner did not stop the thread.
  SignalStop(true);
  wake_.Set();
  Join();
  wake_.Close();
}

void CxSbThread::Post(std::function<void()> task) {
  {
    CxAutoLock guard(&queueLock_);
    queue_.push_back(std::move(task));
  }
  wake_.Set();
}

int CxSbThread::Stop() {
  SignalStop(true);
  // The stop flag is already up, so the woken loop sees it and ends.
  wake_.Set();
  Join();
  return 0;
}

void CxSbThread::SetExitCallback(std::function<void()> callback) {
  CxAutoLock guard(&queueLock_);
  exitCallback_ = std::move(callback);
}

void CxSbThread::Run() {
  while (!IsStopRequested()) {
    wake_.Wait(CxEvent::kInfinite);
    // Reset comes before the swap: a Post landing in between sets the event again, so its task is
    // not slept on.
    wake_.Reset();
    std::list<std::function<void()>> tasks;
    {
      CxAutoLock guard(&queueLock_);
      tasks.swap(queue_);
    }
    for (auto& task : tasks) task();
  }
  std::function<void()> onExit;
  {
    CxAutoLock guard(&queueLock_);
    onExit = exitCallback_;
  }
  if (onExit) onExit();
}
