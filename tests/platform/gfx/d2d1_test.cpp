/*
 * Drives Direct2D and DirectWrite objects and checks return codes and the pixels they leave in
 * memory bitmaps. Most tests share a fixture that owns the factory, a DC render target, a red
 * brush and a 40 x 40 bitmap selected into a memory DC. A drawing test binds the DC, calls
 * BeginDraw, draws, calls EndDraw and only then probes the bitmap's surface. Geometry, WIC and
 * text objects made inside a test are released there by hand, since TearDown knows only the
 * fixture's own members.
 */
#include "platform/gfx/d2d1.h"
#include "platform/gfx/gdi.h"
#include "tests/platform/gfx/surface_probe.h"

#include <gtest/gtest.h>

namespace {

// A render target bound to a 40 x 40 memory DC over `rect`, drawing between Begin and End.
class D2DFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, &factory_), S_OK);
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateCompatibleBitmap(dc_, 40, 40);
    // The target draws on whatever bitmap the DC holds, so the bitmap has to be selected before a
    // test calls Bind.
    SelectObject(dc_, bitmap_);
    D2D1_RENDER_TARGET_PROPERTIES props;
    ASSERT_EQ(factory_->CreateDCRenderTarget(&props, &target_), S_OK);
    target_->CreateSolidColorBrush(D2D1::ColorF(1, 0, 0, 1), &red_);
  }
  // Releases in reverse order of creation: the brush came from the target and the target from the
  // factory. The DC goes before the bitmap because a bitmap still selected into a DC cannot be
  // deleted.
  void TearDown() override {
    gfx::SafeRelease(red_);
    gfx::SafeRelease(target_);
    gfx::SafeRelease(factory_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  // Makes the corner of `r` the target's origin. A failed ASSERT here returns from this helper
  // only, so the calling test marks the failure but runs on.
  void Bind(RECT r) { ASSERT_EQ(target_->BindDC(dc_, &r), S_OK); }
  cairo_surface_t* surface() { return GetBitmapSurface(bitmap_); }

  // Null until SetUp fills them: when an ASSERT there fails, googletest skips the test body but
  // still runs TearDown, which must not see stray pointers.
  ID2D1Factory* factory_ = nullptr;
  ID2D1DCRenderTarget* target_ = nullptr;
  ID2D1SolidColorBrush* red_ = nullptr;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
};

TEST_F(D2DFixture, DrawsRelativeToTheBoundRectAndStaysInside) {
  Bind(RECT{10, 10, 30, 30});
  target_->BeginDraw();
  // Reaches past the bound 20 x 20 area on all four sides. Moved by the origin (10, 10) it would
  // span 5 to 110 in the bitmap, so ink from exactly 10 to 30 proves both the offset and the cut.
  target_->FillRectangle(D2D1::RectF(-5, -5, 100, 100), red_);
  EXPECT_EQ(target_->EndDraw(), S_OK);
  probe::Box ink = probe::Ink(surface());
  EXPECT_EQ(ink.left, 10);
  EXPECT_EQ(ink.top, 10);
  EXPECT_EQ(ink.right, 30);
  EXPECT_EQ(ink.bottom, 30);
}

TEST_F(D2DFixture, AxisAlignedClipsNestAndPop) {
  Bind(RECT{0, 0, 40, 40});
  target_->BeginDraw();
  target_->PushAxisAlignedClip(D2D1::RectF(0, 0, 20, 40), D2D1_ANTIALIAS_MODE_ALIASED);
  // Nested clips intersect: columns 0 to 20 and 10 to 40 leave 10 to 20, and rows end at 10.
  // Below, (15, 5) is inside both clips, (5, 5) only in the first and (25, 5) only in the second.
  target_->PushAxisAlignedClip(D2D1::RectF(10, 0, 40, 10), D2D1_ANTIALIAS_MODE_ALIASED);
  target_->FillRectangle(D2D1::RectF(0, 0, 40, 40), red_);
  target_->PopAxisAlignedClip();
  target_->PopAxisAlignedClip();
  // This corner lies outside both clips, so it is painted only if both pops took effect.
  target_->FillRectangle(D2D1::RectF(35, 35, 40, 40), red_);
  EXPECT_EQ(target_->EndDraw(), S_OK);
  EXPECT_EQ(probe::Pixel(surface(), 15, 5), 0xFFFF0000u);
  EXPECT_EQ(probe::Alpha(surface(), 5, 5), 0);
  EXPECT_EQ(probe::Alpha(surface(), 25, 5), 0);
  EXPECT_EQ(probe::Pixel(surface(), 37, 37), 0xFFFF0000u);
}

TEST_F(D2DFixture, EndDrawWithoutBeginIsWrongState) {
  EXPECT_EQ(target_->EndDraw(), D2DERR_WRONG_STATE);
  target_->FillRectangle(D2D1::RectF(0, 0, 40, 40), red_);  // ignored outside a frame
  EXPECT_TRUE(probe::Ink(surface()).empty());
}

TEST_F(D2DFixture, AliasedModeDrawsCrispLines) {
  Bind(RECT{0, 0, 40, 40});
  target_->BeginDraw();
  target_->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
  // A line of width 1 centred on x = 5 covers 4.5 to 5.5, half of two columns. Aliased mode must
  // settle on one whole column, while the same line at x = 20 leaves half coverage in columns 19
  // and 20.
  target_->DrawLine(D2D1::Point2F(5, 0), D2D1::Point2F(5, 40), red_, 1.0f);
  target_->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
  target_->DrawLine(D2D1::Point2F(20, 0), D2D1::Point2F(20, 40), red_, 1.0f);
  target_->EndDraw();
  int solid = 0, partial = 0;
  // Row 20 is midway along both lines, so their ends cannot affect the counts.
  for (int x = 0; x < 40; ++x) {
    uint8_t a = probe::Alpha(surface(), x, 20);
    if (a == 255) ++solid;
    if (a > 0 && a < 255) ++partial;
  }
  EXPECT_EQ(solid, 1);    // the aliased line
  EXPECT_EQ(partial, 2);  // the antialiased one straddles two columns
}

TEST_F(D2DFixture, HalfCircleArcFillsOneSide) {
  ID2D1PathGeometry* geometry = nullptr;
  ASSERT_EQ(factory_->CreatePathGeometry(&geometry), S_OK);
  ID2D1GeometrySink* sink = nullptr;
  ASSERT_EQ(geometry->Open(&sink), S_OK);
  sink->BeginFigure(D2D1::Point2F(20, 30), D2D1_FIGURE_BEGIN_FILLED);
  D2D1_ARC_SEGMENT arc;
  arc.point = D2D1::Point2F(20, 10);
  // The end points are 20 apart, exactly twice the radius, so the arc is a half circle around (20,
  // 20).
  arc.size = D2D1::SizeF(10, 10);
  sink->AddArc(arc);
  sink->EndFigure(D2D1_FIGURE_END_CLOSED);
  EXPECT_EQ(sink->Close(), S_OK);
  ID2D1GeometrySink* again = nullptr;
  // A geometry takes one sink in its life; opening it again fails even after the first sink was
  // closed.
  EXPECT_EQ(geometry->Open(&again), D2DERR_WRONG_STATE);
  sink->Release();
  Bind(RECT{0, 0, 40, 40});
  target_->BeginDraw();
  target_->FillGeometry(geometry, red_);
  target_->EndDraw();
  geometry->Release();
  // Clockwise from the bottom point to the top point runs through the left side.
  EXPECT_EQ(probe::Pixel(surface(), 14, 20), 0xFFFF0000u);
  // Column 26 mirrors column 14 about the closing edge at x = 20, so it shows that the other half
  // stayed empty. The filled half spans columns 10 to 20.
  EXPECT_EQ(probe::Alpha(surface(), 26, 20), 0);
  probe::Box ink = probe::Ink(surface(), 128);
  EXPECT_EQ(ink.left, 10);
  EXPECT_EQ(ink.right, 20);
}

TEST_F(D2DFixture, BitmapsFromWicCopiesAreDrawnStretched) {
  HDC src = CreateCompatibleDC(nullptr);
  HBITMAP pixels = CreateCompatibleBitmap(src, 2, 2);
  SelectObject(src, pixels);
  SetBkColor(src, RGB(0, 0, 255));
  RECT all{0, 0, 2, 2};
  // With ETO_OPAQUE and no text the call is a plain rectangle fill in the background colour.
  ExtTextOutW(src, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
  IWICImagingFactory* wic = nullptr;
  ASSERT_EQ(WICCreateImagingFactory(&wic), S_OK);
  IWICBitmap* wic_bitmap = nullptr;
  ASSERT_EQ(
      wic->CreateBitmapFromHBITMAP(pixels, nullptr, WICBitmapUsePremultipliedAlpha, &wic_bitmap),
      S_OK);
  ID2D1Bitmap* bitmap = nullptr;
  ASSERT_EQ(target_->CreateBitmapFromWicBitmap(wic_bitmap, nullptr, &bitmap), S_OK);
  EXPECT_EQ(bitmap->GetPixelSize().width, 2u);
  Bind(RECT{0, 0, 40, 40});
  target_->BeginDraw();
  D2D1_RECT_F dest = D2D1::RectF(0, 0, 20, 20);
  // Stretches 2 x 2 pixels over 20 x 20 at half opacity. Opaque blue then ends near alpha 128 (255
  // x 0.5 = 127.5), hence the tolerance of 1.
  target_->DrawBitmap(bitmap, &dest, 0.5f);
  target_->EndDraw();
  EXPECT_NEAR(probe::Alpha(surface(), 10, 10), 128, 1);
  EXPECT_EQ(probe::Alpha(surface(), 25, 25), 0);
  bitmap->Release();
  wic_bitmap->Release();
  wic->Release();
  // `pixels` is still selected into `src`, so the DC must go first.
  DeleteDC(src);
  DeleteObject(pixels);
}

TEST_F(D2DFixture, WicBitmapTargetDrawsOnTheBitmapsOwnPixels) {
  HDC src = CreateCompatibleDC(nullptr);
  HBITMAP pixels = CreateCompatibleBitmap(src, 20, 10);
  IWICImagingFactory* wic = nullptr;
  ASSERT_EQ(WICCreateImagingFactory(&wic), S_OK);
  IWICBitmap* wic_bitmap = nullptr;
  ASSERT_EQ(
      wic->CreateBitmapFromHBITMAP(pixels, nullptr, WICBitmapUsePremultipliedAlpha, &wic_bitmap),
      S_OK);
  D2D1_RENDER_TARGET_PROPERTIES props;
  ID2D1RenderTarget* on_bitmap = nullptr;
  // A missing bitmap is refused and the output pointer stays null, so a caller has nothing to
  // release.
  EXPECT_EQ(factory_->CreateWicBitmapRenderTarget(nullptr, &props, &on_bitmap), E_INVALIDARG);
  EXPECT_EQ(on_bitmap, nullptr);
  ASSERT_EQ(factory_->CreateWicBitmapRenderTarget(wic_bitmap, &props, &on_bitmap), S_OK);
  EXPECT_FLOAT_EQ(on_bitmap->GetSize().width, 20);
  EXPECT_FLOAT_EQ(on_bitmap->GetSize().height, 10);
  ID2D1SolidColorBrush* blue = nullptr;
  // A brush belongs to the target that made it, so this target needs its own and does not borrow
  // the fixture's red one.
  on_bitmap->CreateSolidColorBrush(D2D1::ColorF(0, 0, 1, 1), &blue);
  on_bitmap->BeginDraw();
  // Fills 5 of the 20 columns: column 2 must turn blue and column 10 must stay transparent.
  on_bitmap->FillRectangle(D2D1::RectF(0, 0, 5, 10), blue);
  EXPECT_EQ(on_bitmap->EndDraw(), S_OK);
  // The target's pixels are the bitmap's: what it drew reaches a Direct2D copy of the bitmap.
  EXPECT_EQ(probe::Pixel(wic_bitmap->surface(), 2, 5), 0xFF0000FFu);
  EXPECT_EQ(probe::Alpha(wic_bitmap->surface(), 10, 5), 0);
  blue->Release();
  wic_bitmap->Release();  // the target keeps the pixels alive
  // A second frame, begun after the test gave up its own reference to the bitmap, must still
  // succeed.
  on_bitmap->BeginDraw();
  on_bitmap->Clear(nullptr);
  EXPECT_EQ(on_bitmap->EndDraw(), S_OK);
  on_bitmap->Release();
  wic->Release();
  DeleteDC(src);
  DeleteObject(pixels);
}

TEST(DWrite, FormatsNeedAFamilyAndAPositiveSize) {
  IDWriteFactory* factory = nullptr;
  ASSERT_EQ(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, &factory), S_OK);
  IDWriteTextFormat* format = nullptr;
  EXPECT_EQ(
      factory->CreateTextFormat(L"", nullptr, DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STYLE_NORMAL,
                                DWRITE_FONT_STRETCH_NORMAL, 12, L"", &format),
      E_INVALIDARG);
  // The family is one that the next call accepts, which leaves the size of 0 as the reason to
  // refuse.
  EXPECT_EQ(factory->CreateTextFormat(L"NSimSun", nullptr, DWRITE_FONT_WEIGHT_NORMAL,
                                      DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, 0, L"",
                                      &format),
            E_INVALIDARG);
  // An ASSERT, unlike the checks above, because `format` is dereferenced next.
  ASSERT_EQ(factory->CreateTextFormat(L"NSimSun", nullptr, DWRITE_FONT_WEIGHT_BOLD,
                                      DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, 16, L"",
                                      &format),
            S_OK);
  EXPECT_FLOAT_EQ(format->GetFontSize(), 16);
  format->Release();
  factory->Release();
}

}  // namespace
