/*
 * Keeps a list item pinned from the moment a message naming it is posted until the message loop
 * has dispatched that message. Posting takes the pin, the dispatch observer drops it, and a
 * receiver gets the item only while a pin exists for its own window. Forwarding and sending add a
 * pin for the next window.
 */
#include "uilib/windows/item_message.h"

#include "platform/win/dispatch_observer.h"
#include "platform/win/win.h"
#include "uilib/base/posted_items.h"
#include "uilib/windows/wnd_messages.h"

namespace {

// A message posted with a pin must be listed here, or the observer would skip it and the pin would
// stay.
bool IsItemMessage(UINT msg) {
  switch (msg) {
    case WM_CXLIST_HOTITEM:
    case WM_CXLIST_CLICK:
    case WM_CXLIST_DBLCLK:
    case WM_CXLIST_RBUTTONUP:
    case WM_CXLIST_HOVER:
    case WM_CXHOST_ITEMCLICK:
    case WM_CXHOST_HOTITEM:
      return true;
    default:
      return false;
  }
}

// The one place a post's pin goes: after the loop dispatched it, whatever the receiver did.
void ReleaseDispatchedPin(const MSG& msg) {
  if (IsItemMessage(msg.message)) {
    UnpinPostedItem(msg.hwnd, reinterpret_cast<const void*>(msg.wParam));
  }
}

}  // namespace

bool PostItemMessage(HWND target, UINT msg, CxAncestor* item, LPARAM lParam) {
  // The static initializer registers the observer once, on the first post, before that post's pin
  // is taken.
  static const bool observing = (SetDispatchedMessageObserver(&ReleaseDispatchedPin), true);
  (void)observing;
  PinPostedItem(target, item);
  if (PostMessageW(target, msg, reinterpret_cast<WPARAM>(item), lParam)) return true;
  // A message that was not queued is never dispatched, so the observer cannot drop this pin.
  UnpinPostedItem(target, item);
  return false;
}

CxAncestor* ItemOfMessage(HWND self, WPARAM wParam) {
  auto* item = reinterpret_cast<CxAncestor*>(wParam);
  return item != nullptr && CountPostedItemPins(self, item) > 0 ? item : nullptr;
}

void ForwardItemMessage(HWND self, HWND target, UINT msg, WPARAM item, LPARAM lParam) {
  if (target == nullptr) return;
  if (CountPostedItemPins(self, reinterpret_cast<const void*>(item)) > 0) {
    PostItemMessage(target, msg, reinterpret_cast<CxAncestor*>(item), lParam);
  } else {
    PostMessageW(target, msg, item, lParam);
  }
}

LRESULT SendItemMessage(HWND self, HWND target, UINT msg, WPARAM item, LPARAM lParam) {
  const auto* pointer = reinterpret_cast<const void*>(item);
  // A send is not dispatched by the loop: its pin is dropped here.
  const bool pinned = CountPostedItemPins(self, pointer) > 0;
  if (pinned) PinPostedItem(target, pointer);
  const LRESULT answer = SendMessageW(target, msg, item, lParam);
  if (pinned) UnpinPostedItem(target, pointer);
  return answer;
}
