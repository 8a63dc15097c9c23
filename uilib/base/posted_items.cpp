/*
 * Counts the queued messages that name an item, per target window. Posting pins, dispatching
 * unpins, and deferred deletion asks IsPostedItemPinned before it frees an item.
 */
#include "uilib/base/posted_items.h"

#include <map>
#include <utility>

#include "platform/win/win.h"

namespace {

// (item, target window) -> number of queued messages.
std::map<std::pair<const void*, HWND>, int>& Pins() {
  static std::map<std::pair<const void*, HWND>, int> pins;
  return pins;
}

}  // namespace

void PinPostedItem(HWND target, const void* item) {
  if (item == nullptr) return;
  // A pair seen for the first time starts from a zero count.
  ++Pins()[{item, target}];
}

bool UnpinPostedItem(HWND target, const void* item) {
  auto it = Pins().find({item, target});
  if (it == Pins().end()) return false;
  // Removing the entry at zero keeps every stored count at one or more.
  if (--it->second == 0) Pins().erase(it);
  return true;
}

int CountPostedItemPins(HWND target, const void* item) {
  auto it = Pins().find({item, target});
  return it == Pins().end() ? 0 : it->second;
}

bool IsPostedItemPinned(const void* item) {
  auto& pins = Pins();
  // Entries sort by item first, so those of one item lie together; the ones whose window is gone
  // are dropped on the way.
  for (auto it = pins.lower_bound({item, nullptr}); it != pins.end() && it->first.first == item;) {
    if (IsWindow(it->first.second)) return true;
    it = pins.erase(it);
  }
  return false;
}
