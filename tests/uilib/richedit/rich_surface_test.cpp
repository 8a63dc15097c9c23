// Drawing the text services into a paint's surface: the update area, and controls without
// room.

#include <gtest/gtest.h>

#include "uilib/windows/wnd_core.h"
#include "tests/uilib/richedit/rich_edit_paint_fixture.h"
#include "uilib/richedit/rich_surface.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

class RichSurfaceTest : public RichEditWindowTest {
 protected:
  void SetUp() override {
    RichEditWindowTest::SetUp();
    // The paint rectangle is given to the window core by hand, since DrawInto runs outside a real
    // paint.
    window_.GetWndCore()->SetPaintRect(CxRect(0, 0, kWidth, kHeight, true));  // as a paint does
    cairo_t* cr = cairo_create(surface_);
    // The clear operator sets each pixel to zero, alpha included, so a pixel with alpha afterwards
    // must have been drawn.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  void TearDown() override {
    // The device context draws on the surface, so it goes first.
    DeleteDC(dc_);
    cairo_surface_destroy(surface_);
    RichEditWindowTest::TearDown();
  }
  HRESULT DrawInto(const RECT* rect) {
    const HRESULT result =
        CxRichSurface::DrawTextServices(edit_.GetHost(), dc_, window_.GetWndCore(), rect);
    cairo_surface_flush(surface_);
    return result;
  }
  uint32_t Pixel(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    // The row offset is in bytes and is added before the cast. The index x then counts whole
    // 32-bit pixels.
    return reinterpret_cast<const uint32_t*>(data +
                                             y * cairo_image_surface_get_stride(surface_))[x];
  }
  int Count(const CxRect& r, bool (*match)(uint32_t)) const {
    int n = 0;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, kHeight); ++y) {
      for (int x = std::max(r.left, 0); x < std::min(r.right, kWidth); ++x) n += match(Pixel(x, y));
    }
    return n;
  }
  static bool Inked(uint32_t p) { return (p >> 24) != 0; }

  // Declared before dc_ because members are initialised in this order and the device context is
  // made from the surface.
  cairo_surface_t* surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  HDC dc_ = CreateDCForSurface(surface_);
};

TEST_F(RichSurfaceTest, TheTextIsDrawnOnlyInsideTheUpdateArea) {
  ASSERT_TRUE(CreateEdit());
  edit_.SetText(L"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", false);
  const CxRect host = edit_.GetHostRect();
  // The left half of the host rectangle: a host from 20 to 220 would give an area from 20 to 120.
  const RECT left{host.left, host.top, host.left + host.Width() / 2, host.bottom};
  EXPECT_EQ(DrawInto(&left), S_OK);
  EXPECT_GT(Count(CxRect(left, true), Inked), 50);
  // The ink on the whole surface equals the ink in the left half, so not one pixel fell outside
  // the update area.
  EXPECT_EQ(Count(CxRect(0, 0, kWidth, kHeight), Inked), Count(CxRect(left, true), Inked));
  // Without an area: the whole client rectangle.
  EXPECT_EQ(DrawInto(nullptr), S_OK);
  // The surface is not cleared between the two draws. Ink in the right half can therefore only
  // come from the second one.
  EXPECT_GT(Count(CxRect(left.right, host.top, host.right, host.bottom), Inked), 50);
  EXPECT_EQ(Count(CxRect(0, 0, kWidth, kHeight), Inked), Count(host, Inked));
}

TEST_F(RichSurfaceTest, ControlsWithoutRoomOrTextServicesDrawNothing) {
  EXPECT_EQ(DrawInto(nullptr), E_FAIL);  // not created
  // Left and right are both 20, so the control exists but has no width. That gives S_FALSE, as
  // distinct from E_FAIL when there are no text services yet.
  ASSERT_EQ(edit_.Create(hwnd_, CxRect(20, 20, 20, 60), kEsMultiline), 1);
  edit_.SetText(L"no room", false);
  EXPECT_EQ(DrawInto(nullptr), S_FALSE);
  const RECT outside{200, 200, 250, 250};
  EXPECT_EQ(DrawInto(&outside), S_FALSE);
  EXPECT_EQ(Count(CxRect(0, 0, kWidth, kHeight), Inked), 0);
}

}  // namespace
