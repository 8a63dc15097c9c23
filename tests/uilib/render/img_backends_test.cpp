/*
 * Draws images through two accelerated back ends, Direct3D 9 and Direct2D, then reads back pixels
 * and looks into the per-device caches held by the image data. The ImageBackends tests run once
 * for each row of kBackends and see a canvas just through AnyCanvas. The ImageD3D9 and ImageD2D
 * tests build the concrete canvas, or a target of their own, because they need the device or
 * target that keys the cache. Each test that loads under a named key uses its own name, so
 * pictures shared through the pool don't leak from one test into another.
 */
#include "tests/platform/gfx/surface_probe.h"
#include "tests/uilib/render/img_fixtures.h"
#include "tests/uilib/render/render_fixtures.h"
#include "uilib/render/cx_d2d.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/img.h"
#include "uilib/render/img_data.h"
#include "uilib/render/pool_image.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using render_testing::D2DCanvas;
using render_testing::D3D9Canvas;

// Alpha sits in the top byte. At full alpha, straight and premultiplied values are the same, so
// these constants serve both for filling pixels and for comparing what is read back.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;

// A 20 x 10 PNG: red left half, blue right half.
std::vector<uint8_t> HalvesPng() {
  // Two flat halves make a wrong source rectangle or a wrong scale visible as a wrong colour,
  // which a picture of one colour would hide.
  gfx::ImagePixels pixels;
  pixels.Allocate(20, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) pixels.Row(y)[x] = x < 10 ? kRed : kBlue;
  return *gfx::EncodeImage(pixels, gfx::ImageFormat::kPng, 100);
}

// One accelerated back end behind a common face: draw on g(), then read Finish().
class AnyCanvas {
 public:
  virtual ~AnyCanvas() = default;
  virtual CxGraphics& g() = 0;
  virtual cairo_surface_t* Finish() = 0;
};

class D3D9Any : public AnyCanvas {
 public:
  D3D9Any(int w, int h) : c_(w, h) {}
  CxGraphics& g() override { return *c_.g; }
  // Nothing has to be closed first on this back end, so the surface is handed out directly.
  cairo_surface_t* Finish() override { return c_.surface(); }

 private:
  D3D9Canvas c_;
};

class D2DAny : public AnyCanvas {
 public:
  D2DAny(int w, int h) : c_(w, h) {}
  CxGraphics& g() override { return *c_.g; }
  cairo_surface_t* Finish() override {
    // Direct2D batches its drawing, so the canvas is ended before its surface is read. Every draw
    // has to come before Finish(), and the tests call it once per canvas.
    c_.End();
    return c_.surface();
  }

 private:
  D2DCanvas c_;
};

struct Backend {
  const char* name;
  // Called anew for each test and each back end, so no pixel or cached texture carries over from
  // an earlier canvas.
  std::function<std::unique_ptr<AnyCanvas>(int, int)> make;
};

// A further back end needs an AnyCanvas subclass and a row here; the ImageBackends tests then
// cover it without change.
const Backend kBackends[] = {
    {"d3d9", [](int w, int h) { return std::make_unique<D3D9Any>(w, h); }},
    {"d2d", [](int w, int h) { return std::make_unique<D2DAny>(w, h); }},
};

TEST(ImageBackends, DrawWholeImageAtNaturalAndStretchedSize) {
  const std::vector<uint8_t> png = HalvesPng();
  for (const Backend& backend : kBackends) {
    CxImg image;
    ASSERT_TRUE(image.LoadMemory(png.data(), png.size(), L"backend-whole"));
    auto canvas = backend.make(60, 40);
    image.Draw(canvas->g(), 0, 0, 20, 10);
    // Twice the natural size: it covers x 10 to 49 and y 15 to 34, with the colours meeting at x =
    // 30. So (15, 25) is red and (45, 30) is blue, both far enough from the seam to escape any
    // blending by the filter.
    image.Draw(canvas->g(), 10, 15, 40, 20);
    cairo_surface_t* s = canvas->Finish();
    EXPECT_EQ(probe::Pixel(s, 2, 5), kRed) << backend.name;
    EXPECT_EQ(probe::Pixel(s, 17, 5), kBlue) << backend.name;
    EXPECT_EQ(probe::Pixel(s, 15, 25), kRed) << backend.name;
    EXPECT_EQ(probe::Pixel(s, 45, 30), kBlue) << backend.name;
    EXPECT_EQ(probe::Alpha(s, 55, 38), 0) << backend.name;  // outside both
    EXPECT_TRUE(image.WasDrawn());
  }
}

