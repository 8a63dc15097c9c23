/*
 * Loads generated GIFs and checks how a CxImg picks its frame, how long each frame lasts and how
 * the shared frame timer drives several images. A frame advances only if the image was drawn since
 * the last step, so the tests draw through ShownColour between steps. The timer is global state,
 * and tests that start an animation stop it or clear the image so that the next test finds the
 * timer idle.
 */
#include "uilib/render/img.h"

#include "tests/uilib/render/img_fixtures.h"
#include "uilib/render/img_animation.h"
#include "uilib/render/img_data.h"

#include <gtest/gtest.h>

namespace {

using img_testing::Canvas;
using img_testing::GifBytes;

class CountingSink : public IGifFlushImpl {
 public:
  void GifFlush() override { ++flushes; }
  int flushes = 0;
};

bool Load(CxImg& image, const std::vector<uint8_t>& bytes) {
  return image.LoadMemory(bytes.data(), bytes.size(), L"");
}

// Besides returning a colour, this draws the image, and that drawing is what allows the next
// NextFrame to advance.
uint32_t ShownColour(CxImg& image) {
  Canvas canvas(4, 4);
  image.Draw(canvas.g(), 0, 0, 4, 4);
  return canvas.At(1, 1);
}

TEST(CxImgAnimationTest, FrameDelaysFollowTheFile) {
  CxImg image;
  // GIF delays count hundredths of a second and come back in milliseconds: 10 becomes 100 and 250
  // becomes 2500, while 0, 1, 4 and 5 all give the minimum of 50.
  ASSERT_TRUE(Load(image, GifBytes(6, {0, 1, 4, 5, 10, 250})));
  ASSERT_TRUE(image.IsAnimated());
  const uint32_t expected[] = {50, 50, 50, 50, 100, 2500};
  for (uint32_t delay : expected) {
    EXPECT_EQ(image.GetFrameDelay(), delay) << image.GetCurrentFrame();
    ShownColour(image);
    image.NextFrame();
  }
  // Six steps through six frames wrap round to the first one.
  EXPECT_EQ(image.GetCurrentFrame(), 0);
}

TEST(CxImgAnimationTest, MissingDelaysCountAsZero) {
  CxImg none;
  ASSERT_TRUE(Load(none, GifBytes(2, {})));
  EXPECT_EQ(none.GetFrameDelay(), 50u);
  CxImg short_list;
  // Only the first of three frames has a delay, so frame 1 counts as 0 and is raised to 50.
  ASSERT_TRUE(Load(short_list, GifBytes(3, {20})));
  ShownColour(short_list);
  short_list.NextFrame();
  EXPECT_EQ(short_list.GetFrameDelay(), 50u);
}

TEST(CxImgAnimationTest, StillImageHasNoAnimation) {
  CxImg image;
  ASSERT_TRUE(Load(image, GifBytes(1, {10})));
  EXPECT_FALSE(image.IsAnimated());
  EXPECT_EQ(image.GetFrameDelay(), 0u);
  EXPECT_FALSE(image.StartAnimation(nullptr));
}

TEST(CxImgAnimationTest, OnlyDrawnImagesAdvance) {
  CxImg image;
  ASSERT_TRUE(Load(image, GifBytes(3, {10, 10, 10})));
  CountingSink sink;
  ASSERT_TRUE(image.StartAnimation(&sink));
  EXPECT_EQ(ShownColour(image), 0xFFFF0000u);
  image.NextFrame();  // selects frame 0, moves on to 1
  image.NextFrame();  // not drawn since: nothing
  EXPECT_EQ(image.GetCurrentFrame(), 1);
  EXPECT_EQ(sink.flushes, 1);
  ShownColour(image);
  image.NextFrame();
  // GetCurrentFrame runs one ahead of the picture: this step selected frame 1, the green one, and
  // moved the counter on to 2.
  EXPECT_EQ(ShownColour(image), 0xFF00FF00u);
  EXPECT_EQ(image.GetCurrentFrame(), 2);
  image.StopAnimation();
}

TEST(CxImgAnimationTest, HandlesOfOneGifStepIndependently) {
  const std::vector<uint8_t> gif = GifBytes(3, {10, 10, 10});
  CxImg first, second;
  ASSERT_TRUE(Load(first, gif));
  ASSERT_TRUE(Load(second, gif));
  EXPECT_NE(first.GetImageData(), second.GetImageData());
  ShownColour(first);
  first.NextFrame();
  ShownColour(first);
  first.NextFrame();
  EXPECT_EQ(ShownColour(first), 0xFF00FF00u);
  // The second image was never stepped, so it still shows red although both came from the same
  // bytes.
  EXPECT_EQ(ShownColour(second), 0xFFFF0000u);
}

TEST(CxImgAnimationTest, FrameTimerStepsByElapsedTime) {
  CxImg image;
  ASSERT_TRUE(Load(image, GifBytes(3, {10, 20, 10})));
  CountingSink sink;
  ASSERT_TRUE(image.StartAnimation(&sink));
  img_frame_timer::Tick(1000);  // the first pass starts the clock
  ShownColour(image);
  // Only 60 of the first frame's 100 milliseconds have passed since the clock started at 1000. The
  // tick at 1100 completes them.
  img_frame_timer::Tick(1060);
  EXPECT_EQ(sink.flushes, 0);
  img_frame_timer::Tick(1100);
  EXPECT_EQ(sink.flushes, 1);
  EXPECT_EQ(image.GetCurrentFrame(), 1);
  // Not drawn: time passes, the frame stays.
  img_frame_timer::Tick(1400);
  EXPECT_EQ(image.GetCurrentFrame(), 1);
  EXPECT_EQ(sink.flushes, 1);
  image.StopAnimation();
}

TEST(CxImgAnimationTest, OneTimerForManyHandles) {
  const std::vector<uint8_t> gif = GifBytes(2, {10, 10});
  CxImg first, second;
  ASSERT_TRUE(Load(first, gif));
  ASSERT_TRUE(Load(second, gif));
  EXPECT_FALSE(img_frame_timer::IsRunning());
  first.StartAnimation(nullptr);
  second.StartAnimation(nullptr);
  EXPECT_TRUE(img_frame_timer::IsRunning());
  first.StopAnimation();
  EXPECT_TRUE(img_frame_timer::IsRunning());
  // Clearing an image also takes it off the timer, and as the last one registered it stops the
  // timer.
  second.Clear();
  EXPECT_FALSE(img_frame_timer::IsRunning());
  EXPECT_FALSE(img_frame_timer::Contains(&second));
}

TEST(CxImgAnimationTest, SinkMayClearTheHandle) {
  struct ClearingSink : IGifFlushImpl {
    CxImg* image = nullptr;
    void GifFlush() override { image->Clear(); }
  };
  CxImg image;
  ASSERT_TRUE(Load(image, GifBytes(2, {5, 5})));
  ClearingSink sink;
  sink.image = &image;
  image.StartAnimation(&sink);
  img_frame_timer::Tick(0);
  ShownColour(image);
  // The 50 milliseconds are over, so this tick calls the sink, which clears the image while the
  // timer is still handling it. The timer must cope with an entry that disappears during its own
  // pass.
  img_frame_timer::Tick(100);
  EXPECT_FALSE(image.IsLoaded());
  EXPECT_FALSE(img_frame_timer::IsRunning());
}

}  // namespace
