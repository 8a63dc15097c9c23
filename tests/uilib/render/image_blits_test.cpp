/*
 * Draws images whose source regions have known colours and reads pixels back to see which region
 * landed where after stretching, tiling or slicing. The images are painted with cairo, encoded as
 * PNG in memory and loaded through CxImg, so each drawing test also runs the decoder. The drawing
 * tests work on GDI+ canvases. The last test leaves drawing aside and checks the slot functions,
 * which create, replace and clear an image through a pointer to the caller's pointer.
 */
#include "tests/platform/gfx/surface_probe.h"
#include "tests/uilib/render/render_fixtures.h"
#include "uilib/render/image_blits.h"
#include "uilib/render/image_slots.h"
#include "uilib/render/img.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace render_testing;

// Cairo may hand over the PNG in several chunks, so each call appends to the string passed as the
// closure. A status other than success would stop the writing.
cairo_status_t Append(void* out, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// An opaque w x h image whose pixel colours come from colour(x, y) (0xRRGGBB).
std::unique_ptr<CxImg> MakeImage(int w, int h, const std::function<uint32_t(int, int)>& colour) {
  gfx::CairoSurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  // Cairo requires a flush before the pixels are written directly and mark_dirty afterwards,
  // otherwise it may work from stale contents.
  cairo_surface_flush(s.get());
  for (int y = 0; y < h; ++y) {
    // The stride counts bytes, so it is added to the byte pointer before the cast to 32-bit
    // pixels.
    auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s.get()) +
                                            y * cairo_image_surface_get_stride(s.get()));
    // Cairo stores premultiplied colours. With alpha fixed at 0xFF the values from colour need no
    // scaling.
    for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | colour(x, y);
  }
  cairo_surface_mark_dirty(s.get());
  std::string png;
  cairo_surface_write_to_png_stream(s.get(), Append, &png);
  auto img = std::make_unique<CxImg>();
  img->LoadMemory(reinterpret_cast<const uint8_t*>(png.data()), png.size(), L"");
  return img;
}

// A 30 x 30 image of nine 10 x 10 cells, cell (column, row) coloured 0x10 * (3 row + column + 1).
uint32_t Cell(int column, int row) {
  // The values run from 0x10 for cell 0, 0 to 0x90 for cell 2, 2. Red and blue both carry the
  // value, so one channel is enough to tell the nine cells apart.
  uint32_t v = 0x10u * (3 * row + column + 1);
  return 0xFF000000u | (v << 16) | v;
}
std::unique_ptr<CxImg> GridImage(int w = 30, int h = 30) {
  // The integer division also works for sizes that three does not divide: at width 31, x = 10
  // gives column 0 and x = 11 gives column 1.
  return MakeImage(w, h, [w, h](int x, int y) { return Cell(x * 3 / w, y * 3 / h) & 0xFFFFFF; });
}

TEST(ImageBlits, AutoNineGridTakesTheSmallerThirdForCorners) {
  // 30 x 30 into 60 x 20: corners of 10 x 6 from the image's corners.
  auto img = GridImage();
  ASSERT_TRUE(img->IsLoaded());
  GdiplusCanvas c(60, 20);
  // Across, a third of the image is 10 and a third of the target 20, so corners are 10 wide. Down,
  // 30 / 3 = 10 against 20 / 3 = 6 gives a height of 6.
  DrawImageNineGridAuto(c.g, 0, 0, 60, 20, false, img.get(), nullptr);
  EXPECT_EQ(probe::Pixel(c.surface(), 2, 2), Cell(0, 0));
  EXPECT_EQ(probe::Pixel(c.surface(), 57, 2), Cell(2, 0));
  EXPECT_EQ(probe::Pixel(c.surface(), 2, 17), Cell(0, 2));
  EXPECT_EQ(probe::Pixel(c.surface(), 57, 17), Cell(2, 2));
  EXPECT_EQ(probe::Pixel(c.surface(), 30, 10), Cell(1, 1));
  EXPECT_EQ(probe::Pixel(c.surface(), 30, 2), Cell(1, 0));
  probe::Box ink = probe::Ink(c.surface());
  EXPECT_EQ(ink.right, 60);
  EXPECT_EQ(ink.bottom, 20);
}

TEST(ImageBlits, NineGridWithoutRoomForCornersDrawsNothing) {
  auto img = GridImage(9, 9);
  GdiplusCanvas c(10, 60);
  // A third of the target width of 2 is 0 in whole pixels, which leaves no corner width although
  // the 9 pixel image could supply 3.
  DrawImageNineGridAuto(c.g, 0, 0, 2, 50, false, img.get(), nullptr);
  DrawImageNineGridDpi(c.g, 0, 0, 2, 50, false, img.get());
  EXPECT_TRUE(probe::Ink(c.surface()).empty());
}

