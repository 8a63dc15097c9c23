/*
 * Computes the sine-eased offset of an item sliding in and keeps a list's first index.
 */
#include "uilib/controls/list_records.h"

#include <algorithm>
#include <cmath>

void CxListAnimStep::Tick(uint32_t now) {
  if (now - lastTick <= interval) return;
  ++current;
  lastTick = now;
}

int CxListAnimStep::Shift(int width) const {
  if (IsDone() || total <= 0) return 0;
  const double angle = static_cast<double>(current) * 90.0 / static_cast<double>(total);
  // Step 5 of 10 gives sin 45° = 0.707, so a 200 wide item is still 58 off.
  const double eased = std::min(1.0, std::sin(angle * 3.14159265358979323846 / 180.0));
  const int shift = static_cast<int>(static_cast<double>(width) * (1.0 - eased));
  return direction == 2 ? -shift : shift;
}

bool CxListFirstVisible::Set(int32_t index) {
  if (index == index_) return false;
  index_ = index < 1 ? 0 : index;
  return true;
}
