#include "uilib/base/bus_registry.h"

#include <cstdio>
#include <utility>

#include "uilib/base/delegate.h"
#include "uilib/base/global_timer.h"
#include "uilib/base/process_state.h"
#include "uilib/base/timer_registry.h"

namespace {

constexpr int kDrainTaskKey = -6;
constexpr int kDrainTaskOwner = 0;
constexpr DWORD kDrainInterval = 10;

void RemovePendingIf(std::list<StBusCall>& pending,
                     const std::function<bool(const StBusCall&)>& drop) {
  for (auto it = pending.begin(); it != pending.end();) {
    it = drop(*it) ? pending.erase(it) : std::next(it);
  }
}

// Whether the calling (home) thread's tables hold a listener of key: a handler connected on
// another thread before the home thread was known can never be called from the drain.
bool HasListenerHere(CxBusRegistry& registry, const std::string& key) {
  const BusListenerTable* table = registry.FindTopic(key);
  return table != nullptr && !table->empty();
}

}  // namespace

CxBusRegistry::CxBusRegistry() = default;

CxBusRegistry::~CxBusRegistry() = default;

bool CxBusRegistry::AdoptHomeThread() {
  const DWORD self = GetCurrentThreadId();
  DWORD none = 0;
  if (homeThread_.load() == 0 && g_timerRegistry.IsUiThread(self))
    homeThread_.compare_exchange_strong(none, self);
  return homeThread_.load() == self;
}

bool CxBusRegistry::IsHomeThread() const {
  const DWORD home = homeThread_.load();
  return home != 0 && home == GetCurrentThreadId();
}

void CxBusRegistry::ArmDrain() {
  if (pending_.empty() || !IsHomeThread()) return;
  if (!IsGlobalTimerStopped(kDrainTaskKey, kDrainTaskOwner)) return;
  StDelegateHolder drain = MakeFunctionDelegate(BusDrainPending);
  W_L_PARAM argument;
  SetGlobalTimer(kDrainTaskKey, new StTimerTask(drain, kDrainInterval, &argument), kDrainTaskOwner);
}

CxBusRegistry& BusRegistry() { return *g_busRegistry; }

std::string MakeBusKey(long owner, const std::string& event) {
  char number[32];
  std::snprintf(number, sizeof(number), "%ld", owner);
  return std::string(number) + "/" + event;
}

std::string MakeBusKey(const CxAncestorHooks* owner, const std::string& event) {
  return MakeBusKey(reinterpret_cast<long>(owner), event);
}

void BusConnectListener(CxAncestorHooks* owner, const std::string& event, BusListener listener,
                        int mode) {
  CxBusRegistry& registry = BusRegistry();
  CxAutoLock guard(&registry.GetLock());
  // Listeners live in the subscribing thread's tables and the drain runs on the home thread:
  // once it is known, a handler connected anywhere else could never be called. Before it, a
  // connect is taken on any thread (a window attaches its controls before it registers its
  // thread); emits find out whether their listeners are where the drain runs.
  if (registry.HomeThread() != 0 && !registry.IsHomeThread()) {
    std::fprintf(stderr, "bus: connect of \"%s\" refused off the UI thread\n", event.c_str());
    return;
  }
  registry.AdoptHomeThread();
  std::unique_ptr<StBusOwner>& record = registry.Owners()[owner];
  if (!record) record = std::make_unique<StBusOwner>();
  std::string key = MakeBusKey(owner, event);
  if (record->replaceOnConnect) record->DisconnectKey(key);
  record->AddSub(registry.Subscribe(key, std::move(listener)), key);
  record->SetMode(event, mode);
}

void BusConnect(CxAncestorHooks* owner, const std::string& event, std::function<void()> handler) {
  BusConnectListener(
      owner, event,
      [handler = std::move(handler)](void* pack, void* extra, const StBusParam& param) {
        BusListenerAdapter(handler, pack, extra, param);
      },
      0);
}

bool BusEmitNowCall(CxAncestorHooks* owner, const std::string& event,
                    const std::function<std::function<void()>(const std::string&, int)>& make) {
  CxBusRegistry& registry = BusRegistry();
  if (!registry.AdoptHomeThread()) return false;
  std::string key = MakeBusKey(owner, event);
  CxAutoLock guard(&registry.GetLock());
  auto found = registry.Owners().find(owner);
  if (found == registry.Owners().end()) return false;
  int mode = found->second->GetMode(event);
  if (mode < 0 || !HasListenerHere(registry, key)) return false;
  std::function<void()> call = make(key, mode);
  call();
  return true;
}

