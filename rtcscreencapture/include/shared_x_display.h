#pragma once

// One X display connection shared by the pieces of a capture chain (screen reads, changed
// regions, cursor). The chain uses it from one thread at a time. The events of the connection
// are read in one place, here, and handed to the piece that asked for them, so that no piece
// takes away another's.

#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace webrtc {

class SharedXDisplay : public std::enable_shared_from_this<SharedXDisplay> {
 public:
  using EventHandler = std::function<void(const XEvent&)>;

  // A handler stays registered while this lives; it keeps the display open as long.
  class EventSubscription {
   public:
    EventSubscription() = default;
    ~EventSubscription();
    EventSubscription(EventSubscription&& other) noexcept;
    EventSubscription& operator=(EventSubscription&& other) noexcept;

   private:
    friend class SharedXDisplay;
    EventSubscription(std::shared_ptr<SharedXDisplay> display, int id);
    void reset();

    std::shared_ptr<SharedXDisplay> display_;
    int id_ = 0;
  };

  // Opens a connection of its own to display_name (the DISPLAY environment value when empty).
  // Null when the display cannot be opened.
  static std::shared_ptr<SharedXDisplay> Create(const std::string& display_name);
  static std::shared_ptr<SharedXDisplay> CreateDefault() { return Create(std::string()); }

  Display* display() const { return display_.get(); }

  // The thread that uses the display. ProcessPendingEvents hands every event of event_type
  // (GenericEvent for those of extensions that use it) to handler.
  [[nodiscard]] EventSubscription Subscribe(int event_type, EventHandler handler);
  // The thread that uses the display. Hands the events that have arrived to their handlers and
  // drops those nobody asked for. Reads the connection only: no request, no round trip.
  void ProcessPendingEvents();

 private:
  struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
  };
  struct Handler {
    int id;
    int event_type;
    EventHandler handle;
  };

  explicit SharedXDisplay(Display* display) : display_(display) {}
  void Unsubscribe(int id);

  std::unique_ptr<Display, DisplayCloser> display_;
  std::vector<Handler> handlers_;
  int next_id_ = 1;
};

}  // namespace webrtc
