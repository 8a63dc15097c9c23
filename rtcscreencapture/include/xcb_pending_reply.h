#pragma once

// An X request whose reply is still to be read. Several of them sent before any is read share
// one round trip to the server. A reply never read is thrown away when its owner goes, so none
// stays queued in the connection.

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace webrtc {

struct XcbFree {
  void operator()(void* data) const { std::free(data); }
};
template <typename Reply>
using XcbReply = std::unique_ptr<Reply, XcbFree>;

class XcbPendingReply {
 public:
  XcbPendingReply() = default;
  XcbPendingReply(xcb_connection_t* connection, unsigned int sequence)
      : connection_(connection), sequence_(sequence) {}
  ~XcbPendingReply() {
    if (connection_) xcb_discard_reply(connection_, sequence_);
  }
  XcbPendingReply(XcbPendingReply&& other) noexcept
      : connection_(std::exchange(other.connection_, nullptr)), sequence_(other.sequence_) {}
  XcbPendingReply& operator=(XcbPendingReply&& other) noexcept {
    if (this != &other) {
      if (connection_) xcb_discard_reply(connection_, sequence_);
      connection_ = std::exchange(other.connection_, nullptr);
      sequence_ = other.sequence_;
    }
    return *this;
  }

  explicit operator bool() const { return connection_ != nullptr; }

  // Waits for the reply with read (an xcb_..._reply function); null when the server answered
  // with an error or the connection broke.
  template <typename Reply, typename Cookie>
  XcbReply<Reply> Take(Reply* (*read)(xcb_connection_t*, Cookie, xcb_generic_error_t**)) {
    if (!connection_) return nullptr;
    Cookie cookie{std::exchange(sequence_, 0)};
    xcb_generic_error_t* error = nullptr;
    XcbReply<Reply> reply(read(std::exchange(connection_, nullptr), cookie, &error));
    if (!error) return reply;
    std::free(error);
    return nullptr;
  }

 private:
  xcb_connection_t* connection_ = nullptr;
  unsigned int sequence_ = 0;
};

}  // namespace webrtc
