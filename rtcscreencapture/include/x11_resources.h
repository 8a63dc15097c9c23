#pragma once

// Owners of server-side X resources (damage objects, regions) named by an XID.

#include <X11/Xlib.h>

#include <utility>

namespace webrtc {

// Destroy is called as Destroy(display, xid) once, when the owner goes. The display must
// outlive the owner.
template <auto Destroy>
class ScopedXResource {
 public:
  ScopedXResource() = default;
  ScopedXResource(Display* display, XID xid) : display_(display), xid_(xid) {}
  ~ScopedXResource() { reset(); }
  ScopedXResource(ScopedXResource&& other) noexcept
      : display_(other.display_), xid_(std::exchange(other.xid_, 0)) {}
  ScopedXResource& operator=(ScopedXResource&& other) noexcept {
    if (this != &other) {
      reset();
      display_ = other.display_;
      xid_ = std::exchange(other.xid_, 0);
    }
    return *this;
  }

  XID get() const { return xid_; }
  explicit operator bool() const { return xid_ != 0; }
  void reset() {
    if (xid_) Destroy(display_, xid_);
    xid_ = 0;
  }

 private:
  Display* display_ = nullptr;
  XID xid_ = 0;
};

}  // namespace webrtc
