/*
 * Sets the defaults of the text style and colour set, and manages the gradient's two parallel
 * arrays, which are allocated, moved and freed together with count_ as their shared length.
 */
#include "uilib/base/control_records.h"

#include "uilib/base/default_face.h"
#include "uilib/base/dpi.h"

StTextStyle::StTextStyle() : height(ScaleByDpi(12)), face(g_defaultFace) {}

StColorSet::StColorSet() {
  for (Gdiplus::Color& color : colors) color = Gdiplus::Color(Gdiplus::ARGB{0});
}

StGradient::StGradient(int count) {
  // A negative count is treated like 0: both arrays stay null.
  if (count <= 0) return;
  colors_ = std::make_unique<Gdiplus::Color[]>(count);
  positions_ = std::make_unique<float[]>(count);
  count_ = count;
}

StGradient::StGradient(StGradient&& other) noexcept
    : colors_(std::move(other.colors_)),
      positions_(std::move(other.positions_)),
      count_(other.count_) {
  // Moving nulls the source's pointers but not its int, which would otherwise still promise
  // entries.
  other.count_ = 0;
}

StGradient& StGradient::operator=(StGradient&& other) noexcept {
  // Without this test a self-move would end with count_ 0 while the arrays stayed allocated.
  if (this != &other) {
    colors_ = std::move(other.colors_);
    positions_ = std::move(other.positions_);
    count_ = other.count_;
    other.count_ = 0;
  }
  return *this;
}

StGradient::~StGradient() { Release(); }

void StGradient::Release() {
  if (count_ <= 0) return;
  colors_.reset();
  positions_.reset();
  count_ = 0;
}
