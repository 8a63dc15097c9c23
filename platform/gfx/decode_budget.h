#pragma once

#include <cstdint>

namespace gfx {

// Binds a count of pixels to the calling thread: while the scope is open, every decode on this
// thread charges it, however deep the decode runs (an image object loading its bytes). An
// action that decodes many outside pictures (a paste) keeps one count across its scopes, so its
// pictures together, failed decodes included, never produce more than it allowed. Scopes nest;
// a decode must fit every open one. Opened and closed on one thread.
class ScopedDecodeBudget {
 public:
  explicit ScopedDecodeBudget(int64_t& pixels_left);
  ~ScopedDecodeBudget();
  ScopedDecodeBudget(const ScopedDecodeBudget&) = delete;
  ScopedDecodeBudget& operator=(const ScopedDecodeBudget&) = delete;

 private:
  friend bool ChargeDecodedPixels(int64_t pixels);

  int64_t& left_;
  ScopedDecodeBudget* const outer_;
};

// Every decoder calls this with the pixels a picture (or an animation's frame) announces, once
// its header is read and before they are allocated. False when they do not fit this thread's
// open budgets (nothing is charged then), and the decode is refused. Any thread.
bool ChargeDecodedPixels(int64_t pixels);

// What the decoders of this process were allowed to allocate: pictures and frames whose pixels
// were charged, and those pixels (diagnostics and tests). Any thread.
struct DecodeTally {
  int64_t allocations = 0;
  int64_t pixels = 0;
};
DecodeTally GetDecodeTally();

}  // namespace gfx
