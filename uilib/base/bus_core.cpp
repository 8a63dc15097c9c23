/*
 * Routes topics to listeners kept in thread-local tables, and tasks to a shared list of bus
 * threads. Subscribing returns a closure that removes the entry directly on its own thread, or
 * posts the removal there and waits on an event. The tables need no lock because only their own
 * thread touches them; lock_ guards just the thread list. Closures hold a raw pointer to the bus,
 * so it must outlive them.
 */
#include "uilib/base/bus_core.h"

#include <cstdio>
#include <cstdlib>

#include "uilib/base/bus_thread.h"
#include "uilib/base/event.h"

namespace {

constexpr DWORD kRemoteRemoveWaitMs = 5000;

// A counter rather than the bus's address: tables outlive their bus, and a new bus at a reused
// address would inherit them.
std::atomic<std::uint64_t> g_nextTlsIndex{1};

// Each thread's topic maps, one per bus; freed when the thread ends.
thread_local std::map<std::uint64_t, std::unique_ptr<BusTopicMap>> t_topics;

}  // namespace

CxSBus::CxSBus() : tlsIndex_(g_nextTlsIndex.fetch_add(1)) {}

CxSBus::~CxSBus() = default;

BusTopicMap* CxSBus::ThreadTopics(bool create) {
  auto found = t_topics.find(tlsIndex_);
  if (found != t_topics.end()) return found->second.get();
  if (!create) return nullptr;
  return (t_topics[tlsIndex_] = std::make_unique<BusTopicMap>()).get();
}

BusListenerTable* CxSBus::GetOrCreateTopic(const std::string& topic) {
  // Map nodes do not move, so the pointer survives later insertions.
  return &(*ThreadTopics(true))[topic];
}

BusListenerTable* CxSBus::FindTopic(const std::string& topic) {
  BusTopicMap* topics = ThreadTopics(false);
  if (topics == nullptr) return nullptr;
  auto found = topics->find(topic);
  return found == topics->end() ? nullptr : &found->second;
}

std::function<void()> CxSBus::Subscribe(const std::string& topic, BusListener listener) {
  BusListenerTable* table = GetOrCreateTopic(topic);
  // Ids are random and dispatch follows id order, so call order is not subscription order: with
  // ids 900 then 40, the second listener runs first.
  int id = std::rand();
  while (table->count(id) != 0) id = std::rand();
  // An id may be drawn again after its entry is gone; the check keeps an old handle from removing
  // the newcomer.
  int check = std::rand();
  table->emplace(id, StBusListenerEntry{check, std::move(listener)});
  DWORD threadId = GetCurrentThreadId();
  return [this, threadId, topic, id, check] { Unsubscribe(threadId, topic, id, check); };
}

void CxSBus::Unsubscribe(DWORD threadId, const std::string& topic, int id, int check) {
  if (threadId == GetCurrentThreadId()) {
    RemoveLocal(topic, id, check);
    return;
  }
  // A thread that has ended or is not a bus thread is not listed, so the post fails and the
  // subscription stays, as nothing can run on that thread any more.
  auto done = std::make_shared<CxEvent>(false);
  // The task shares ownership of the event, since the waiter may give up before the task runs.
  bool posted = PostToThread(
      threadId, [this, done, topic, id, check] { RemoveAndSignal(done, topic, id, check); });
  // A timeout ends only the wait; the posted removal stays queued.
  if (posted && done->Wait(kRemoteRemoveWaitMs) != CxEvent::kSignaled) {
    std::fputs(" ThrSelfRemove wait too long,we stop\r\n", stdout);
  }
}

void CxSBus::RemoveLocal(const std::string& topic, int id, int check) {
  BusListenerTable* table = FindTopic(topic);
  if (table == nullptr) return;
  auto found = table->find(id);
  if (found != table->end() && found->second.check == check) table->erase(found);
}

void CxSBus::RemoveAndSignal(const std::shared_ptr<CxEvent>& done, const std::string& topic, int id,
                             int check) {
  RemoveLocal(topic, id, check);
  // Set last, so a woken waiter knows the entry is gone.
  done->Set();
}

void CxSBus::Broadcast(std::function<void()> task) {
  CxAutoLock guard(&lock_);
  for (CxSbThread* thread : threads_) thread->Post(task);
}

CxSbThread* CxSBus::AddThread(CxSbThread* thread) {
  CxAutoLock guard(&lock_);
  thread->SetExitCallback([this, thread] { RemoveThread(thread); });
  threads_.push_back(thread);
  return thread;
}

void CxSBus::RemoveThread(CxSbThread* thread) {
  {
    CxAutoLock guard(&lock_);
    DWORD id = thread->GetThreadId();
    for (auto it = threads_.begin(); it != threads_.end(); ++it) {
      if ((*it)->GetThreadId() == id) {
        threads_.erase(it);
        break;
      }
    }
  }
  // Done outside the lock, as freeing the map destroys listeners, whose captures may run code of
  // their own.
  t_topics.erase(tlsIndex_);
}

bool CxSBus::PostToThread(DWORD threadId, std::function<void()> task) {
  // Held across both search and post, so the thread cannot leave the list in between.
  CxAutoLock guard(&lock_);
  for (CxSbThread* thread : threads_) {
    if (thread->GetThreadId() == threadId) {
      thread->Post(std::move(task));
      return true;
    }
  }
  return false;
}

void CxSBus::StopAllThreads() {
  // Stopped outside the lock: each thread's exit callback takes it to leave the list, and
  // joining it under the lock would wait for ever.
  std::list<CxSbThread*> stopping;
  {
    CxAutoLock guard(&lock_);
    // Later posts now find no thread, and the exit callbacks find no entry but still free their
    // topic maps.
    stopping.swap(threads_);
  }
  for (CxSbThread* thread : stopping) thread->Stop();
}
