#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/win/win.h"
#include "uilib/base/ancestor_hooks.h"
#include "uilib/base/bus_core.h"
#include "uilib/base/bus_listener.h"
#include "uilib/base/bus_records.h"
#include "uilib/base/ctrl_data.h"
#include "uilib/base/lock.h"

// The registry of the controls' named events on the bus: which control has which handler kind
// for which event, and the raised calls waiting for the drain task (global timer key -6).
// Delivery happens on the bus's home thread: the first registered UI thread that connects or
// raises. Raising on any other thread is refused (false, nothing queued), since handlers call
// windows; so is connecting once the home thread is known, since the handler would live in that
// thread's tables, where no drain finds it. A call whose listener lives on another thread (one
// connected before the home thread was known) is refused too, never reported as queued.
class CxBusRegistry : public CxSBus {
 public:
  CxBusRegistry();
  ~CxBusRegistry() override;

  // Guards owners and pending; re-entrant, and held while handlers run.
  CxLock& GetLock() { return lock_; }
  // Under the lock.
  std::map<CxAncestorHooks*, std::unique_ptr<StBusOwner>>& Owners() { return owners_; }
  std::list<StBusCall>& Pending() { return pending_; }

  // Under the lock, on the home thread. Arms the drain task when calls are pending and no live
  // task exists.
  void ArmDrain();
  // The thread that delivers: the first registered UI thread that connected or raised; 0 before.
  DWORD HomeThread() const { return homeThread_.load(); }
  // Whether the calling thread is the home thread.
  bool IsHomeThread() const;
  // Makes the calling thread the home thread when there is none yet and it is a registered UI
  // thread. True when the caller is the home thread.
  bool AdoptHomeThread();

 private:
  CxLock lock_;
  std::map<CxAncestorHooks*, std::unique_ptr<StBusOwner>> owners_;
  std::list<StBusCall> pending_;
  std::atomic<DWORD> homeThread_{0};
};

// The process-wide registry: made at start-up and never destroyed.
CxBusRegistry& BusRegistry();

// The bus key: the owner's address as a signed decimal number, "/", the event name.
std::string MakeBusKey(long owner, const std::string& event);
std::string MakeBusKey(const CxAncestorHooks* owner, const std::string& event);

// UI thread. Connects a handler without arguments to the owner's event (mode 0), replacing the
// owner's earlier handler of that event. Refused, with a line on stderr, on a thread other than
// the home thread once that is known.
void BusConnect(CxAncestorHooks* owner, const std::string& event, std::function<void()> handler);

// Shared by both connect forms: subscribes listener under the owner's key with mode.
void BusConnectListener(CxAncestorHooks* owner, const std::string& event, BusListener listener,
                        int mode);

// UI thread. Connects a handler taking the call's first argument as a control C (mode 1); a call
// whose arguments do not fit shows the mismatch message instead.
template <class C>
void BusConnect(CxAncestorHooks* owner, const std::string& event, std::function<void(C*)> handler) {
  static_assert(std::is_base_of_v<CxAncestorHooks, C>, "handlers take a control");
  BusConnectListener(
      owner, event,
      [handler = std::move(handler)](void* pack, void* extra, const StBusParam& param) {
        BusListenerAdapter<C>(handler, pack, extra, param);
      },
      1);
}

// Builds the task that delivers one call of key to the listeners: all arguments for mode 1, none
// for mode 0.
template <class... Args>
std::function<void()> BusMakeCall(const std::string& key, int mode, Args... args) {
  CxSBus* bus = &BusRegistry();
  if (mode > 0) {
    auto pack = std::make_shared<ClsParam<std::tuple<Args...>>>(args...);
    return [bus, key, pack] { bus->Dispatch<Args...>(key, pack, pack->second); };
  }
  auto pack = std::make_shared<ClsParam<std::tuple<>>>();
  return [bus, key, pack] { bus->Dispatch<>(key, pack, pack->second); };
}

// Queues (or, for a modal window on the home thread, delivers at once) a call built by make.
bool BusEmitCall(CxAncestorHooks* owner, const std::string& event,
                 const std::function<std::function<void()>(const std::string&, int)>& make);
// Delivers a call built by make at once, with the registry lock held.
bool BusEmitNowCall(CxAncestorHooks* owner, const std::string& event,
                    const std::function<std::function<void()>(const std::string&, int)>& make);

// Home thread. Raises the owner's event with copies of args, replacing an undelivered call of the
// same event. Delivered by the drain task about 10 ms later, or at once while the owner's window
// runs modally. True when queued or delivered; false when the owner has no handlers, the event
// is not connected, its handler lives on another thread, or the caller is not the home thread
// (nothing is queued then).
template <class... Args>
bool BusEmit(CxAncestorHooks* owner, const std::string& event, Args... args) {
  return BusEmitCall(owner, event, [&](const std::string& key, int mode) {
    return BusMakeCall<Args...>(key, mode, args...);
  });
}

// Home thread. Delivers the owner's event at once; pending calls are left alone. Same result;
// false on any other thread.
template <class... Args>
bool BusEmitNow(CxAncestorHooks* owner, const std::string& event, Args... args) {
  return BusEmitNowCall(owner, event, [&](const std::string& key, int mode) {
    return BusMakeCall<Args...>(key, mode, args...);
  });
}

// The drain task's body (home thread): delivers the pending calls in order, then stops the task.
void BusDrainPending(W_L_PARAM& unused);
// Stops the owner's event: later emits answer false and its pending calls are dropped.
void BusDisconnect(CxAncestorHooks* owner, const std::string& event);
// Forgets the owner: its subscriptions leave the bus, its pending calls are dropped.
void BusDropOwner(CxAncestorHooks* owner);
// The same for every control whose window is window, and the pending calls raised in it. Called
// while the window's controls still exist.
void BusDropWindow(HWND window);
bool BusIsConnected(CxAncestorHooks* owner, const std::string& event);
bool BusIsAnyConnected(CxAncestorHooks* owner, const std::vector<std::string>& events);
