#pragma once

#include <memory>
#include <vector>

#include "platform/gfx/gdiplus.h"
#include "tests/uilib/windows/control_fixtures.h"
#include "uilib/base/global_timer.h"
#include "uilib/controls/scroll.h"
#include "uilib/render/cx_graphics.h"

namespace listtest {

// An off-screen surface to paint controls on, which also lays them out.
struct Canvas {
  Canvas(int w, int h)
      : bitmap(w, h), g(CxGraphics::CxGraphicsOnBitmap(&bitmap, RECT{0, 0, w, h})) {}
  void PaintControl(CxAncestor& control, const CxRect& parent) {
    control.Paint(&g, parent, parent.ToRect(), nullptr);
  }
  Gdiplus::Bitmap bitmap;
  CxGraphics g;
};

// A scroll owner that records the bar's position at each change it hears of.
class PositionLog : public IScrollImpl {
 public:
  explicit PositionLog(CxScroll* bar) : bar_(bar) {}
  void OnScrollChanged(uint32_t, uint32_t) override { positions.push_back(bar_->GetScrollPos()); }
  std::vector<int> positions;

 private:
  CxScroll* bar_;
};

// Runs the UI loop until the bar's animation (and any spring back) is over.
inline bool WaitIdle(CxScroll& bar) {
  return uitest::PumpUntil([&bar] { return bar.IsIdle(); }, 5000);
}

// The lParam of a mouse message at (x, y).
inline LPARAM At(int x, int y) {
  return static_cast<LPARAM>((static_cast<uint32_t>(y & 0xFFFF) << 16) | (x & 0xFFFF));
}

}  // namespace listtest
