/*
 * Runs posted messages and tasks in order of due time, on a thread of its own or inside an
 * existing GLib main loop. Posting inserts an entry into a sorted queue under the thread's mutex
 * and wakes whoever waits for it. A started thread takes entries in ProcessMessages, while a
 * wrapped one is driven by a GSource whose callbacks look at the same queue. Both paths take an
 * entry under the mutex and dispatch it after unlocking, so a handler can post again. A global
 * registry of threads lets a dying handler remove its queued messages everywhere.
 */
#include "webrtc/base/thread.h"

#include <glib.h>

#include <algorithm>
#include <set>

namespace rtc {
namespace {

thread_local Thread* t_current = nullptr;

// Every live Thread, so that a dying MessageHandler can be cleared from all of them.
struct Registry {
  // Taken before a Thread's own mutex_, as the handler destructor calls Clear while holding it.
  // Taking the two in the opposite order could deadlock.
  std::mutex mutex;
  std::set<Thread*> threads;
};

Registry& Threads() {
  static Registry* registry = new Registry();
  return *registry;
}

struct ThreadSource {
  // Must stay the first member: GLib allocates the whole struct and passes back a GSource pointer,
  // which the callbacks cast to ThreadSource.
  GSource base;
  Thread* thread;
};

}  // namespace

MessageHandler::~MessageHandler() {
  Registry& registry = Threads();
  std::lock_guard<std::mutex> lock(registry.mutex);
  for (Thread* thread : registry.threads) thread->Clear(this);
}

void Thread::SourceDeleter::operator()(GSource* source) const {
  // Destroying detaches the source from its context; the unref then drops the reference kept since
  // g_source_new.
  g_source_destroy(source);
  g_source_unref(source);
}

void Thread::ContextDeleter::operator()(GMainContext* context) const {
  g_main_context_unref(context);
}

Thread::Thread() {
  Registry& registry = Threads();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.threads.insert(this);
}

Thread::~Thread() {
  if (wrapped_) {
    source_.reset();
    if (t_current == this) t_current = nullptr;
  } else {
    Stop();
  }
  Registry& registry = Threads();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.threads.erase(this);
}

std::unique_ptr<Thread> Thread::WrapCurrent() {
  std::unique_ptr<Thread> thread(new Thread());
  thread->wrapped_ = true;
  thread->thread_id_ = std::this_thread::get_id();
  // Returns a new reference, which ContextDeleter drops. It is the global default context when the
  // calling thread has no default of its own.
  thread->context_.reset(g_main_context_ref_thread_default());
  static GSourceFuncs funcs = {&Thread::SourcePrepare,
                               &Thread::SourceCheck,
                               &Thread::SourceDispatch,
                               nullptr,
                               nullptr,
                               nullptr};
  GSource* source = g_source_new(&funcs, sizeof(ThreadSource));
  reinterpret_cast<ThreadSource*>(source)->thread = thread.get();
  // Posted work keeps running inside nested (modal) loops of the UI thread.
  g_source_set_can_recurse(source, TRUE);
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_attach(source, thread->context_.get());
  thread->source_.reset(source);
  t_current = thread.get();
  return thread;
}

Thread* Thread::Current() { return t_current; }

bool Thread::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Refuses a wrapped or already started thread. After Stop has joined, thread_ is no longer
  // joinable and Start works again.
  if (wrapped_ || thread_.joinable()) return false;
  quitting_ = false;
  try {
    // The new thread needs mutex_ in ProcessMessages, so it handles no entry before Start has set
    // thread_ and thread_id_ and returned.
    thread_ = std::thread([this] {
      t_current = this;
      Run();
      t_current = nullptr;
    });
  } catch (const std::system_error&) {
    return false;
  }
  thread_id_ = thread_.get_id();
  return true;
}

void Thread::Stop() {
  Quit();
  // Joins without holding mutex_, which the worker needs to see quitting_. A thread cannot join
  // itself, hence the id check.
  if (thread_.joinable() && std::this_thread::get_id() != thread_.get_id()) thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.clear();
}

void Thread::Quit() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quitting_ = true;
  }
  Wake();
}

bool Thread::IsQuitting() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return quitting_;
}

bool Thread::IsCurrent() const { return t_current == this; }

bool Thread::IsRunning() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return thread_.joinable();
}

void Thread::Run() { ProcessMessages(kForever); }

