/*
 * Pairs a pin with each posted message: posting adds it, and a failed post or the receiver's take
 * removes it.
 */
#include "uilib/controls/item_message.h"

#include "platform/win/win.h"
#include "uilib/base/posted_items.h"

bool PostItemMessage(HWND target, UINT msg, CxAncestor* item, LPARAM lParam) {
  // Pinned first, so the item is already covered when the message enters the queue.
  PinPostedItem(target, item);
  if (PostMessageW(target, msg, reinterpret_cast<WPARAM>(item), lParam)) return true;
  UnpinPostedItem(target, item);
  return false;
}

CxAncestor* TakeItemMessage(HWND self, WPARAM wParam) {
  auto* item = reinterpret_cast<CxAncestor*>(wParam);
  return item != nullptr && UnpinPostedItem(self, item) ? item : nullptr;
}
