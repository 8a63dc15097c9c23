/*
 * Checks the GDI calls for memory DCs, bitmaps, blending and regions through their return values
 * and the pixels they change. The DC tests draw on a bitmap held by a small owner struct, using
 * ExtTextOutW without text as a solid fill, and then read the bitmap's surface. Pixels never drawn
 * on have alpha 0, so alpha tells touched from untouched areas. The region tests need no DC and
 * ask PtInRegion about single points, mostly right beside an edge.
 */
#include "platform/gfx/gdi.h"
#include "tests/platform/gfx/surface_probe.h"

#include <gtest/gtest.h>

namespace {

// Owns a DC with a bitmap selected into it for a test's lifetime. A test that selects another
// bitmap puts this one back before the end.
struct MemoryDC {
  MemoryDC(int w, int h)
      : dc(CreateCompatibleDC(nullptr)), bitmap(CreateCompatibleBitmap(dc, w, h)) {
    SelectObject(dc, bitmap);
  }
  // The DC goes first, since DeleteObject refuses a bitmap that is still selected.
  ~MemoryDC() {
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  cairo_surface_t* surface() const { return GetBitmapSurface(bitmap); }
  // Must stay declared before `bitmap`: members are initialised in declaration order, and the
  // bitmap is created from the DC.
  HDC dc;
  HBITMAP bitmap;
};

TEST(GdiDC, OpaqueFillCoversExactlyTheRectangle) {
  MemoryDC m(20, 20);
  SetBkColor(m.dc, RGB(255, 0, 0));
  // Right and bottom are exclusive: columns 2 to 6 and rows 3 to 8 are filled, and the ink box
  // reports the same exclusive edges.
  RECT r{2, 3, 7, 9};
  EXPECT_TRUE(ExtTextOutW(m.dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr));
  EXPECT_EQ(probe::Pixel(m.surface(), 2, 3), 0xFFFF0000u);
  probe::Box ink = probe::Ink(m.surface());
  EXPECT_EQ(ink.left, 2);
  EXPECT_EQ(ink.top, 3);
  EXPECT_EQ(ink.right, 7);
  EXPECT_EQ(ink.bottom, 9);
}

TEST(GdiDC, DrawingWithoutBitmapOrWithTextReportsFailure) {
  HDC dc = CreateCompatibleDC(nullptr);
  RECT r{0, 0, 5, 5};
  // A fill on a DC without a bitmap counts as success, while drawing text reports failure.
  EXPECT_TRUE(ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr));  // nothing to draw on
  EXPECT_FALSE(ExtTextOutW(dc, 0, 0, 0, &r, L"x", 1, nullptr));
  EXPECT_EQ(GetDCSurface(dc), nullptr);
  DeleteDC(dc);
}

TEST(GdiDC, SelectedBitmapIsNotDeleted) {
  MemoryDC m(4, 4);
  // The refused delete must leave the bitmap usable; the next SelectObject still hands it back as
  // the previous object.
  EXPECT_FALSE(DeleteObject(m.bitmap));
  HBITMAP other = CreateCompatibleBitmap(m.dc, 2, 2);
  EXPECT_EQ(SelectObject(m.dc, other), m.bitmap);
  EXPECT_FALSE(DeleteObject(other));
  // Frees `other` for deletion and restores the state the destructor of `m` expects.
  EXPECT_EQ(SelectObject(m.dc, m.bitmap), other);
  EXPECT_TRUE(DeleteObject(other));
}

TEST(GdiDC, AlphaBlendAppliesConstantAlphaAndIgnoresSourceAlphaWithoutFlag) {
  MemoryDC src(4, 4), dst(8, 8);
  // The source has alpha 0 everywhere but colour bytes: without AC_SRC_ALPHA it counts opaque.
  SetBkColor(src.dc, RGB(0, 0, 255));
  RECT all{0, 0, 4, 4};
  ExtTextOutW(src.dc, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
  // Constant alpha 128 without AC_SRC_ALPHA, so each source pixel is weighted by 128 / 255 alone.
  // The expected 0x800000FF holds straight colour: full blue at alpha 0x80, not blue scaled down
  // to 0x80.
  BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
  EXPECT_TRUE(AlphaBlend(dst.dc, 2, 2, 4, 4, src.dc, 0, 0, 4, 4, half));
  EXPECT_NEAR(probe::Alpha(dst.surface(), 3, 3), 128, 1);
  EXPECT_TRUE(probe::Near(probe::Pixel(dst.surface(), 3, 3), 0x800000FFu, 2));
  // The blend covers pixels 2 to 5 each way, so (1, 1) and (6, 6) are its nearest diagonal
  // neighbours outside.
  EXPECT_EQ(probe::Alpha(dst.surface(), 1, 1), 0);
  EXPECT_EQ(probe::Alpha(dst.surface(), 6, 6), 0);
  EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 0, 4, src.dc, 0, 0, 4, 4, half));
}