TEST(ImageBackends, DrawSourcePartStretched) {
  const std::vector<uint8_t> png = HalvesPng();
  for (const Backend& backend : kBackends) {
    CxImg image;
    ASSERT_TRUE(image.LoadMemory(png.data(), png.size(), L"backend-part"));
    auto canvas = backend.make(40, 40);
    // Ten source columns from x = 10 fill 30 pixels, a factor of 3. The centre of target pixel 1
    // is 1.5, which maps to source 10 + 0.5, the middle of column 10, so even a linear filter
    // finds pure blue there. Had the source offset been ignored, (1, 1) would be red.
    image.DrawPart(canvas->g(), 0, 0, 30, 30, 10, 0, 10, 10);  // the blue half
    cairo_surface_t* s = canvas->Finish();
    EXPECT_EQ(probe::Pixel(s, 1, 1), kBlue) << backend.name;
    EXPECT_EQ(probe::Pixel(s, 28, 28), kBlue) << backend.name;
    EXPECT_EQ(probe::Alpha(s, 35, 35), 0) << backend.name;
  }
}

TEST(ImageBackends, AlphaScaleBecomesOpacity) {
  const std::vector<uint8_t> png = HalvesPng();
  for (const Backend& backend : kBackends) {
    CxImg image;
    ASSERT_TRUE(image.LoadMemory(png.data(), png.size(), L"backend-alpha"));
    image.SetAlpha(0.5f);
    auto canvas = backend.make(20, 10);
    image.Draw(canvas->g(), 0, 0, 20, 10);
    // Half of 255 is 127.5, hence 128 with a little room for rounding. The canvas starts
    // transparent, so the image's opacity is all the alpha there is, and the colour must still
    // read as full red because the probe gives straight, not premultiplied, values.
    const uint32_t p = probe::Pixel(canvas->Finish(), 3, 3);
    EXPECT_NEAR(static_cast<int>(p >> 24), 128, 2) << backend.name;
    EXPECT_EQ(p & 0xFFFFFF, kRed & 0xFFFFFF) << backend.name;
  }
}

TEST(ImageBackends, SvgIsRasterisedOnEveryBackend) {
  img_testing::TempFolder folder;
  const std::wstring path = folder.Write(
      "g.svg", std::string("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4' "
                           "viewBox='0 0 4 4'><rect width='4' height='4' fill='#00ff00'/></svg>"));
  for (const Backend& backend : kBackends) {
    CxImg image;
    ASSERT_TRUE(image.LoadFile(path, false));
    auto canvas = backend.make(30, 30);
    // The 4 x 4 drawing is stretched to cover 5 to 24 on both axes, which leaves (2, 2) untouched.
    image.Draw(canvas->g(), 5, 5, 20, 20);
    cairo_surface_t* s = canvas->Finish();
    EXPECT_EQ(probe::Pixel(s, 15, 15), kGreen) << backend.name;
    EXPECT_EQ(probe::Alpha(s, 2, 2), 0) << backend.name;
  }
}

TEST(ImageD3D9, TexturesAreCachedPerSize) {
  const std::vector<uint8_t> png = HalvesPng();
  CxImg image;
  ASSERT_TRUE(image.LoadMemory(png.data(), png.size(), L"d3d9-cache"));
  CxImgData* data = image.GetImageData();
  EXPECT_EQ(data->GetEncodedBytes(), png);
  D3D9Canvas c(80, 60);
  // Repeated draws at one size must reuse the texture made by the first; the map for this device
  // then holds a single entry.
  for (int i = 0; i < 3; ++i) image.Draw(*c.g, 0, 0, 20, 10);
  IDirect3DDevice9* device = c.device.GetDevice();
  ASSERT_EQ(data->d3d9_textures().count(device), 1u);
  EXPECT_EQ(data->d3d9_textures().at(device).size(), 1u);
  // Another size adds a second texture instead of replacing the first, and three draws still add
  // just one. GetTextureSize then reports the size made last, 40 wide.
  for (int i = 0; i < 3; ++i) image.Draw(*c.g, 0, 20, 40, 20);
  EXPECT_EQ(data->d3d9_textures().at(device).size(), 2u);
  EXPECT_EQ(data->GetTextureSize().cx, 40);
}

