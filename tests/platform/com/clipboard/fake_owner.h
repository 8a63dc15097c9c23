/*
 * Takes the X11 CLIPBOARD selection on a separate connection and answers conversion requests from
 * a thread, so a test can read the clipboard in the same process while its own thread waits. The
 * constructor finishes its round trips to the server before the thread starts; from then on Serve
 * alone uses the connection until the destructor has joined it. Serve hands selection requests to
 * Answer, and in the huge mode each deletion of the property by the reader leads to NextPiece. The
 * counters are atomic because the test reads them while the thread runs.
 */
#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>

// A clipboard owner of the test's own on a connection and thread of its own, misbehaving on
// purpose: it never answers (silent); it offers text/html and announces a transfer far past
// any cap, serving it in 1 MB pieces for as long as it is read (huge); or it offers text/html
// without a picture and UTF-8 text, and answers every request only after kSlowAnswer (slow).
// It counts what it sent and the requests it got.
class FakeClipboardOwner {
 public:
  enum Mode { kSilent, kHuge, kSlow };
  static constexpr uint32_t kAnnounced = 100u << 20;
  static constexpr uint32_t kPiece = 1u << 20;
  // Slept on the serving thread, so requests queue behind each other: two of them take at least
  // 2.2 seconds.
  static constexpr std::chrono::milliseconds kSlowAnswer{1100};
  static constexpr char kSlowText[] = "slow text";

  explicit FakeClipboardOwner(Mode mode) : mode_(mode) {
    connection_ = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even on failure, so the destructor can disconnect it either
    // way; owns() then stays false.
    if (xcb_connection_has_error(connection_)) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    clipboard_ = Atom("CLIPBOARD");
    targets_ = Atom("TARGETS");
    html_ = Atom("text/html");
    utf8_ = Atom("UTF8_STRING");
    incr_ = Atom("INCR");
    xcb_set_selection_owner(connection_, window_, clipboard_, XCB_CURRENT_TIME);
    // Setting the owner has no reply of its own. Asking for the owner afterwards forces a round
    // trip and shows whether the claim took effect.
    auto* owner = xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr);
    owns_ = owner && owner->owner == window_;
    std::free(owner);
    // Started last, because Serve reads the window, atoms and mode without a lock.
    if (owns_) thread_ = std::thread([this] { Serve(); });
  }
  ~FakeClipboardOwner() {
    // Serve looks at the flag between rounds, so the join may have to wait out a 20 ms poll or a
    // slow answer. The connection is closed only after that, since the thread still uses it.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    xcb_disconnect(connection_);
  }
  FakeClipboardOwner(const FakeClipboardOwner&) = delete;
  FakeClipboardOwner& operator=(const FakeClipboardOwner&) = delete;

  bool owns() const { return owns_; }
  size_t sent() const { return sent_; }
  int requests() const { return requests_; }

 private:
  xcb_atom_t Atom(const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
  }

  // Tells the requestor where its data lies; XCB_NONE as the property means that the conversion
  // was refused. The other fields are echoed so that the requestor can match the reply to its
  // request.
  void Notify(const xcb_selection_request_event_t& request, xcb_atom_t property) {
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(connection_, 0, request.requestor, 0, reinterpret_cast<const char*>(&notify));
  }

  void Answer(const xcb_selection_request_event_t& request) {
    // Counted before the mode is looked at, so requests that the silent mode leaves unanswered
    // count too.
    ++requests_;
    if (mode_ == kSilent) return;
    if (mode_ == kSlow) {
      std::this_thread::sleep_for(kSlowAnswer);
      AnswerSlowly(request);
      return;
    }
    if (request.target == targets_) {
      const xcb_atom_t offered[] = {targets_, html_};
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                          XCB_ATOM_ATOM, 32, 2, offered);
      Notify(request, request.property);
    } else if (request.target == html_) {
      // Property events of another client's window arrive only if this connection selects them.
      // That has to happen before the property is written, or the reader's deletion could be
      // missed.
      const uint32_t events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
      xcb_change_window_attributes(connection_, request.requestor, XCB_CW_EVENT_MASK, events);
      requestor_ = request.requestor;
      property_ = request.property;
      // The INCR type carries only the announced size, not data. The reader asks for the first
      // piece by deleting this property.
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor_, property_, incr_, 32, 1,
                          &kAnnounced);
      Notify(request, request.property);
    } else {
      Notify(request, XCB_NONE);
    }
  }

  void AnswerSlowly(const xcb_selection_request_event_t& request) {
    static constexpr char kHtml[] = "<p>slow html</p>";
    if (request.target == targets_) {
      const xcb_atom_t offered[] = {targets_, html_, utf8_};
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                          XCB_ATOM_ATOM, 32, 3, offered);
    } else if (request.target == html_ || request.target == utf8_) {
      // The property takes the requested target as its type, and its length leaves out the
      // terminating zero.
      const char* text = request.target == html_ ? kHtml : kSlowText;
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                          request.target, 8, static_cast<uint32_t>(std::strlen(text)), text);
    } else {
      Notify(request, XCB_NONE);
      return;
    }
    Notify(request, request.property);
  }

  // The reader deleted the last piece: the next one follows, an empty one at the end.
  void NextPiece() {
    // 100 MB in 1 MB pieces makes 100 full pieces; then sent_ equals kAnnounced and the size is 0,
    // which ends an INCR transfer.
    const uint32_t size = sent_ < kAnnounced ? kPiece : 0;
    piece_.assign(size, 'x');
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor_, property_, html_, 8, size,
                        piece_.data());
    sent_ += size;
  }

  void Serve() {
    while (!stop_) {
      while (auto* event = xcb_poll_for_event(connection_)) {
        // The top bit marks events that came through SendEvent; it is masked off so that the type
        // compares equal either way.
        const int type = event->response_type & 0x7F;
        if (type == XCB_SELECTION_REQUEST) {
          Answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
        } else if (type == XCB_PROPERTY_NOTIFY) {
          const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(event);
          // requestor_ and property_ stay 0 until the huge mode has announced a transfer, so other
          // property events start nothing.
          if (p->window == requestor_ && p->atom == property_ && p->state == XCB_PROPERTY_DELETE)
            NextPiece();
        }
        std::free(event);
      }
      // Answers are only buffered until here; without the flush before the wait the reader might
      // not see them.
      xcb_flush(connection_);
      pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
      // The 20 ms limit lets the loop notice stop_ when no event comes.
      poll(&fd, 1, 20);
    }
  }

  Mode mode_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = 0;
  xcb_atom_t clipboard_ = 0, targets_ = 0, html_ = 0, utf8_ = 0, incr_ = 0;
  xcb_window_t requestor_ = 0;
  xcb_atom_t property_ = 0;
  std::vector<char> piece_;
  std::atomic<size_t> sent_{0};
  std::atomic<int> requests_{0};
  std::atomic<bool> stop_{false};
  bool owns_ = false;
  std::thread thread_;
};