TEST(GdiDC, AlphaBlendStretchesSourceToDestination) {
  MemoryDC src(2, 2), dst(10, 10);
  SetBkColor(src.dc, RGB(0, 255, 0));
  RECT all{0, 0, 2, 2};
  ExtTextOutW(src.dc, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
  BLENDFUNCTION opaque{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dst.dc, 1, 1, 8, 8, src.dc, 0, 0, 2, 2, opaque);
  probe::Box ink = probe::Ink(dst.surface());
  EXPECT_EQ(ink.left, 1);
  EXPECT_EQ(ink.right, 9);
  // The last covered pixel. It must be fully opaque, so stretching may not fade the edge by mixing
  // in emptiness from beyond the source.
  EXPECT_EQ(probe::Pixel(dst.surface(), 8, 8), 0xFF00FF00u);
}

TEST(GdiDC, BitBltCopiesPixelsIncludingTransparency) {
  MemoryDC src(4, 4), dst(4, 4);
  SetBkColor(dst.dc, RGB(9, 9, 9));
  RECT all{0, 0, 4, 4};
  ExtTextOutW(dst.dc, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
  // SRCCOPY replaces and does not blend: the untouched source has alpha 0, so the copied 2 x 2
  // corner becomes transparent and (2, 2), just outside it, keeps its grey.
  EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(probe::Alpha(dst.surface(), 1, 1), 0);
  EXPECT_EQ(probe::Pixel(dst.surface(), 2, 2), 0xFF090909u);
}

TEST(GdiDC, DibSectionsAreTopDown32BitOnly) {
  BITMAPINFO info{};
  info.bmiHeader.biWidth = 3;
  // A negative height asks for top-down rows; GetObjectW reports it as a positive 2.
  info.bmiHeader.biHeight = -2;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  ASSERT_NE(bits, nullptr);
  BITMAP bm;
  ASSERT_EQ(GetObjectW(dib, sizeof(bm), &bm), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmHeight, 2);
  // The caller's pointer is the bitmap's own pixel memory, so it is valid only until the bitmap is
  // deleted.
  EXPECT_EQ(bm.bmBits, bits);
  DeleteObject(dib);

  // In turn: bottom-up rows, 24-bit pixels, no rows at all, and a size of 3 x 100000000 x 4 bytes,
  // about 1.2 GB.
  const struct {
    int height;
    int bits;
  } rejected[] = {{2, 32}, {-2, 24}, {0, 32}, {-100000000, 32}};
  for (const auto& c : rejected) {
    info.bmiHeader.biHeight = c.height;
    info.bmiHeader.biBitCount = static_cast<uint16_t>(c.bits);
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr)
        << c.height << " " << c.bits;
    // On the first pass `bits` still holds the address from the deleted bitmap, so a failed call
    // has to overwrite it with null.
    EXPECT_EQ(bits, nullptr);
  }
}

TEST(GdiRegion, ShapesTakeThePixelsTheyCover) {
  HRGN ellipse = CreateEllipticRgn(0, 0, 20, 10);
  EXPECT_TRUE(PtInRegion(ellipse, 10, 5));
  EXPECT_FALSE(PtInRegion(ellipse, 0, 0));
  EXPECT_FALSE(PtInRegion(ellipse, 19, 9));
  RECT box;
  EXPECT_EQ(GetRgnBox(ellipse, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 20);

  // With a right edge of 11, column 9 is the last one inside and column 10 is already out, one
  // column fewer than an exclusive edge alone would give.
  HRGN round = CreateRoundRectRgn(0, 0, 11, 11, 6, 6);
  EXPECT_TRUE(PtInRegion(round, 5, 0));
  EXPECT_FALSE(PtInRegion(round, 0, 0));
  EXPECT_FALSE(PtInRegion(round, 10, 5));  // right edge exclusive
  EXPECT_TRUE(PtInRegion(round, 9, 5));

  // A 10 x 10 square with one pixel cut from each corner; the thirteenth point repeats the first.
  // In the bottom row (8, 9) is therefore inside and (9, 9) is not.
  const POINT notch[] = {{1, 0},  {9, 0}, {9, 1}, {10, 1}, {10, 9}, {9, 9}, {9, 10},
                         {1, 10}, {1, 9}, {0, 9}, {0, 1},  {1, 1},  {1, 0}};
  HRGN poly = CreatePolygonRgn(notch, 13, ALTERNATE);
  EXPECT_FALSE(PtInRegion(poly, 0, 0));
  EXPECT_TRUE(PtInRegion(poly, 1, 0));
  EXPECT_TRUE(PtInRegion(poly, 0, 1));
  EXPECT_FALSE(PtInRegion(poly, 9, 9));
  EXPECT_TRUE(PtInRegion(poly, 8, 9));
  for (HRGN r : {ellipse, round, poly}) DeleteObject(r);
}

TEST(GdiRegion, CombineModes) {
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(5, 5, 15, 15);
  // CombineRgn writes into an existing region, so an empty one is made first and then overwritten
  // by each case.
  HRGN out = CreateRectRgn(0, 0, 0, 0);
  // The squares overlap in 5 to 10 each way. That overlap and a plain copy of `a` are single
  // rectangles, hence SIMPLEREGION; the other modes leave shapes that need several. For RGN_OR,
  // (12, 2) is inside the bounding box but in neither square.
  const struct {
    int mode;
    int result;
    POINT inside, outside;
  } cases[] = {
      {RGN_AND, SIMPLEREGION, {6, 6}, {2, 2}},    {RGN_OR, COMPLEXREGION, {2, 2}, {12, 2}},
      {RGN_DIFF, COMPLEXREGION, {2, 2}, {6, 6}},  {RGN_XOR, COMPLEXREGION, {12, 12}, {6, 6}},
      {RGN_COPY, SIMPLEREGION, {2, 2}, {12, 12}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.result) << c.mode;
    EXPECT_TRUE(PtInRegion(out, c.inside.x, c.inside.y)) << c.mode;
    EXPECT_FALSE(PtInRegion(out, c.outside.x, c.outside.y)) << c.mode;
  }
  EXPECT_EQ(CombineRgn(out, a, nullptr, RGN_AND), RGN_ERROR);
  EXPECT_EQ(CombineRgn(out, a, b, 99), RGN_ERROR);
  for (HRGN r : {a, b, out}) DeleteObject(r);
}

}  // namespace
