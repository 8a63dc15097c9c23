/*
 * Open scopes form a per-thread stack linked through outer_, and a charge walks it from the
 * innermost outwards. The counts are held by reference, so they outlast the scopes. Two
 * process-wide atomics add up what was granted.
 */
#include "platform/gfx/decode_budget.h"

#include <atomic>

namespace gfx {
namespace {

thread_local ScopedDecodeBudget* innermost = nullptr;
std::atomic<int64_t> tally_allocations{0};
std::atomic<int64_t> tally_pixels{0};

}  // namespace

ScopedDecodeBudget::ScopedDecodeBudget(int64_t& pixels_left)
    : left_(pixels_left), outer_(innermost) {
  innermost = this;
}

ScopedDecodeBudget::~ScopedDecodeBudget() { innermost = outer_; }

bool ChargeDecodedPixels(int64_t pixels) {
  if (pixels < 0) return false;
  // Checks every scope before the second loop subtracts: with 100 and 50 left, charging 60 changes
  // neither.
  for (const ScopedDecodeBudget* budget = innermost; budget; budget = budget->outer_) {
    if (budget->left_ < pixels) return false;
  }
  for (ScopedDecodeBudget* budget = innermost; budget; budget = budget->outer_) {
    budget->left_ -= pixels;
  }
  tally_allocations.fetch_add(1, std::memory_order_relaxed);
  tally_pixels.fetch_add(pixels, std::memory_order_relaxed);
  return true;
}

DecodeTally GetDecodeTally() {
  return {tally_allocations.load(std::memory_order_relaxed),
          tally_pixels.load(std::memory_order_relaxed)};
}

}  // namespace gfx
