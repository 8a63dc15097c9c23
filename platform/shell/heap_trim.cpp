#include "platform/shell/heap_trim.h"

#include "platform/win/timers.h"

#include <malloc.h>

#include <cstddef>

namespace {

// Late enough for the paint that follows the work.
constexpr UINT kDelayMs = 100;
// Less free memory than this is not worth a walk through the heap.
constexpr size_t kWorthTrimming = size_t{16} << 20;

thread_local UINT_PTR pending_timer = 0;

void TrimNow(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  pending_timer = 0;
  if (mallinfo2().fordblks >= kWorthTrimming) malloc_trim(0);
}

}  // namespace

void TrimHeapSoon() {
  if (pending_timer == 0) pending_timer = SetTimer(nullptr, 0, kDelayMs, &TrimNow);
}
