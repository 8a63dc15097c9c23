#pragma once

#include <vector>

#include "uilib/base/rect.h"

class CxAncestor;

// How a row container arranges its children.
enum : int {
  kRowFill = 0,  // the visible children share the row's width
  kRowFlow = 1,  // the visible children follow each other at their own size
};

// One row container's arrangement of its children inside rect, as the row container and the
// bubble control use it. Children that carry their own position only get the offset
// (gap, 0, 0, 0); invisible children take no room. With out null the children are placed; with
// out given their extent is measured into it and they are placed only when apply is true. Any
// mode besides fill and flow arranges nothing. UI thread only.
struct StRowArrangement {
  int mode = kRowFill;
  int gap = 0;
  CxAncestor* row = nullptr;
  std::vector<CxAncestor*> children;
};
void ArrangeRow(const StRowArrangement& arrangement, const CxRect& rect, CxRect* out, bool apply);
