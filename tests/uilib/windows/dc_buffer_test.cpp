/*
 * Checks how CxDcBuffer holds a background and a frame, each a DC with its bitmap, and how it
 * copies one onto the other. MakeDc writes pixels straight into a DC's cairo surface, a test hands
 * such DCs to a buffer and runs a release or a copy, and PixelAt reads the outcome back. Both
 * helpers use raw premultiplied ARGB values, so the tests compare exact pixels, alpha included.
 */
#include "uilib/windows/dc_buffer.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <ostream>
#include <string>

#include "platform/gfx/gdi_dc.h"

namespace {

// A memory DC with a w x h bitmap, filled with one premultiplied ARGB value.
HDC MakeDc(int w, int h, uint32_t argb, HBITMAP* bitmap) {
  HDC dc = CreateCompatibleDC(nullptr);
  *bitmap = CreateCompatibleBitmap(dc, w, h);
  SelectObject(dc, *bitmap);
  cairo_surface_t* surface = GetDCSurface(dc);
  cairo_surface_flush(surface);
  auto* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; ++y) {
    // The stride counts bytes and may exceed w * 4, so the offset is added to the byte pointer
    // before the cast to 32-bit pixels.
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < w; ++x) row[x] = argb;
  }
  // Cairo does not notice writes made through the data pointer, so it has to be told that the
  // pixels changed.
  cairo_surface_mark_dirty(surface);
  return dc;
}

uint32_t PixelAt(HDC dc, int x, int y) {
  cairo_surface_t* surface = GetDCSurface(dc);
  cairo_surface_flush(surface);
  const auto* data = cairo_image_surface_get_data(surface);
  return reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface))[x];
}

struct KeepModeCase {
  int mode;
  bool frame_left;
  bool background_left;
};

// Test names stay the same from run to run: the case prints its fields, not its padding.
void PrintTo(const KeepModeCase& c, std::ostream* os) {
  *os << "mode " << c.mode << (c.frame_left ? ", frame kept" : "")
      << (c.background_left ? ", background kept" : "");
}

class DcBufferKeepModeTest : public ::testing::TestWithParam<KeepModeCase> {};

TEST_P(DcBufferKeepModeTest, ReleaseByModeFreesWhatTheModeSays) {
  CxDcBuffer buffer;
  HBITMAP b1 = nullptr, b2 = nullptr;
  buffer.SetBackground(MakeDc(4, 4, 0xFF000000, &b1), b1);
  buffer.SetFrame(MakeDc(4, 4, 0xFF000000, &b2), b2);
  buffer.SetKeepMode(GetParam().mode);
  buffer.ReleaseByMode();
  EXPECT_EQ(buffer.HasFrame(), GetParam().frame_left);
  EXPECT_EQ(buffer.background_dc() != nullptr, GetParam().background_left);
  // In mode 2 both pairs are gone by now, so this also covers Release on an empty buffer.
  buffer.Release();
  buffer.Release();  // twice is harmless
  EXPECT_FALSE(buffer.HasFrame());
}

INSTANTIATE_TEST_SUITE_P(Modes, DcBufferKeepModeTest,
                         ::testing::Values(KeepModeCase{0, true, true},
                                           KeepModeCase{1, false, true},
                                           KeepModeCase{2, false, false}),
                         [](const ::testing::TestParamInfo<KeepModeCase>& info) {
                           return "Mode" + std::to_string(info.param.mode);
                         });

TEST(DcBufferTest, HasBothNeedsBothPairs) {
  CxDcBuffer buffer;
  HBITMAP bitmap = nullptr;
  buffer.SetFrame(MakeDc(2, 2, 0, &bitmap), bitmap);
  EXPECT_TRUE(buffer.HasFrame());
  EXPECT_FALSE(buffer.HasBoth());
}

TEST(DcBufferTest, CopyBackgroundCopiesTheRectOnly) {
  CxDcBuffer buffer;
  HBITMAP b1 = nullptr, b2 = nullptr;
  buffer.SetBackground(MakeDc(8, 8, 0xFF102030, &b1), b1);
  buffer.SetFrame(MakeDc(8, 8, 0x00000000, &b2), b2);
  buffer.set_rect(CxRect(0, 0, 4, 3, true));
  buffer.CopyBackground();
  EXPECT_EQ(PixelAt(buffer.frame_dc(), 0, 0), 0xFF102030u);
  // Right and bottom are exclusive: with the rect 0, 0, 4, 3 the pixel (3, 2) is the last one
  // copied, while (4, 2) and (0, 3) lie just outside and keep the frame's zero.
  EXPECT_EQ(PixelAt(buffer.frame_dc(), 3, 2), 0xFF102030u);
  EXPECT_EQ(PixelAt(buffer.frame_dc(), 4, 2), 0x00000000u);
  EXPECT_EQ(PixelAt(buffer.frame_dc(), 0, 3), 0x00000000u);
}

// A layered window's background with rounded corners: its transparent and half-covered pixels
// reach the frame as they are, not as opaque black.
TEST(DcBufferTest, CopyBackgroundKeepsTheBackgroundsAlpha) {
  for (const uint32_t pixel : {0x00000000u, 0x80402010u, 0xFF102030u}) {
    CxDcBuffer buffer;
    HBITMAP b1 = nullptr, b2 = nullptr;
    buffer.SetBackground(MakeDc(2, 2, pixel, &b1), b1);
    // The frame starts opaque white so that blending would show: 0x00000000 drawn over it would
    // leave 0xFFFFFFFF, and 0x80402010 would end with alpha 0xFF.
    buffer.SetFrame(MakeDc(2, 2, 0xFFFFFFFF, &b2), b2);
    buffer.set_rect(CxRect(0, 0, 2, 2, true));
    buffer.CopyBackground();
    EXPECT_EQ(PixelAt(buffer.frame_dc(), 1, 1), pixel) << std::hex << pixel;
  }
}

TEST(DcBufferTest, BlendCopyOfAnEmptyRectCopiesNothing) {
  HBITMAP b1 = nullptr, b2 = nullptr;
  HDC source = MakeDc(4, 4, 0xFFFFFFFF, &b1);
  HDC target = MakeDc(4, 4, 0x00000000, &b2);
  CxDcBuffer::BlendCopy(target, source, CxRect(0, 0, 0, 0, true));
  EXPECT_EQ(PixelAt(target, 0, 0), 0u);
  // No CxDcBuffer holds these DCs, so the test frees them itself, before the bitmaps, because GDI
  // does not delete a bitmap still selected into a DC.
  DeleteDC(source);
  DeleteDC(target);
  DeleteObject(b1);
  DeleteObject(b2);
}

}  // namespace