bool BusEmitCall(CxAncestorHooks* owner, const std::string& event,
                 const std::function<std::function<void()>(const std::string&, int)>& make) {
  CxBusRegistry& registry = BusRegistry();
  // Handlers call into windows and run under the registry lock: a call raised elsewhere could
  // only be delivered unsafely, so it is refused rather than reported as queued.
  if (!registry.AdoptHomeThread()) return false;
  CxModalState* core = owner->GetModalState();
  if (core != nullptr && core->IsModal()) return BusEmitNowCall(owner, event, make);
  std::string key = MakeBusKey(owner, event);
  CxAutoLock guard(&registry.GetLock());
  std::list<StBusCall>& pending = registry.Pending();
  RemovePendingIf(pending, [&](const StBusCall& call) { return call.key == key; });
  bool queued = false;
  auto found = registry.Owners().find(owner);
  if (found == registry.Owners().end()) return false;
  int mode = found->second->GetMode(event);
  if (mode >= 0 && HasListenerHere(registry, key)) {
    pending.emplace_back(make(key, mode), key, owner->GetOwnerHwnd());
    pending.back().owner = owner;
    queued = true;
  }
  registry.ArmDrain();
  return queued;
}

void BusDrainPending(W_L_PARAM&) {
  CxBusRegistry& registry = BusRegistry();
  // One call per turn, taken from the head each time, so handlers may raise, disconnect and
  // destroy freely; the task stops only once the list is seen empty.
  for (;;) {
    CxAutoLock guard(&registry.GetLock());
    std::list<StBusCall>& pending = registry.Pending();
    if (pending.empty()) {
      KillGlobalTimer(kDrainTaskKey, kDrainTaskOwner);
      return;
    }
    std::function<void()> call = std::move(pending.front().call);
    pending.pop_front();
    if (call) call();
  }
}

void BusDisconnect(CxAncestorHooks* owner, const std::string& event) {
  CxBusRegistry& registry = BusRegistry();
  CxAutoLock guard(&registry.GetLock());
  auto found = registry.Owners().find(owner);
  if (found != registry.Owners().end()) found->second->EraseMode(event);
  std::string key = MakeBusKey(owner, event);
  RemovePendingIf(registry.Pending(),
                  [&](const StBusCall& call) { return call.owner == owner && call.key == key; });
}

void BusDropOwner(CxAncestorHooks* owner) {
  CxBusRegistry& registry = BusRegistry();
  CxAutoLock guard(&registry.GetLock());
  auto found = registry.Owners().find(owner);
  if (found != registry.Owners().end()) {
    // Taken out of the map before its subscriptions are removed.
    std::unique_ptr<StBusOwner> record = std::move(found->second);
    registry.Owners().erase(found);
  }
  RemovePendingIf(registry.Pending(), [&](const StBusCall& call) { return call.owner == owner; });
}

void BusDropWindow(HWND window) {
  CxBusRegistry& registry = BusRegistry();
  CxAutoLock guard(&registry.GetLock());
  RemovePendingIf(registry.Pending(), [&](const StBusCall& call) { return call.window == window; });
  auto& owners = registry.Owners();
  for (auto it = owners.begin(); it != owners.end();) {
    if (it->first->GetOwnerHwnd() == window) {
      std::unique_ptr<StBusOwner> record = std::move(it->second);
      it = owners.erase(it);
    } else {
      ++it;
    }
  }
}

bool BusIsConnected(CxAncestorHooks* owner, const std::string& event) {
  CxBusRegistry& registry = BusRegistry();
  CxAutoLock guard(&registry.GetLock());
  auto found = registry.Owners().find(owner);
  return found != registry.Owners().end() && found->second->GetMode(event) >= 0;
}

bool BusIsAnyConnected(CxAncestorHooks* owner, const std::vector<std::string>& events) {
  for (const std::string& event : events) {
    if (BusIsConnected(owner, event)) return true;
  }
  return false;
}
