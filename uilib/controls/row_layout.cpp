#include "uilib/controls/row_layout.h"

#include <algorithm>
#include <list>

#include "uilib/windows/ancestor.h"

namespace {

struct FlexibleChild {
  int min = 0;
  int max = 0;
};

bool IsFlexible(CxAncestor* child) { return child->IsVisible() && !child->IsPlaced(); }

void GiveGap(CxAncestor* child, int gap) {
  const CxRect offset(gap, 0, 0, 0, true);
  child->SetOffset(&offset, false);
}

// The share of each flexible child after clamping to the limits and handing what the clamped
// ones gave up (or took) to the rest; rem is the pixel remainder still to spread.
void ShareWidth(std::list<FlexibleChild> open, int width, int* share, int* rem) {
  const int n = static_cast<int>(open.size());
  *share = n > 0 ? width / n : 0;
  *rem = n > 0 ? width % n : 0;
  while (true) {
    int over = 0;
    for (auto it = open.begin(); it != open.end();) {
      if (it->max < *share) {
        over += *share - it->max;
        it = open.erase(it);
      } else if (*share < it->min) {
        over += *share - it->min;
        it = open.erase(it);
      } else {
        ++it;
      }
    }
    if (over == 0) return;
    if (!open.empty()) {
      over += *rem;
      const int left = static_cast<int>(open.size());
      *share += over / left;
      *rem = over % left;
    }
  }
}

void ArrangeFill(const StRowArrangement& a, const CxRect& r, CxRect* out, bool apply) {
  if (out != nullptr) *out = *a.row->GetRect();
  std::list<FlexibleChild> flexible;
  for (CxAncestor* child : a.children) {
    if (IsFlexible(child)) flexible.push_back({child->GetMinSize()->cx, child->GetMaxSize()->cx});
  }
  const int n = static_cast<int>(flexible.size());
  int share = 0;
  int rem = 0;
  ShareWidth(flexible, r.Width(), &share, &rem);
  share = std::max(share, 0);
  const bool place = out == nullptr || apply;
  int x = r.left;
  int k = 0;
  for (CxAncestor* child : a.children) {
    if (child->IsPlaced()) {
      GiveGap(child, a.gap);
      continue;
    }
    if (!child->IsVisible()) continue;
    ++k;
    int width = k == n ? a.row->GetRect()->right - x : share;
    const int height = a.row->GetHeight();
    const int min = child->GetMinSize()->cx;
    const int max = child->GetMaxSize()->cx;
    width = std::max(min, std::min(width, max));
    if (rem > 0 && width < max) {
      ++width;
      --rem;
    } else if (rem < 0 && width > min) {
      --width;
      ++rem;
    }
    if (place) {
      const CxRect rect(x, r.top, x + width, r.top + height, true);
      child->SetRect(&rect, false);
      const CxRect offset(x - r.left, 0, 0, 0, true);
      child->SetOffset(&offset, false);
    }
    x += width;
    if (out != nullptr) out->right = std::max(out->right, x);
  }
}

void ArrangeFlow(const StRowArrangement& a, const CxRect& r, CxRect* out, bool apply) {
  if (out != nullptr) *out = CxRect(r.left, r.top, r.right, r.top, r.IsScaled());
  const bool place = out == nullptr || apply;
  int x = r.left;
  const int y = r.top;
  for (CxAncestor* child : a.children) {
    if (child->IsPlaced()) {
      GiveGap(child, a.gap);
      continue;
    }
    if (!child->IsVisible()) continue;
    const CxRect previous = *child->GetOffset();
    const CxRect cleared;
    child->SetOffset(&cleared, false);
    CxRect parent = *a.row->GetRect();
    parent.left = x;
    CxRect measured;
    LayoutControlRect(child, &parent, &measured, true);
    const CxRect offset(x - r.left, y - r.top, child->GetOffset()->right,
                        child->GetOffset()->bottom, true);
    // A measuring pass leaves the child where it was.
    child->SetOffset(place ? &offset : &previous, false);
    x += measured.Width();
    if (out != nullptr) {
      out->right = std::max(out->right, x);
      out->bottom = std::max(out->bottom, y + measured.Height());
    }
  }
}

}  // namespace

void ArrangeRow(const StRowArrangement& arrangement, const CxRect& rect, CxRect* out, bool apply) {
  if (arrangement.row == nullptr) return;
  if (arrangement.children.empty()) {
    if (out != nullptr) *out = *arrangement.row->GetRect();
    return;
  }
  if (arrangement.mode == kRowFill) ArrangeFill(arrangement, rect, out, apply);
  if (arrangement.mode == kRowFlow) ArrangeFlow(arrangement, rect, out, apply);
}
