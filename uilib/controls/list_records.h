#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class CxAncestor;

// One item's slide-in animation in a list view.
struct CxListAnimStep {
  // Steps one further when more than the interval has passed since the last step (unsigned, so
  // a wrap of the tick count still counts).
  void Tick(uint32_t now);
  bool IsDone() const { return current >= total; }
  // How far the item is drawn beside its place: the width times what is left of the easing,
  // positive (to the right) for direction 1, negative for direction 2.
  int Shift(int width) const;

  int32_t total = 0;
  int32_t current = 0;
  CxAncestor* item = nullptr;
  // 1: slides in from the right, 2: from the left.
  int32_t direction = 1;
  uint32_t interval = 0;
  uint32_t lastTick = 0;
};

// The index of the first item a list view paints.
class CxListFirstVisible {
 public:
  void Reset() {
    index_ = 0;
    reserved_ = 0;
  }
  // False when unchanged; else stores the index (0 for anything below 1) and answers true.
  bool Set(int32_t index);
  int32_t Get() const { return index_; }

 private:
  int32_t index_ = 0;
  int32_t reserved_ = 0;
};

// The rows a list view measured: each item with its height.
struct CxListVisibleRows {
  std::pair<CxAncestor*, int32_t>& At(size_t index) { return rows[index]; }

  int32_t first = 0;
  int32_t last = 0;
  std::vector<std::pair<CxAncestor*, int32_t>> rows;
};
