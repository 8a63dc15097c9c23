/*
 * Shares one X connection and hands its events to registered handlers. Create opens the
 * connection, Subscribe stores a handler under a fresh id and returns a handle that removes it
 * again when destroyed, and ProcessPendingEvents drains the queue into the handlers whose event
 * type matches. A live handle holds a shared pointer to the display, so the display object
 * outlives its subscriptions.
 */
#include "rtcscreencapture/include/shared_x_display.h"

#include <utility>

#include "webrtc/base/logging.h"

namespace webrtc {

SharedXDisplay::EventSubscription::EventSubscription(std::shared_ptr<SharedXDisplay> display,
                                                     int id)
    : display_(std::move(display)), id_(id) {}

SharedXDisplay::EventSubscription::~EventSubscription() { reset(); }

SharedXDisplay::EventSubscription::EventSubscription(EventSubscription&& other) noexcept
    : display_(std::move(other.display_)), id_(std::exchange(other.id_, 0)) {}

SharedXDisplay::EventSubscription& SharedXDisplay::EventSubscription::operator=(
    EventSubscription&& other) noexcept {
  if (this != &other) {
    // The handler held so far must go first: once its id is overwritten, nothing could unsubscribe
    // it.
    reset();
    display_ = std::move(other.display_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void SharedXDisplay::EventSubscription::reset() {
  if (display_) display_->Unsubscribe(id_);
  display_.reset();
  id_ = 0;
}

std::shared_ptr<SharedXDisplay> SharedXDisplay::Create(const std::string& display_name) {
  // A null name makes Xlib take the display from the DISPLAY environment variable.
  Display* display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
  if (!display) {
    RTC_LOG(LS_ERROR) << "Unable to open display";
    return nullptr;
  }
  return std::shared_ptr<SharedXDisplay>(new SharedXDisplay(display));
}

SharedXDisplay::EventSubscription SharedXDisplay::Subscribe(int event_type, EventHandler handler) {
  const int id = next_id_++;
  handlers_.push_back({id, event_type, std::move(handler)});
  return EventSubscription(shared_from_this(), id);
}

void SharedXDisplay::Unsubscribe(int id) {
  std::erase_if(handlers_, [id](const Handler& handler) { return handler.id == id; });
}

void SharedXDisplay::ProcessPendingEvents() {
  Display* display = display_.get();
  while (XPending(display)) {
    XEvent event;
    XNextEvent(display, &event);
    for (const Handler& handler : handlers_) {
      if (handler.event_type == event.type) handler.handle(event);
    }
  }
}

}  // namespace webrtc
