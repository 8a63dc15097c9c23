#include "tests/uilib/render/img_fixtures.h"
#include "uilib/render/img.h"
#include "uilib/render/img_data.h"
#include "uilib/render/pool_image.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using img_testing::Canvas;

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBorder = 0xFFC8C8C8u;
constexpr uint32_t kMarker = 0xFF1E78DCu;

TEST(ImageResources, PngByNumberIsSharedThroughThePool) {
  const size_t pooled = PoolImage::Instance()->Count();
  auto first = std::make_unique<CxImg>();
  auto second = std::make_unique<CxImg>();
  ASSERT_TRUE(first->LoadResource(nullptr, L"PNG", 111));
  ASSERT_TRUE(second->LoadResource(nullptr, L"PNG", 111));
  EXPECT_EQ(first->GetImageData(), second->GetImageData());
  EXPECT_EQ(first->GetImageData()->GetReferences(), 2);
  EXPECT_EQ(PoolImage::Instance()->Count(), pooled + 1);
  EXPECT_FALSE(first->GetImageData()->GetEncodedBytes().empty());
  EXPECT_EQ(first->GetSize().cx, 32);
  EXPECT_EQ(first->GetSize().cy, 32);

  Canvas canvas(32, 32);
  first.reset();
  second->Draw(canvas.g(), 0, 0, 32, 32);
  EXPECT_EQ(canvas.At(0, 0), kBorder);
  EXPECT_EQ(canvas.At(31, 16), kBorder);
  EXPECT_EQ(canvas.At(16, 16), kWhite);
  second.reset();
  EXPECT_EQ(PoolImage::Instance()->Count(), pooled);
}

TEST(ImageResources, MissingOrInvalidResourcesFail) {
  CxImg image;
  EXPECT_FALSE(image.LoadResource(nullptr, L"PNG", 0));
  EXPECT_FALSE(image.LoadResource(nullptr, L"PNG", 65000));
  EXPECT_FALSE(image.LoadResource(nullptr, L"PNG", 132));  // a GIF number, not a PNG
  EXPECT_FALSE(image.LoadResource(nullptr, L"../PNG", 111));
  EXPECT_FALSE(image.IsLoaded());
}

TEST(ImageResources, Gif132AnimatesRoundTheQuarters) {
  CxImg image;
  ASSERT_TRUE(image.LoadResource(nullptr, L"GIF", 132));
  ASSERT_TRUE(image.IsAnimated());
  EXPECT_EQ(image.GetAnimation().frameCount, 4u);
  EXPECT_EQ(image.GetFrameDelay(), 100u);
  // Frame i shows the marker in quarter i, clockwise from the top left.
  const struct { int x, y; } quarter[] = {{4, 4}, {12, 4}, {12, 12}, {4, 12}};
  for (int frame = 0; frame < 5; ++frame) {
    Canvas canvas(16, 16);
    image.Draw(canvas.g(), 0, 0, 16, 16);
    const int shown = frame == 0 ? 0 : (frame - 1) % 4;
    for (int q = 0; q < 4; ++q)
      EXPECT_EQ(canvas.At(quarter[q].x, quarter[q].y), q == shown ? kMarker : kWhite)
          << "frame " << frame << " quarter " << q;
    image.NextFrame();
  }
}

TEST(ImageResources, IconGroupGivesTheDefaultSizeWithAlpha) {
  CxImg image;
  ASSERT_TRUE(image.LoadResource(nullptr, L"ICON", 108));
  EXPECT_EQ(image.GetSize().cx, 32);
  EXPECT_EQ(image.GetSize().cy, 32);
  Canvas canvas(32, 32);
  image.Draw(canvas.g(), 0, 0, 32, 32);
  EXPECT_EQ(canvas.At(0, 0) >> 24, 0u);
  EXPECT_EQ(canvas.At(5, 16), kMarker);
  EXPECT_EQ(canvas.At(16, 16), kWhite);
}

TEST(ImageResources, RepeatedLoadsDoNotGrow) {
  const size_t pooled = PoolImage::Instance()->Count();
  for (int i = 0; i < 100; ++i) {
    CxImg still, animated, icon;
    ASSERT_TRUE(still.LoadResource(nullptr, L"PNG", 111));
    ASSERT_TRUE(animated.LoadResource(nullptr, L"GIF", 132));
    ASSERT_TRUE(icon.LoadResource(nullptr, L"ICON", 108));
    EXPECT_EQ(animated.GetImageData()->GetReferences(), 1);
    EXPECT_EQ(PoolImage::Instance()->Count(), pooled + 2) << i;
  }
  EXPECT_EQ(PoolImage::Instance()->Count(), pooled);
}

}  // namespace