TEST(ImageD3D9, CachedTextureIsDrawnAtItsOwnScale) {
  // The last texture made is 20 x 10; the cached 40 x 20 one must still fill 40 x 20.
  const std::vector<uint8_t> png = HalvesPng();
  CxImg image;
  ASSERT_TRUE(image.LoadMemory(png.data(), png.size(), L"d3d9-scale"));
  D3D9Canvas c(60, 30);
  image.Draw(*c.g, 0, 0, 40, 20);
  image.Draw(*c.g, 0, 0, 20, 10);
  // Wipes the first two draws, so the pixels checked below can come from the third draw alone, the
  // one served from the cache.
  c.g->Clear(Gdiplus::Color(0, 0, 0, 0));
  image.Draw(*c.g, 0, 0, 40, 20);
  // With the scale of the 20 x 10 texture, the cached 40 x 20 one would be doubled to 80 x 40. The
  // seam would move to x = 40, turning this pixel red, and (45, 25) would be painted.
  EXPECT_EQ(probe::Pixel(c.surface(), 38, 18), kBlue);
  EXPECT_EQ(probe::Alpha(c.surface(), 45, 25), 0);
}

TEST(ImageD3D9, DroppedEntriesReleaseTheirTextures) {
  const std::vector<uint8_t> png = HalvesPng();
  CxImg image;
  ASSERT_TRUE(image.LoadMemory(png.data(), png.size(), L"d3d9-release"));
  CxImgData* data = image.GetImageData();
  IDirect3DTexture9* texture = nullptr;
  {
    D3D9Canvas c(40, 20);
    image.Draw(*c.g, 0, 0, 20, 10);
    texture = data->d3d9_textures().at(c.device.GetDevice()).front().texture;
    // This extra reference keeps the texture object alive past its device, so its count can still
    // be read. When Release() below returns 0, the test held the last reference and the cache had
    // given up its own.
    texture->AddRef();
  }
  // The device's Destroy asked the pool to drop its textures.
  EXPECT_TRUE(data->d3d9_textures().empty());
  EXPECT_EQ(texture->Release(), 0u);

  // A reload of other bytes under the same key empties the caches too; the same bytes again
  // are the same picture and keep them.
  D3D9Canvas c(40, 20);
  image.Draw(*c.g, 0, 0, 20, 10);
  ASSERT_FALSE(data->d3d9_textures().empty());
  ASSERT_TRUE(image.LoadMemory(png.data(), png.size(), L"d3d9-release"));
  EXPECT_FALSE(data->d3d9_textures().empty());
  gfx::ImagePixels other;
  other.Allocate(20, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) other.Row(y)[x] = kGreen;
  const std::vector<uint8_t> green = *gfx::EncodeImage(other, gfx::ImageFormat::kPng, 100);
  // The data pointer taken at the start is still read after this reload, which relies on the
  // shared entry being refilled in place and not swapped for another object.
  ASSERT_TRUE(image.LoadMemory(green.data(), green.size(), L"d3d9-release"));
  EXPECT_TRUE(data->d3d9_textures().empty());
}

TEST(ImageD3D9, RepeatedLoadsLeaveNoTextureBehind) {
  const std::vector<uint8_t> png = HalvesPng();
  D3D9Canvas c(40, 20);
  // Entries may remain from elsewhere in the process, so the pool is compared with its count at
  // the start and not with zero.
  const size_t pooled = PoolImage::Instance()->Count();
  // The device outlives all 50 rounds, so its own clean-up can't be what frees the textures; that
  // has to happen when the image lets go of its data.
  for (int i = 0; i < 50; ++i) {
    CxImg image;
    ASSERT_TRUE(image.LoadMemory(png.data(), png.size(), L"d3d9-loop"));
    image.Draw(*c.g, 0, 0, 20, 10);
    IDirect3DTexture9* texture =
        image.GetImageData()->d3d9_textures().at(c.device.GetDevice()).front().texture;
    texture->AddRef();
    image.Clear();
    ASSERT_EQ(texture->Release(), 0u) << i;
  }
  EXPECT_EQ(PoolImage::Instance()->Count(), pooled);
}

TEST(ImageBackends, FrameStepDropsTexturesAndShowsTheNextFrame) {
  // Frames 0, 1 and 2 are solid red, green and blue.
  const std::vector<uint8_t> gif = img_testing::GifBytes(3, {10, 10, 10});
  for (const Backend& backend : kBackends) {
    CxImg image;
    ASSERT_TRUE(image.LoadMemory(gif.data(), gif.size(), L""));
    ASSERT_TRUE(image.IsAnimated());
    auto canvas = backend.make(8, 8);
    CxImgData* data = image.GetImageData();
    // A step shows the frame it was on, then moves on: the second step shows frame 1.
    for (int step = 0; step < 2; ++step) {
      image.Draw(canvas->g(), 0, 0, 4, 4);
      // A canvas fills just the cache of its own back end, so it is enough that one of the two
      // maps has an entry. After the step both must be empty, or the next draw would show the old
      // frame.
      EXPECT_FALSE(data->d3d9_textures().empty() && data->d2d_bitmaps().empty()) << backend.name;
      image.NextFrame();
      EXPECT_TRUE(data->d3d9_textures().empty()) << backend.name;
      EXPECT_TRUE(data->d2d_bitmaps().empty()) << backend.name;
    }
    // The draws come out red, red, green: the first NextFrame shows frame 0 again and the second
    // shows frame 1. This last draw goes to the lower right, so the red of the earlier ones stays
    // readable at (1, 1).
    image.Draw(canvas->g(), 4, 4, 4, 4);
    cairo_surface_t* s = canvas->Finish();
    EXPECT_EQ(probe::Pixel(s, 1, 1), kRed) << backend.name;
    EXPECT_EQ(probe::Pixel(s, 6, 6), kGreen) << backend.name;
  }
}