TEST(ImageBlits, ZeroInsetsMeanAutomaticGridEvenWithoutCentreMode) {
  auto img = GridImage();
  GdiplusCanvas c(60, 60);
  CxRect none;
  // Mode 6 leaves the centre empty when real insets are given, as the next test checks. A painted
  // centre here therefore shows that the automatic grid took over.
  DrawImageNineGrid(c.g, CxRect(0, 0, 60, 60), img.get(), &none, 6, nullptr);
  EXPECT_EQ(probe::Pixel(c.surface(), 30, 30), Cell(1, 1));
}

TEST(ImageBlits, NineGridCentreModes) {
  auto img = GridImage();
  const CxRect insets(10, 10, 10, 10);
  const struct {
    int mode;
    bool centre;
  } cases[] = {{4, true}, {5, true}, {6, false}, {9, false}};
  for (const auto& k : cases) {
    // Each mode needs its own canvas, or a centre painted by mode 4 or 5 would still be there when
    // modes 6 and 9 expect an empty pixel.
    GdiplusCanvas c(70, 50);
    DrawImageNineGrid(c.g, CxRect(0, 0, 70, 50), img.get(), &insets, k.mode, nullptr);
    EXPECT_EQ(probe::Pixel(c.surface(), 5, 5), Cell(0, 0)) << k.mode;
    EXPECT_EQ(probe::Pixel(c.surface(), 65, 45), Cell(2, 2)) << k.mode;
    EXPECT_EQ(probe::Pixel(c.surface(), 35, 5), Cell(1, 0)) << k.mode;  // tiled top edge
    EXPECT_EQ(probe::Pixel(c.surface(), 35, 25), k.centre ? Cell(1, 1) : 0u) << k.mode;
  }
}

TEST(ImageBlits, OddSizesAndInsetsWithoutMiddleNeverHang) {
  auto narrow = GridImage(31, 10);
  auto tiny = GridImage(1, 1);
  GdiplusCanvas c(100, 40);
  // The side insets add up to 40 but the image is 31 wide, so the middle width would be negative.
  // A tiling loop that steps by it must not run forever.
  const CxRect wide_insets(20, 5, 20, 5);  // no middle left between them
  DrawImageNineGrid(c.g, CxRect(0, 0, 100, 40), narrow.get(), &wide_insets, 5, nullptr);
  DrawImageSliceFixed(c.g, 0, 0, 100, 40, narrow.get());  // 31 pixels: no middle
  DrawImageThreeSliceH(c.g, 0, 0, 100, 40, tiny.get(), 0);
  // The requested middle of 5 pixels is wider than the one-pixel image, so nothing remains for the
  // caps.
  DrawImageThreeSliceH(c.g, 0, 0, 100, 40, tiny.get(), 5);
  DrawImageTileH(c.g, 0, 0, 100, 40, tiny.get());
  DrawImageCenterTiled(c.g, CxRect(0, 0, 100, 40), tiny.get());
  StNineGridNotch backwards{0.8f, 0.2f, 1};
  // The temporary image lives until the end of this full expression, which is long enough for the
  // call.
  DrawImageNineGridAuto(c.g, 0, 0, 100, 40, false, GridImage().get(), &backwards);
  CxImg empty;
  DrawImageStretch(c.g, 0, 0, 100, 40, &empty);
  DrawImageTileH(c.g, 0, 0, 100, 40, nullptr);
  // The test passes by getting here, and no pixels are compared.
  SUCCEED();
}

TEST(ImageBlits, TileHDrawsWholeCopiesThenTheLeftPartAtNaturalHeight) {
  auto img = MakeImage(40, 10, [](int x, int) { return x < 20 ? 0xFF0000u : 0x0000FFu; });
  GdiplusCanvas c(100, 30);
  // Copies start at 0 and 40, and the remaining 20 pixels from 80 show the left half of the image,
  // which is red. A copy squeezed into that space would turn blue by x = 99.
  DrawImageTileH(c.g, 0, 0, 100, 30, img.get());
  const struct {
    int x;
    uint32_t colour;
  } cases[] = {{5, 0xFFFF0000u},  {25, 0xFF0000FFu}, {45, 0xFFFF0000u},
               {65, 0xFF0000FFu}, {85, 0xFFFF0000u}, {99, 0xFFFF0000u}};
  for (const auto& k : cases) EXPECT_EQ(probe::Pixel(c.surface(), k.x, 5), k.colour) << k.x;
  EXPECT_EQ(probe::Ink(c.surface()).bottom, 10);
}

