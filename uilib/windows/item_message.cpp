#include "uilib/windows/item_message.h"

#include "platform/win/win.h"
#include "uilib/base/posted_items.h"

bool PostItemMessage(HWND target, UINT msg, CxAncestor* item, LPARAM lParam) {
  PinPostedItem(target, item);
  if (PostMessageW(target, msg, reinterpret_cast<WPARAM>(item), lParam)) return true;
  UnpinPostedItem(target, item);
  return false;
}

CxAncestor* TakeItemMessage(HWND self, WPARAM wParam) {
  auto* item = reinterpret_cast<CxAncestor*>(wParam);
  return item != nullptr && UnpinPostedItem(self, item) ? item : nullptr;
}

void ForwardItemMessage(HWND self, HWND target, UINT msg, WPARAM item, LPARAM lParam) {
  const bool pinned = UnpinPostedItem(self, reinterpret_cast<const void*>(item));
  if (target == nullptr) return;
  if (pinned) {
    PostItemMessage(target, msg, reinterpret_cast<CxAncestor*>(item), lParam);
  } else {
    PostMessageW(target, msg, item, lParam);
  }
}

LRESULT SendItemMessage(HWND self, HWND target, UINT msg, WPARAM item, LPARAM lParam) {
  const auto* pointer = reinterpret_cast<const void*>(item);
  const bool pinned = UnpinPostedItem(self, pointer);
  if (pinned) PinPostedItem(target, pointer);
  const int pins = CountPostedItemPins(target, pointer);
  const LRESULT answer = SendMessageW(target, msg, item, lParam);
  // Only the pin of this send, when the receiver left it; pins of queued posts stay.
  if (pinned && CountPostedItemPins(target, pointer) == pins) UnpinPostedItem(target, pointer);
  return answer;
}
