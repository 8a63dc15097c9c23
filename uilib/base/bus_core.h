#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/win.h"
#include "uilib/base/bus_param.h"
#include "uilib/base/lock.h"

class CxEvent;
class CxSbThread;

// A listener of a topic: (the call's ClsParam, the caller's extra pointer, the call's record).
using BusListener = std::function<void(void* pack, void* extra, const StBusParam& param)>;

struct StBusListenerEntry {
  int check;
  BusListener listener;
};

// One topic's listeners by subscription id, and one thread's topics.
using BusListenerTable = std::map<int, StBusListenerEntry>;
using BusTopicMap = std::map<std::string, BusListenerTable>;

// Forbids copying and assignment.
class CxNoCopy {
 public:
  CxNoCopy() = default;
  virtual ~CxNoCopy() = default;
  CxNoCopy(const CxNoCopy&) = delete;
  CxNoCopy& operator=(const CxNoCopy&) = delete;
};

// The publish-and-subscribe channel. Topic tables are per thread: a listener runs on the thread
// that subscribed it, and a dispatch reaches only the calling thread's listeners.
class CxBus : public CxNoCopy {
 public:
  virtual std::function<void()> Subscribe(const std::string& topic, BusListener listener) = 0;
  virtual void Broadcast(std::function<void()> task) = 0;
  virtual CxSbThread* AddThread(CxSbThread* thread) = 0;
  virtual void RemoveThread(CxSbThread* thread) = 0;
  // The calling thread's table of the topic, or null.
  virtual BusListenerTable* FindTopic(const std::string& topic) = 0;
  // Hooks around a dispatch; empty.
  virtual void Lock() {}
  virtual void Unlock() {}

  // Calling thread. Delivers one call to the calling thread's listeners of key, in ascending id
  // order. A listener removed while the call runs is not called afterwards; one added while it
  // runs waits for the next call. What a listener throws is not caught.
  template <class... Args>
  void Dispatch(const std::string& key, std::shared_ptr<ClsParam<std::tuple<Args...>>> pack,
                void* extra);
};

// Calls the bus's dispatch hooks for one scope.
class CxBusAutoLock {
 public:
  explicit CxBusAutoLock(CxBus* bus) : bus_(bus) { bus_->Lock(); }
  ~CxBusAutoLock() { bus_->Unlock(); }
  CxBusAutoLock(const CxBusAutoLock&) = delete;
  CxBusAutoLock& operator=(const CxBusAutoLock&) = delete;

 private:
  CxBus* bus_;
};

// The bus with per-thread topic tables and a list of bus threads that tasks can be posted to.
class CxSBus : public CxBus {
 public:
  CxSBus();
  // The threads' topic tables are not freed here; each goes with its thread.
  ~CxSBus() override;

  // Calling thread. Adds the listener to the calling thread's table of the topic and returns the
  // handle that removes it again (from any thread; see Unsubscribe).
  std::function<void()> Subscribe(const std::string& topic, BusListener listener) override;
  // Any thread. Posts a copy of task to every bus thread, in list order.
  void Broadcast(std::function<void()> task) override;
  // Any thread. Lists the thread (not owned) and makes it leave the list when it ends.
  CxSbThread* AddThread(CxSbThread* thread) override;
  // Drops the first listed thread with the same system id, then frees the calling thread's topic
  // table (the ending bus thread's, when called as its exit callback).
  void RemoveThread(CxSbThread* thread) override;
  // Calling thread; no lock.
  BusListenerTable* FindTopic(const std::string& topic) override;
  // Any thread. Posts task to the listed bus thread with that id; false when none is listed.
  virtual bool PostToThread(DWORD threadId, std::function<void()> task);
  // Any thread but a bus thread. Stops and joins every listed thread and empties the list.
  virtual void StopAllThreads();

  // The target of every removal handle. On the subscribing thread the entry is removed at once;
  // from elsewhere the removal is posted to the subscribing thread when it is a bus thread and
  // waited for up to 5000 ms; otherwise the subscription stays.
  void Unsubscribe(DWORD threadId, const std::string& topic, int id, int check);
  // Calling thread. Erases entry id of the topic when its check matches; the topic stays.
  void RemoveLocal(const std::string& topic, int id, int check);
  // RemoveLocal, then sets done: the task that a removal from another thread posts.
  void RemoveAndSignal(const std::shared_ptr<CxEvent>& done, const std::string& topic, int id,
                       int check);
  // Calling thread. The topic's table, creating the thread's topic map and the table as needed.
  BusListenerTable* GetOrCreateTopic(const std::string& topic);

 private:
  BusTopicMap* ThreadTopics(bool create);

  // Identifies this bus's slot in every thread's topic storage (never reused).
  const std::uint64_t tlsIndex_;
  CxLock lock_;
  std::list<CxSbThread*> threads_;
};

template <class... Args>
void CxBus::Dispatch(const std::string& key, std::shared_ptr<ClsParam<std::tuple<Args...>>> pack,
                     void* extra) {
  CxBusAutoLock hooks(this);
  BusListenerTable* table = FindTopic(key);
  if (table == nullptr || table->empty()) return;
  std::vector<std::pair<int, StBusListenerEntry>> snapshot(table->begin(), table->end());
  StBusParam param{key, ClsParam<std::tuple<Args...>>::Types()};
  for (auto& [id, entry] : snapshot) {
    // Looked up again before every call: a listener that an earlier one removed, even when
    // another took its place, must not run.
    table = FindTopic(key);
    if (table == nullptr) break;
    auto live = table->find(id);
    if (live == table->end() || live->second.check != entry.check) continue;
    entry.listener(static_cast<ClsParamBase*>(pack.get()), extra, param);
  }
  pack.reset();
}