TEST(ImageBlits, ThreeSliceWithOnePixelMiddle) {
  auto img = MakeImage(31, 10, [](int x, int) {
    return x < 15 ? 0xFF0000u : x == 15 ? 0x00FF00u : 0x0000FFu;
  });
  GdiplusCanvas c(100, 20);
  // One middle pixel leaves (31 - 1) / 2 = 15 for each cap. On the 100 pixel target the green
  // column is stretched from 15 to 85.
  DrawImageThreeSliceH(c.g, 0, 0, 100, 20, img.get(), 1);
  EXPECT_EQ(probe::Pixel(c.surface(), 7, 15), 0xFFFF0000u);
  EXPECT_EQ(probe::Pixel(c.surface(), 50, 15), 0xFF00FF00u);
  EXPECT_EQ(probe::Pixel(c.surface(), 92, 15), 0xFF0000FFu);
  EXPECT_EQ(probe::Ink(c.surface()).bottom, 20);  // stretched to the rect height
}

TEST(ImageBlits, FixedSliceKeepsItsCaps) {
  // The bands match the fixed caps of 26 on the left and 5 on the right. Together these take 31
  // pixels, leaving 10 green ones to stretch from 26 to 115.
  auto img = MakeImage(41, 10, [](int x, int) {
    return x < 26 ? 0xFF0000u : x < 36 ? 0x00FF00u : 0x0000FFu;
  });
  GdiplusCanvas c(120, 20);
  DrawImageSliceFixed(c.g, 0, 0, 120, 20, img.get());
  EXPECT_EQ(probe::Pixel(c.surface(), 10, 10), 0xFFFF0000u);
  EXPECT_EQ(probe::Pixel(c.surface(), 60, 10), 0xFF00FF00u);
  EXPECT_EQ(probe::Pixel(c.surface(), 117, 10), 0xFF0000FFu);
}

TEST(ImageBlits, CentredAndInsetPlacement) {
  auto img = MakeImage(10, 10, [](int, int) { return 0x00FF00u; });
  GdiplusCanvas c(40, 40);
  // Four zero insets centre the image at its own size: (40 - 10) / 2 = 15 to 25.
  DrawImageInset(c.g, 0, 0, 40, 40, img.get(), 0, 0, 0, 0);
  probe::Box ink = probe::Ink(c.surface());
  EXPECT_EQ(ink.left, 15);
  EXPECT_EQ(ink.right, 25);
  GdiplusCanvas d(40, 40);
  // Other insets stretch the image between them, so the right edge is 40 - 4 = 36 and the bottom
  // edge 40 - 5 = 35.
  DrawImageInset(d.g, 0, 0, 40, 40, img.get(), 2, 3, 4, 5);
  ink = probe::Ink(d.surface());
  EXPECT_EQ(ink.left, 2);
  EXPECT_EQ(ink.top, 3);
  EXPECT_EQ(ink.right, 36);
  EXPECT_EQ(ink.bottom, 35);
}

TEST(ImageBlits, CenterTiledFillsTheWholeRect) {
  auto img = GridImage();
  GdiplusCanvas c(95, 20);
  DrawImageCenterTiled(c.g, CxRect(0, 0, 95, 20), img.get());
  probe::Box ink = probe::Ink(c.surface());
  EXPECT_EQ(ink.left, 0);
  EXPECT_EQ(ink.right, 95);
  // Comparing the blue byte alone is enough, because each cell has its own value there.
  EXPECT_EQ(probe::Pixel(c.surface(), 47, 10) & 0xFF, Cell(1, 1) & 0xFF);
  EXPECT_EQ(probe::Pixel(c.surface(), 2, 10) & 0xFF, Cell(0, 1) & 0xFF);
  EXPECT_EQ(probe::Pixel(c.surface(), 93, 10) & 0xFF, Cell(2, 1) & 0xFF);
}

TEST(ImageSlots, FailedLoadsEmptyTheSlot) {
  CxImg* slot = nullptr;
  EXPECT_EQ(ImageSlotLoadResource(&slot, 987654, L"PNG"), nullptr);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(ImageSlotLoadFile(&slot, L"/nonexistent/image.png"), nullptr);
  EXPECT_EQ(slot, nullptr);
  // The slot is null at this point, so setting the alpha has to create an image and store it in
  // the slot.
  CxImg* made = ImageSlotSetAlpha(&slot, 0.5f);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(slot, made);
  EXPECT_FLOAT_EQ(slot->GetAlpha(), 0.5f);
  ImageSlotFree(&slot);
  EXPECT_EQ(slot, nullptr);

  CxStateImage* state = nullptr;
  StateImageSlotSetAlpha(&state, 1.0f);
  ASSERT_NE(state, nullptr);
  state->insets() = CxRect(1, 2, 3, 4);
  EXPECT_EQ(StateImageSlotLoadFile(&state, L"/nonexistent/image.png"), nullptr);
  EXPECT_EQ(state, nullptr);  // the whole state image, insets included

  CxImg* slots[3] = {nullptr, nullptr, nullptr};
  ImageSlotSetAlpha(&slots[0], 1);
  ImageSlotSetAlpha(&slots[2], 1);
  // The middle entry was never filled, so freeing the array has to cope with null slots.
  ImageSlotsFree(slots, 3);
  for (CxImg* s : slots) EXPECT_EQ(s, nullptr);
}

}  // namespace