// Returns false when quitting and true when the time is up. The limit is checked only when nothing
// is due, so a call with 0 ms still runs every due entry first.
bool Thread::ProcessMessages(int cms) {
  const bool forever = cms == kForever;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(forever ? 0 : cms);
  while (true) {
    Entry entry;
    Clock::duration wait{};
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Checked before an entry is taken, so Quit leaves the remaining entries unrun; Stop then
      // drops them.
      if (quitting_) return false;
      if (!TakeDue(&entry, &wait)) {
        Clock::time_point until = Clock::now() + wait;
        if (!forever) {
          if (Clock::now() >= end) return true;
          until = std::min(until, end);
        }
        if (queue_.empty() && forever) {
          wake_.wait(lock);
        } else {
          wake_.wait_until(lock, until);
        }
        // Starts over after any wake-up, since the cause may be Quit, an earlier entry, a timeout
        // or nothing at all.
        continue;
      }
    }
    Dispatch(entry);
  }
}

// The caller holds mutex_. Looking at the front is enough because the queue is sorted by due time;
// when nothing is due, wait says how long to sleep.
bool Thread::TakeDue(Entry* entry, Clock::duration* wait) {
  if (queue_.empty()) {
    *wait = std::chrono::hours(24);
    return false;
  }
  Clock::time_point now = Clock::now();
  if (queue_.front().due > now) {
    *wait = queue_.front().due - now;
    return false;
  }
  *entry = std::move(queue_.front());
  queue_.pop_front();
  return true;
}

void Thread::Dispatch(Entry& entry) {
  if (entry.task) {
    entry.task();
  } else if (entry.message.phandler) {
    entry.message.phandler->OnMessage(&entry.message);
  }
}

void Thread::Enqueue(Entry entry) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    entry.sequence = next_sequence_++;
    auto later =
        std::upper_bound(queue_.begin(), queue_.end(), entry, [](const Entry& a, const Entry& b) {
          // Equal due times fall back to the posting sequence. With entries due at 10 and 20, a
          // new one due at 10 goes between them.
          return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
        });
    queue_.insert(later, std::move(entry));
  }
  Wake();
}

void Thread::Wake() {
  wake_.notify_all();
  // The condition variable does not reach a main loop asleep in poll, so the context is woken to
  // ask SourcePrepare again.
  if (wrapped_ && context_) g_main_context_wakeup(context_.get());
}

void Thread::Post(MessageHandler* handler, uint32_t id, MessageData* data) {
  PostDelayed(0, handler, id, data);
}

void Thread::PostDelayed(int delay_ms, MessageHandler* handler, uint32_t id, MessageData* data) {
  Entry entry;
  entry.due = Clock::now() + std::chrono::milliseconds(std::max(delay_ms, 0));
  entry.message.phandler = handler;
  entry.message.message_id = id;
  entry.message.pdata.reset(data);
  Enqueue(std::move(entry));
}

void Thread::PostTask(std::function<void()> task) {
  Entry entry;
  entry.due = Clock::now();
  entry.task = std::move(task);
  Enqueue(std::move(entry));
}

void Thread::Clear(MessageHandler* handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Tasks have no handler and stay queued, even when a null handler clears every message.
  std::erase_if(queue_, [handler](const Entry& entry) {
    return !entry.task && (handler == nullptr || entry.message.phandler == handler);
  });
}

// Locks anew for each entry, so a nested loop started by a handler can take the entries still
// queued.
void Thread::DispatchDue() {
  while (true) {
    Entry entry;
    Clock::duration wait{};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!TakeDue(&entry, &wait)) return;
    }
    Dispatch(entry);
  }
}

// GLib asks this before polling: TRUE means ready now, a timeout of -1 means no limit. A wait of
// 1.2 ms becomes 2 ms.
int Thread::SourcePrepare(GSource* source, int* timeout) {
  Thread* self = reinterpret_cast<ThreadSource*>(source)->thread;
  std::lock_guard<std::mutex> lock(self->mutex_);
  if (self->queue_.empty()) {
    *timeout = -1;
    return FALSE;
  }
  auto wait = self->queue_.front().due - Clock::now();
  if (wait <= Clock::duration::zero()) {
    *timeout = 0;
    return TRUE;
  }
  // Round up so the context does not wake a millisecond early and spin.
  *timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
  return FALSE;
}

int Thread::SourceCheck(GSource* source) {
  int timeout = 0;
  // After the poll the same test applies; the timeout is of no use here.
  return SourcePrepare(source, &timeout);
}

int Thread::SourceDispatch(GSource* source, int (*)(void*), void*) {
  reinterpret_cast<ThreadSource*>(source)->thread->DispatchDue();
  // Keeps the source attached; returning G_SOURCE_REMOVE would end delivery after the first
  // dispatch.
  return G_SOURCE_CONTINUE;
}

}  // namespace rtc
