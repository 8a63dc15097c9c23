#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/win/win.h"
#include "uilib/base/event.h"
#include "uilib/base/exception.h"
#include "uilib/base/lock.h"

class CxThread;

// Life-cycle states of a CxThread.
enum ThreadState : int {
  kThreadCreated = 0,
  kThreadStarted = 1,
  kThreadFinished = 2,
  kThreadJoined = 3,
};

// How a CxThread waits for its own state to change: on the thread's wake event, with the
// thread's lock released during the wait. Owned by its thread.
class CxCondition {
 public:
  CxCondition(CxLock* lock, CxThread* thread);

  // Any thread. Sets the thread's wake event.
  void Signal();
  // Called with the lock held once. Resets the wake event, unlocks, waits at most ms
  // milliseconds (CxEvent::kInfinite: no limit), locks again. A time-out returns normally;
  // a failed wait throws UiLib::Exception "failed to wait on Condition".
  void Wait(DWORD ms);

 private:
  CxLock* lock_;
  CxThread* thread_;
};

// A thread object created suspended; subclasses supply Run. The system thread exists from
// construction (so its id is known) but runs Run only after Start.
class CxThread {
 public:
  static constexpr DWORD kRestartStopWaitMs = 5000;

  CxThread();
  // Joins unless the object deletes itself after its run. Owners of a started thread request
  // the stop first (SignalStop(true)) when Run polls IsStopRequested.
  virtual ~CxThread();
  CxThread(const CxThread&) = delete;
  CxThread& operator=(const CxThread&) = delete;

  // The thread body, run on the thread; empty here.
  virtual void Run();
  // Any thread. Only in state created: clears the stop request and lets the body run.
  virtual void Start();
  // Any thread but this one. Waits until the body has returned (a thread never started is
  // not waited for) and answers this object. Throws UiLib::Exception for a thread that
  // deletes itself after its run.
  virtual CxThread* Join();
  // Any thread but this one. Replaces the system thread with a new one and starts it; true. A
  // body still running is asked to stop and waited for at most stopWaitMs, since a thread
  // cannot be killed; when it has not returned by then nothing changes and the answer is false.
  virtual bool Restart(DWORD stopWaitMs = kRestartStopWaitMs);
  // Any thread, no lock. Sets the stop request and the wake event; TRUE.
  virtual BOOL SignalStop(bool stop);

  bool IsStopRequested() const { return stopRequested_; }
  // The id that GetCurrentThreadId answers on this thread.
  DWORD GetThreadId() const;

 protected:
  // For subclasses, before Start: the object deletes itself when its body has returned.
  void SetDeleteAfterRun(bool deleteAfterRun) { deleteAfterRun_ = deleteAfterRun; }
  // For subclasses: the name the system thread gets when the thread is restarted.
  void SetName(const std::string& name) { name_ = name; }

  static void Trace(const char* message);

 private:
  friend class CxCondition;
  struct SystemThread;

  void CreateSystemThread();
  void ReleaseSystemThread();
  static void ThreadProc(CxThread* self, SystemThread* system);

  std::unique_ptr<SystemThread> system_;
  int state_ = kThreadCreated;
  std::unique_ptr<CxCondition> condition_;
  CxLock lock_;
  CxEvent wakeEvent_;
  std::string name_;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> running_{false};
  std::atomic<bool> deleteAfterRun_{false};
};
