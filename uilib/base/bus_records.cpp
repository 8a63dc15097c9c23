/*
 * Keeps an owner's bus subscriptions as removal handles, and a mode number per event. Handles run
 * on disconnecting their key or when the owner dies.
 */
#include "uilib/base/bus_records.h"

#include <utility>

StBusOwner::~StBusOwner() {
  // Moved out first, so a handle reaching back into this owner cannot disturb the walk.
  std::list<StBusSub> subs = std::move(subs_);
  for (StBusSub& sub : subs) {
    if (sub.remove) sub.remove();
  }
}

int StBusOwner::GetMode(const std::string& event) const {
  auto found = modes_.find(event);
  return found == modes_.end() ? -1 : found->second;
}

void StBusOwner::SetMode(const std::string& event, int mode) { modes_[event] = mode; }

void StBusOwner::EraseMode(const std::string& event) { modes_.erase(event); }

void StBusOwner::DisconnectKey(const std::string& key) {
  for (auto it = subs_.begin(); it != subs_.end();) {
    if (it->key == key && it->remove) {
      // Moved out because erasing the entry destroys it.
      std::function<void()> remove = std::move(it->remove);
      it = subs_.erase(it);
      remove();
    } else {
      ++it;
    }
  }
}

void StBusOwner::AddSub(std::function<void()> remove, const std::string& key) {
  subs_.push_back(StBusSub{std::move(remove), key});
}
