/*
 * Runs a CxThread's body on a system thread and tracks its life cycle. The constructor creates the
 * system thread at once; it reports its id and waits at a gate, which Start opens and
 * ReleaseSystemThread cancels. When the body ends, ThreadProc sets kThreadFinished under lock_ and
 * signals the wake event, on which Join and Restart wait through CxCondition. After construction
 * state_ changes only under lock_, while the gate has a mutex of its own.
 */
#include "uilib/base/thread.h"

#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "uilib/base/debug_output.h"

// The system thread behind a CxThread. It reports its id, then waits at its gate until the
// object starts it (run) or lets it go unused (cancel): there is no suspended creation here.
struct CxThread::SystemThread {
  enum class Gate { kWait, kRun, kCancel };
  std::thread thread;
  std::mutex mutex;
  std::condition_variable changed;
  Gate gate = Gate::kWait;
  bool idReady = false;
  DWORD id = 0;
};

CxCondition::CxCondition(CxLock* lock, CxThread* thread) : lock_(lock), thread_(thread) {}

void CxCondition::Signal() {
  if (thread_) thread_->wakeEvent_.Set();
}

void CxCondition::Wait(DWORD ms) {
  if (!thread_) return;
  // Reset while the lock is still held: ThreadProc changes state_ and signals under the same lock,
  // so a finish that comes after the caller's check cannot have its signal wiped out here.
  thread_->wakeEvent_.Reset();
  lock_->Unlock();
  const uint32_t result = thread_->wakeEvent_.Wait(ms);
  // Taken again before the throw as well, because the caller's guard will unlock it.
  lock_->Lock();
  if (result != CxEvent::kSignaled && result != CxEvent::kTimeout) {
    throw UiLib::Exception("failed to wait on Condition");
  }
}

CxThread::CxThread() : lock_(false), wakeEvent_(false) {
  condition_ = std::make_unique<CxCondition>(&lock_, this);
  CreateSystemThread();
  state_ = kThreadCreated;
  Trace("created");
}

CxThread::~CxThread() {
  Trace("destroying");
  // Join throws for a self-deleting thread, whose body has already returned when ThreadProc
  // deletes it. Subclass members are gone by now, so a subclass whose Run uses its own members
  // must join in its own destructor, as CxThrTimer does.
  if (!deleteAfterRun_) Join();
  condition_.reset();
  Trace("destroyed");
  // The system thread may still be leaving its last lock scope, so it is released before the event
  // closes and the members go.
  ReleaseSystemThread();
  wakeEvent_.Close();
}

void CxThread::Run() {}

void CxThread::Start() {
  CxAutoLock guard(&lock_);
  if (state_ != kThreadCreated) return;
  state_ = kThreadStarted;
  condition_->Signal();
  // Cleared before the gate opens, so that a stop request left over from an earlier run does not
  // end the new body.
  SignalStop(false);
  {
    std::lock_guard<std::mutex> gate(system_->mutex);
    system_->gate = SystemThread::Gate::kRun;
  }
  system_->changed.notify_all();
}

CxThread* CxThread::Join() {
  if (deleteAfterRun_) throw UiLib::Exception("attempt to join() with deleteAfterRun thread");
  CxAutoLock guard(&lock_);
  if (state_ == kThreadJoined) {
    Trace("already joined");
    return this;
  }
  Trace("joining");
  // SignalStop sets the same event, so a wake-up alone proves nothing and state_ decides.
  while (state_ == kThreadStarted) {
    condition_->Wait(CxEvent::kInfinite);
    Trace("checking");
  }
  state_ = kThreadJoined;
  Trace("joined");
  return this;
}

bool CxThread::Restart(DWORD stopWaitMs) {
  if (system_) {
    CxAutoLock guard(&lock_);
    if (state_ == kThreadStarted) {
      SignalStop(true);
      const DWORD start = GetTickCount();
      while (state_ == kThreadStarted) {
        // The unsigned difference survives a wrap of the tick count. After 3000 of 5000 ms, the
        // next wait gets the remaining 2000.
        const DWORD waited = GetTickCount() - start;
        if (waited >= stopWaitMs) {
          // The body ignores the stop; it keeps its thread, as no thread can be killed.
          Trace("restart gave up: the body did not stop");
          return false;
        }
        condition_->Wait(stopWaitMs - waited);
      }
    }
  }
  ReleaseSystemThread();
  CreateSystemThread();
  if (!name_.empty()) {
    // Linux limits a thread name to 16 bytes including the NUL and refuses longer ones, hence the
    // cut to 15.
    pthread_setname_np(system_->thread.native_handle(), name_.substr(0, 15).c_str());
  }
  {
    CxAutoLock guard(&lock_);
    state_ = kThreadCreated;
  }
  Start();
  return true;
}

BOOL CxThread::SignalStop(bool stop) {
  stopRequested_ = stop;
  wakeEvent_.Set();
  return TRUE;
}

DWORD CxThread::GetThreadId() const { return system_ ? system_->id : 0; }

void CxThread::Trace(const char* message) {
  std::string text(31, '-');
  text += "\r\n";
  text += message;
  text += "\r\n";
  OutputDebugText(text);
}

void CxThread::CreateSystemThread() {
  system_ = std::make_unique<SystemThread>();
  SystemThread* system = system_.get();
  system->thread = std::thread(&CxThread::ThreadProc, this, system);
  std::unique_lock<std::mutex> gate(system->mutex);
  // Makes GetThreadId valid as soon as construction ends; the predicate covers a notification sent
  // before this wait began.
  system->changed.wait(gate, [system] { return system->idReady; });
}

void CxThread::ReleaseSystemThread() {
  if (!system_) return;
  {
    std::lock_guard<std::mutex> gate(system_->mutex);
    // Only a thread still waiting at its gate is cancelled; one already let through finishes its
    // body.
    if (system_->gate == SystemThread::Gate::kWait) system_->gate = SystemThread::Gate::kCancel;
  }
  system_->changed.notify_all();
  // A self-deleting thread destroys its object on its own system thread.
  if (system_->thread.get_id() == std::this_thread::get_id()) {
    system_->thread.detach();
  } else {
    system_->thread.join();
  }
  system_.reset();
}

void CxThread::ThreadProc(CxThread* self, SystemThread* system) {
  {
    std::unique_lock<std::mutex> gate(system->mutex);
    system->id = GetCurrentThreadId();
    system->idReady = true;
    system->changed.notify_all();
    system->changed.wait(gate, [system] { return system->gate != SystemThread::Gate::kWait; });
    if (system->gate == SystemThread::Gate::kCancel) return;
  }
  Trace("started");
  // A UiLib::Exception from the body still leads to kThreadFinished below, so a joiner is
  // released. Any other exception leaves the thread function and terminates the process.
  try {
    self->running_ = true;
    self->Run();
    self->running_ = false;
    Trace("stopped");
  } catch (const UiLib::Exception&) {
    self->running_ = false;
  }
  bool deleteSelf;
  {
    CxAutoLock guard(&self->lock_);
    self->state_ = kThreadFinished;
    self->condition_->Signal();
    deleteSelf = self->deleteAfterRun_;
  }
  // Must stay last: the destructor frees both self and system.
  if (deleteSelf) delete self;
}