TEST(ImageD3D9, AnimatedPartGoesThroughTheFrameDc) {
  const std::vector<uint8_t> gif = img_testing::GifBytes(2, {10, 10});
  CxImg image;
  ASSERT_TRUE(image.LoadMemory(gif.data(), gif.size(), L""));
  D3D9Canvas c(10, 10);
  image.DrawPart(*c.g, 0, 0, 8, 8, 0, 0, 2, 2);
  // An empty map after a draw shows that this path made no cached texture, unlike the whole-image
  // draw of an animation in the test above.
  EXPECT_TRUE(image.GetImageData()->d3d9_textures().empty());
  EXPECT_EQ(probe::Pixel(c.surface(), 4, 4), kRed);
}

TEST(ImageD2D, BitmapsAreCachedPerTargetAndDroppedWithIt) {
  const std::vector<uint8_t> png = HalvesPng();
  CxImg image;
  ASSERT_TRUE(image.LoadMemory(png.data(), png.size(), L"d2d-cache"));
  CxImgData* data = image.GetImageData();
  D2DCanvas c(40, 20);
  // Widths 20, 21 and 22 still share one bitmap, since Direct2D scales it while drawing. The
  // Direct3D 9 cache differs here and keeps one texture per size.
  for (int i = 0; i < 3; ++i) image.Draw(*c.g, 0, 0, 20 + i, 10);
  ID2D1RenderTarget* target = c.target.GetRenderTarget();
  ASSERT_EQ(data->d2d_bitmaps().count(target), 1u);
  ID2D1Bitmap* bitmap = data->d2d_bitmaps().at(target).front().texture;
  EXPECT_EQ(data->d2d_bitmaps().at(target).size(), 1u);
  bitmap->AddRef();
  // Drops the bitmaps by hand while the canvas and its target are still alive, so the clean-up is
  // seen apart from the target's destruction.
  ReleaseImageD2DTarget(target);
  EXPECT_TRUE(data->d2d_bitmaps().empty());
  EXPECT_EQ(bitmap->Release(), 0u);
}

// An own Direct2D target takes the bitmaps that images made for it along when it goes, so a
// later target at the same address never draws a stale bitmap.
TEST(ImageD2D, AnOwnTargetReleasesItsBitmapsWithIt) {
  const std::vector<uint8_t> png = HalvesPng();
  CxImg image;
  ASSERT_TRUE(image.LoadMemory(png.data(), png.size(), L"d2d-own"));
  CxImgData* data = image.GetImageData();
  // An own target can go in two ways, by being destroyed or by switching back to the shared one,
  // and both must drop the bitmaps.
  for (bool destroy : {true, false}) {
    auto target = std::make_unique<CxD2DTarget>();
    ASSERT_TRUE(target->UseOwnTarget(reinterpret_cast<HWND>(0x77), CxSize(40, 20)));
    ID2D1RenderTarget* own = target->GetRenderTarget();
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP pixels = CreateCompatibleBitmap(dc, 40, 20);
    SelectObject(dc, pixels);
    {
      // The inner scope ends the graphics object before the target goes, because it was handed a
      // raw pointer to that target.
      CxGraphics g(dc, RECT{0, 0, 40, 20});
      g.AttachD2DTarget(target.get());
      image.Draw(g, 0, 0, 20, 10);
    }
    ASSERT_EQ(data->d2d_bitmaps().count(own), 1u);
    ID2D1Bitmap* bitmap = data->d2d_bitmaps().at(own).front().texture;
    bitmap->AddRef();
    if (destroy) {
      target.reset();
    } else {
      target->UseSharedTarget();
    }
    EXPECT_TRUE(data->d2d_bitmaps().empty()) << destroy;
    EXPECT_EQ(bitmap->Release(), 0u) << destroy;
    // The context goes first: GDI doesn't delete a bitmap that is still selected into one.
    DeleteDC(dc);
    DeleteObject(pixels);
  }
}

}  // namespace
