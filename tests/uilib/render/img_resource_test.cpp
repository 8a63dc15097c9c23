/*
 * Loads built-in pictures by type name and number and checks their sharing, their animation and a
 * few known pixels. Still pictures with the same number share one pooled entry that lasts as long
 * as some handle refers to it. Pool counts are compared with the count at the start of a test,
 * since other entries may exist.
 */
#include "tests/uilib/render/img_fixtures.h"
#include "uilib/render/img.h"
#include "uilib/render/img_data.h"
#include "uilib/render/pool_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

namespace {

using img_testing::Canvas;

// Colours that the sampled points of the built-in pictures are known to have; replacing a picture
// means adjusting these and the sample positions.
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
  // The first handle goes before the second one draws, so the shared data must outlive the handle
  // that loaded it.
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
  // The type name must not work as a path: going up a folder is refused even with a number that
  // exists.
  EXPECT_FALSE(image.LoadResource(nullptr, L"../PNG", 111));
  EXPECT_FALSE(image.IsLoaded());
}

TEST(ImageResources, Gif132SpinnerHeadGoesRoundTheRing) {
  CxImg image;
  ASSERT_TRUE(image.LoadResource(nullptr, L"GIF", 132));
  ASSERT_TRUE(image.IsAnimated());
  constexpr int kSide = 40;
  constexpr int kDots = 12;
  EXPECT_EQ(image.GetSize().cx, kSide);
  EXPECT_EQ(image.GetAnimation().frameCount, static_cast<size_t>(kDots));
  EXPECT_EQ(image.GetFrameDelay(), 80u);
  // Twelve dots on a ring of radius 14, the first at the top, clockwise; each frame moves the
  // white head one dot on, and the first frame comes again after the last.
  auto centre = [](int dot) {
    // Steps of 30 degrees from the top, clockwise because y grows downwards. Dot 0 lands at (20,
    // 6) and dot 3 at (34, 20).
    const double angle = -M_PI / 2 + dot * 2 * M_PI / kDots;
    return std::pair{static_cast<int>(std::floor(kSide / 2.0 + 14 * std::cos(angle))),
                     static_cast<int>(std::floor(kSide / 2.0 + 14 * std::sin(angle)))};
  };
  for (int frame = 0; frame <= kDots; ++frame) {
    Canvas canvas(kSide, kSide);
    image.Draw(canvas.g(), 0, 0, kSide, kSide);
    // The first NextFrame shows frame 0 again, so the head stays at dot 0 for two rounds and then
    // runs one behind the counter: round 2 shows dot 1, round 12 shows dot 11.
    const int head = frame == 0 ? 0 : (frame - 1) % kDots;
    const auto [hx, hy] = centre(head);
    // The dot half a ring away, six further on: for head 0 that is dot 6 at (20, 34). It must be
    // opaque yet clearly darker than the white head.
    const auto [ox, oy] = centre((head + kDots / 2) % kDots);
    EXPECT_EQ(canvas.At(hx, hy), kWhite) << "frame " << frame;
    EXPECT_EQ(canvas.At(ox, oy) >> 24, 0xFFu) << "frame " << frame;
    EXPECT_LT(canvas.At(ox, oy) & 0xFF, 0xC0u) << "the far side is dimmer, frame " << frame;
    EXPECT_EQ(canvas.At(0, 0) >> 24, 0u) << "frame " << frame;
    EXPECT_EQ(canvas.At(kSide / 2, kSide / 2) >> 24, 0u) << "frame " << frame;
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
    // Declared inside the loop, so all three handles let go at the end of each round; otherwise
    // the counts would climb.
    CxImg still, animated, icon;
    ASSERT_TRUE(still.LoadResource(nullptr, L"PNG", 111));
    ASSERT_TRUE(animated.LoadResource(nullptr, L"GIF", 132));
    ASSERT_TRUE(icon.LoadResource(nullptr, L"ICON", 108));
    EXPECT_EQ(animated.GetImageData()->GetReferences(), 1);
    // Three loads add just two pool entries, and the number is the same in each round.
    EXPECT_EQ(PoolImage::Instance()->Count(), pooled + 2) << i;
  }
  EXPECT_EQ(PoolImage::Instance()->Count(), pooled);
}

}  // namespace
