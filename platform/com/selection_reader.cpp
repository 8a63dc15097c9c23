/*
 * Reads another program's X11 selection without using the toolkit's connection. Each call builds a
 * Reader, which connects, makes a window to receive on and asks the owner to convert the selection
 * into a property of that window. The data is then taken from the property in one go or, when the
 * owner answers with INCR, piece by piece until an empty piece. For a list of targets the bytes
 * are atoms, which the same Reader turns into names before its connection closes.
 */
#include "platform/com/selection_reader.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// 256 names of 4 bytes make a cap of 1024 bytes; a longer list is refused whole by Convert, not
// cut short.
constexpr size_t kMaxTargetNames = 256;
constexpr size_t kMaxTargetsBytes = kMaxTargetNames * 4;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// xcb replies and events come from malloc, so they are freed with free; null is allowed and simply
// means no reply.
template <typename T>
Reply<T> Owned(T* reply) {
  return Reply<T>(reply, &std::free);
}

// A private connection with a window of its own to receive the data on; xcb reports errors as
// values, so an owner's bad answer never reaches a process-wide error handler.
class Reader {
 public:
  // The clock starts before connecting, so time spent on the connection comes off the time left
  // for waiting.
  explicit Reader(const SelectionReadRequest& request)
      : request_(request), deadline_(Clock::now() + request.timeout) {
    int screen_number = 0;
    connection_ =
        xcb_connect(request.display.empty() ? nullptr : request.display.c_str(), &screen_number);
    // xcb_connect does not return null even on failure. Returning early leaves ok_ false, which
    // makes Convert give nothing.
    if (xcb_connection_has_error(connection_)) return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screen_number && screens.rem; ++i) xcb_screen_next(&screens);
    if (!screens.rem) return;
    window_ = xcb_generate_id(connection_);
    const uint32_t events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    // The window is never mapped; it only receives properties. Without the property-change mask
    // the pieces of an incremental transfer would go unnoticed.
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, events);
    property_ = Atom("CX_SELECTION_DATA");
    ok_ = property_ != XCB_NONE;
  }
  // Needed for a failed connection as well. Closing also makes the server destroy the window and
  // its properties.
  ~Reader() { xcb_disconnect(connection_); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // The converted data of `target`, whole, or nothing.
  std::optional<std::vector<uint8_t>> Convert(const std::string& target, size_t max_bytes) {
    const xcb_atom_t selection = Atom(request_.selection);
    const xcb_atom_t wanted = Atom(target);
    if (!ok_ || selection == XCB_NONE || wanted == XCB_NONE) return std::nullopt;
    xcb_convert_selection(connection_, window_, selection, wanted, property_,
                          static_cast<xcb_timestamp_t>(request_.time));
    xcb_flush(connection_);
    auto notify = WaitFor([&](const xcb_generic_event_t* event) {
      if ((event->response_type & 0x7F) != XCB_SELECTION_NOTIFY) return false;
      const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
      return n->requestor == window_ && n->selection == selection;
    });
    if (!notify) return std::nullopt;
    // The owner answers with no property when it cannot convert to this target.
    if (reinterpret_cast<const xcb_selection_notify_event_t*>(notify.get())->property == XCB_NONE)
      return std::nullopt;
    // Asks for one 32-bit word without deleting: enough for the type, the full size and, with
    // INCR, the announced size.
    auto head = Owned(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
        nullptr));
    if (!head) return std::nullopt;
    if (head->type == Atom("INCR")) return Incremental(*head, max_bytes);
    // A value of 1000 bytes gives 4 here and 996 in bytes_after, so its size is known before it is
    // fetched.
    const size_t size =
        static_cast<size_t>(xcb_get_property_value_length(head.get())) + head->bytes_after;
    if (size > max_bytes) return std::nullopt;
    std::vector<uint8_t> bytes;
    if (!Take(max_bytes, bytes)) return std::nullopt;
    return bytes;
  }

  // The names of the atoms in `bytes` (32-bit words); names that do not resolve are left out.
  std::vector<std::string> Names(const std::vector<uint8_t>& bytes) {
    // All requests go out before the first reply is awaited, so many names cost about one round
    // trip instead of one each.
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    for (size_t at = 0; at + 4 <= bytes.size() && cookies.size() < kMaxTargetNames; at += 4) {
      uint32_t atom = 0;
      std::memcpy(&atom, bytes.data() + at, 4);
      cookies.push_back(xcb_get_atom_name(connection_, atom));
    }
    std::vector<std::string> names;
    for (auto cookie : cookies) {
      auto reply = Owned(xcb_get_atom_name_reply(connection_, cookie, nullptr));
      if (!reply) continue;
      names.emplace_back(xcb_get_atom_name_name(reply.get()),
                         static_cast<size_t>(xcb_get_atom_name_name_length(reply.get())));
    }
    return names;
  }

 private:
  xcb_atom_t Atom(const std::string& name) {
    auto reply = Owned(xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.c_str()),
        nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_NONE);
  }

  // The next event the test accepts, or null once the deadline has passed.
  template <typename Test>
  Reply<xcb_generic_event_t> WaitFor(Test accepts) {
    while (!xcb_connection_has_error(connection_)) {
      if (auto event = Owned(xcb_poll_for_event(connection_))) {
        // Events that do not match are dropped. This matters for INCR: the notice for the
        // property's first value comes before the selection notice and is discarded here, so it is
        // not mistaken for the first piece.
        if (accepts(event.get())) return event;
        continue;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
      if (left.count() <= 0) break;
      pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
      // The result is not needed: after data, a timeout or an interruption the loop looks for
      // events and checks the time again.
      poll(&fd, 1, static_cast<int>(left.count()));
    }
    return Owned<xcb_generic_event_t>(nullptr);
  }

  // Reads and deletes the property, appending its value; false when it is larger than allowed.
  bool Take(size_t max_bytes, std::vector<uint8_t>& bytes) {
    // Rounds up past the cap so that an oversized value shows: for 1024 it asks for 257 words, or
    // 1028 bytes.
    const uint32_t words = static_cast<uint32_t>(max_bytes / 4 + 1);
    auto reply = Owned(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, words),
        nullptr));
    // With bytes left over the server has not deleted the property, and the read is given up.
    if (!reply || reply->bytes_after) return false;
    const auto* value = static_cast<const uint8_t*>(xcb_get_property_value(reply.get()));
    const size_t length = static_cast<size_t>(xcb_get_property_value_length(reply.get()));
    // bytes already holds the earlier pieces, so the cap applies to their sum.
    if (bytes.size() + length > max_bytes) return false;
    bytes.insert(bytes.end(), value, value + length);
    return true;
  }

  // The owner sends the data in pieces, each announced by a new value of the property; its
  // announced size (a lower bound) is checked before anything is taken.
  std::optional<std::vector<uint8_t>> Incremental(const xcb_get_property_reply_t& head,
                                                  size_t max_bytes) {
    uint32_t announced = 0;
    if (xcb_get_property_value_length(&head) >= 4) {
      std::memcpy(&announced, xcb_get_property_value(&head), 4);
      if (announced > max_bytes) return std::nullopt;
    }
    // Deleting the property tells the owner to begin; after that, the deletion inside Take asks
    // for each next piece.
    xcb_delete_property(connection_, window_, property_);
    xcb_flush(connection_);
    // Taken whole at once, not grown piece by piece: an offer may be many megabytes.
    std::vector<uint8_t> bytes;
    bytes.reserve(announced);
    for (;;) {
      auto event = WaitFor([&](const xcb_generic_event_t* e) {
        if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
        const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
        return p->window == window_ && p->atom == property_ && p->state == XCB_PROPERTY_NEW_VALUE;
      });
      if (!event) return std::nullopt;
      const size_t before = bytes.size();
      if (!Take(max_bytes, bytes)) return std::nullopt;
      xcb_flush(connection_);
      if (bytes.size() == before) return bytes;  // the empty piece ends the transfer
    }
  }

  // Kept by reference, so the request has to outlive the Reader; both callers below keep it in
  // scope.
  const SelectionReadRequest& request_;
  const Clock::time_point deadline_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = XCB_NONE;
  xcb_atom_t property_ = XCB_NONE;
  bool ok_ = false;
};

}  // namespace

std::optional<std::vector<uint8_t>> ReadSelection(const SelectionReadRequest& request,
                                                  const std::string& target) {
  Reader reader(request);
  return reader.Convert(target, request.max_bytes);
}

std::optional<std::vector<std::string>> ReadSelectionTargets(const SelectionReadRequest& request) {
  Reader reader(request);
  auto atoms = reader.Convert("TARGETS", kMaxTargetsBytes);
  if (!atoms) return std::nullopt;
  return reader.Names(*atoms);
}
