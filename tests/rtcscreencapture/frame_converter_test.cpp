/*
 * Draws desktop frames whose colours are known, has FrameConverter turn them into I420 buffers and
 * checks what comes out. FillRect and QuadrantFrame make the screens; SampleAt and ExpectNear read
 * single pixels back and compare them with the table of expected YUV values. Other tests watch the
 * buffers rather than the colours: which one is handed out while the caller still holds another,
 * and how often a new one is allocated. A long random run compares converting only the changed
 * regions with converting the whole screen.
 */
#include "rtcscreencapture/include/frame_converter.h"

#include "webrtc/base/logging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <random>
#include <vector>

namespace cricket {
namespace {

using webrtc::BasicDesktopFrame;
using webrtc::DesktopRect;

// 0xRRGGBB as the screen has it: blue, green, red, alpha in memory order.
void FillRect(BasicDesktopFrame* frame, const DesktopRect& rect, uint32_t rgb) {
  for (int y = rect.top; y < rect.bottom; ++y) {
    // The pointer already starts at rect.left, so x counts from 0 within the rectangle. It is
    // fetched anew for each row, which leaves the stride to the frame.
    auto* row = reinterpret_cast<uint32_t*>(frame->GetFrameDataAtPos({rect.left, y}));
    for (int x = 0; x < rect.width(); ++x) row[x] = 0xff000000u | rgb;
  }
}

struct Yuv {
  int y;
  int u;
  int v;
};

// One U and one V value serve a block of 2x2 pixels, hence the halved coordinates: pixel (5, 5)
// reads its chroma at (2, 2).
Yuv SampleAt(const webrtc::I420Buffer& buffer, int x, int y) {
  return {buffer.DataY()[y * buffer.StrideY() + x],
          buffer.DataU()[(y / 2) * buffer.StrideU() + x / 2],
          buffer.DataV()[(y / 2) * buffer.StrideV() + x / 2]};
}

// Two steps either way leave room for rounding in the conversion and the scaling.
void ExpectNear(const Yuv& actual, const Yuv& expected, const char* what) {
  EXPECT_NEAR(actual.y, expected.y, 2) << what;
  EXPECT_NEAR(actual.u, expected.u, 2) << what;
  EXPECT_NEAR(actual.v, expected.v, 2) << what;
}

struct ColourCase {
  const char* name;
  uint32_t rgb;
  Yuv expected;  // BT.601, limited range
};

// Other tests pick colours by index (0 white, 2 red, 3 green, 4 blue), so the order must stay.
// Luma runs from 16 to 235 and 128 is neutral chroma, which is why white and black differ in Y
// alone.
const ColourCase kColours[] = {
    {"white", 0xffffff, {235, 128, 128}}, {"black", 0x000000, {16, 128, 128}},
    {"red", 0xff0000, {82, 90, 240}},     {"green", 0x00ff00, {145, 54, 34}},
    {"blue", 0x0000ff, {41, 240, 110}},
};

TEST(FrameConverterTest, ConvertsKnownColoursToKnownYuv) {
  for (const ColourCase& colour : kColours) {
    BasicDesktopFrame frame({64, 32});
    FillRect(&frame, DesktopRect::MakeSize(frame.size()), colour.rgb);
    FrameConverter converter;
    auto buffer = converter.Convert(frame, 64, 32);
    ASSERT_TRUE(buffer) << colour.name;
    // Steps of 7 and 9 land on even and odd rows and columns, and reach the last column, 63.
    for (int y = 0; y < 32; y += 7) {
      for (int x = 0; x < 64; x += 9)
        ExpectNear(SampleAt(*buffer, x, y), colour.expected, colour.name);
    }
  }
}

// Four quadrants: red, green / blue, white.
std::unique_ptr<BasicDesktopFrame> QuadrantFrame(int width, int height) {
  auto frame = std::make_unique<BasicDesktopFrame>(webrtc::DesktopSize{width, height});
  FillRect(frame.get(), DesktopRect::MakeXYWH(0, 0, width / 2, height / 2), 0xff0000);
  // The right and lower parts take the remainder of an odd size: a width of 101 splits into 50 and
  // 51, so no pixel is left undrawn.
  FillRect(frame.get(), DesktopRect::MakeXYWH(width / 2, 0, width - width / 2, height / 2),
           0x00ff00);
  FillRect(frame.get(), DesktopRect::MakeXYWH(0, height / 2, width / 2, height - height / 2),
           0x0000ff);
  FillRect(frame.get(),
           DesktopRect::MakeXYWH(width / 2, height / 2, width - width / 2, height - height / 2),
           0xffffff);
  return frame;
}

struct SizeCase {
  int source_width;
  int source_height;
  int requested_width;
  int requested_height;
  int expected_width;
  int expected_height;
};

TEST(FrameConverterTest, ScalesOrCopiesToTheRequestedSize) {
  const SizeCase cases[] = {
      {2560, 1440, 1920, 1080, 1920, 1080},  // scaled down
      {1920, 1080, 0, 0, 1920, 1080},        // no size asked: 1920 by 1080, copied
      {2560, 1080, 1920, 1080, 1920, 1080},  // heights match, widths do not: scaled
      {1280, 720, 1920, 1080, 1920, 1080},   // scaled up
      {1920, 1080, 1280, 720, 1280, 720},
      {101, 51, 101, 51, 101, 51},  // odd sizes keep their last chroma column and row
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source_width << "x" << c.source_height << " -> "
                                    << c.requested_width << "x" << c.requested_height);
    auto frame = QuadrantFrame(c.source_width, c.source_height);
    FrameConverter converter;
    auto buffer = converter.Convert(*frame, c.requested_width, c.requested_height);
    ASSERT_TRUE(buffer);
    ASSERT_EQ(buffer->width(), c.expected_width);
    ASSERT_EQ(buffer->height(), c.expected_height);
    const int w = c.expected_width;
    const int h = c.expected_height;
    // The samples lie in the middle of each quadrant, away from the edges where scaling blends
    // neighbouring colours.
    ExpectNear(SampleAt(*buffer, w / 4, h / 4), kColours[2].expected, "red quadrant");
    ExpectNear(SampleAt(*buffer, 3 * w / 4, h / 4), kColours[3].expected, "green quadrant");
    ExpectNear(SampleAt(*buffer, w / 4, 3 * h / 4), kColours[4].expected, "blue quadrant");
    ExpectNear(SampleAt(*buffer, 3 * w / 4, 3 * h / 4), kColours[0].expected, "white quadrant");
    // For 101x51 this is pixel (100, 50), whose chroma is at (50, 25): the extra column and row
    // that exist only when the halved size is rounded up.
    ExpectNear(SampleAt(*buffer, w - 1, h - 1), kColours[0].expected, "last pixel");
  }
}

// Sizes come from the network: one beyond the largest screen must not reach an allocation.
TEST(FrameConverterTest, RequestedSizeBeyondTheLargestScreenFallsBackToTheDefault) {
  // One side out of range drops both: 7681x100 gives 1920x1080, not a width cut to fit. 46341
  // squared is just past the largest 32-bit int, and 7680x4320 is the largest size that is still
  // honoured.
  const SizeCase cases[] = {
      {64, 32, 2147483647, 1080, 1920, 1080}, {64, 32, 46341, 46341, 1920, 1080},
      {64, 32, 16384, 16384, 1920, 1080},     {64, 32, -1, 720, 1920, 1080},
      {64, 32, 7681, 100, 1920, 1080},        {64, 32, 7680, 4320, 7680, 4320},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.requested_width << "x" << c.requested_height);
    auto frame = QuadrantFrame(c.source_width, c.source_height);
    FrameConverter converter;
    auto buffer = converter.Convert(*frame, c.requested_width, c.requested_height);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->width(), c.expected_width);
    EXPECT_EQ(buffer->height(), c.expected_height);
  }
}

TEST(FrameConverterTest, NeverWritesABufferThatADeliveredFrameStillHolds) {
  FrameConverter converter;
  BasicDesktopFrame red({32, 32});
  FillRect(&red, DesktopRect::MakeSize(red.size()), 0xff0000);
  BasicDesktopFrame blue({32, 32});
  FillRect(&blue, DesktopRect::MakeSize(blue.size()), 0x0000ff);

  auto held = converter.Convert(red, 32, 32);
  auto next = converter.Convert(blue, 32, 32);
  ASSERT_TRUE(held && next);
  EXPECT_NE(held.get(), next.get());
  // The held frame still shows what it showed.
  ExpectNear(SampleAt(*held, 5, 5), kColours[2].expected, "held red frame");

  // Once released, buffers are taken again rather than new ones made.
  const webrtc::I420Buffer* first = held.get();
  // Plain pointers, kept only to compare addresses: they hold no reference, so both buffers are
  // free once held and next are cleared.
  const webrtc::I420Buffer* second = next.get();
  held = nullptr;
  next = nullptr;
  auto reused = converter.Convert(red, 32, 32);
  EXPECT_TRUE(reused.get() == first || reused.get() == second);
}

bool SamePlanes(const webrtc::I420Buffer& a, const webrtc::I420Buffer& b) {
  // Rounded up, as an odd last row has chroma of its own: 51 rows have 26 chroma rows. The sizes
  // are compared before the planes, so planes of different sizes are never read against each
  // other.
  const int chroma_height = (a.height() + 1) / 2;
  return a.width() == b.width() && a.height() == b.height() &&
         std::equal(a.DataY(), a.DataY() + a.StrideY() * a.height(), b.DataY()) &&
         std::equal(a.DataU(), a.DataU() + a.StrideU() * chroma_height, b.DataU()) &&
         std::equal(a.DataV(), a.DataV() + a.StrideV() * chroma_height, b.DataV());
}

// A screen changing a few odd-placed rectangles of noise at a time, told to the converter as
// it changes (now and then as unknown), while the caller holds some frames for a while: the
// pool then hands out buffers holding frames of many steps back, and sometimes none is free.
// Every frame must equal a whole conversion of the same screen.
TEST(FrameConverterTest, ConvertingWhatChangedGivesWhatConvertingEverythingGives) {
  struct ScreenCase {
    int width, height;
  };
  for (const ScreenCase screen : {ScreenCase{96, 64}, ScreenCase{101, 51}}) {
    SCOPED_TRACE(testing::Message() << screen.width << "x" << screen.height);
    // The fixed seed gives the same steps on each run, so a failing step number can be reproduced.
    std::mt19937 random(7);
    auto pick = [&](int below) { return static_cast<int>(random() % below); };
    BasicDesktopFrame frame({screen.width, screen.height});
    FillRect(&frame, DesktopRect::MakeSize(frame.size()), 0x336699);
    FrameConverter converter;
    std::deque<rtc::scoped_refptr<webrtc::I420Buffer>> held;
    for (int step = 0; step < 300; ++step) {
      webrtc::DesktopRegion changed;
      for (int n = 1 + pick(3); n > 0; --n) {
        const int left = pick(screen.width), top = pick(screen.height);
        // The 1 added keeps each rectangle at least one pixel wide and inside the screen: at width
        // 96 and left 95, pick(1) is 0 and right becomes 96.
        const DesktopRect rect = DesktopRect{left, top, left + 1 + pick(screen.width - left),
                                             top + 1 + pick(screen.height - top)};
        for (int y = rect.top; y < rect.bottom; ++y) {
          auto* row = reinterpret_cast<uint32_t*>(frame.GetFrameDataAtPos({rect.left, y}));
          // With noise, a pixel left over from an earlier step almost surely differs from the new
          // one; a plain fill could hide it.
          for (int x = 0; x < rect.width(); ++x) row[x] = 0xff000000u | (random() & 0xffffff);
        }
        changed.AddRect(rect);
      }
      // A null region means that the changes are not known, so the converter may not rely on what
      // a buffer already holds.
      const bool unknown = pick(25) == 0;
      auto buffer =
          converter.Convert(frame, screen.width, screen.height, unknown ? nullptr : &changed);
      ASSERT_TRUE(buffer);
      // A new converter has no earlier frames to build on, so its result is a whole conversion to
      // compare with.
      FrameConverter whole;
      ASSERT_TRUE(SamePlanes(*buffer, *whole.Convert(frame, screen.width, screen.height)))
          << "step " << step;
      // About a third of the buffers are kept. The limit below is drawn again at each check, from
      // 0 to 8, so buffers come back after varying numbers of steps.
      if (pick(3) == 0) held.push_back(buffer);
      while (held.size() > static_cast<size_t>(pick(9))) held.pop_front();
    }
  }
}

// Counts allocations by the text of the converter's log message, so a change to that wording
// breaks the counts. It is registered only while it lives, so the logger is not left with a
// dangling pointer.
class AllocationLines : public rtc::LogSink {
 public:
  AllocationLines() { rtc::LogMessage::AddLogToStream(this, rtc::LS_VERBOSE); }
  ~AllocationLines() override { rtc::LogMessage::RemoveLogToStream(this); }
  void OnLogMessage(const std::string& message) override {
    if (message.find("Allocate new memory for frame buffer.") != std::string::npos) ++count;
  }
  int count = 0;
};

TEST(FrameConverterTest, ScreenSizeChangeReplacesTheSourceBufferOnce) {
  FrameConverter converter;
  auto small = QuadrantFrame(1920, 1080);
  auto large = QuadrantFrame(2560, 1440);
  AllocationLines lines;
  ASSERT_TRUE(converter.Convert(*small, 1920, 1080));
  EXPECT_EQ(lines.count, 1);  // the first output buffer; a frame of the output size needs no other
  ASSERT_TRUE(converter.Convert(*small, 1920, 1080));
  EXPECT_EQ(lines.count, 1);

  auto scaled = converter.Convert(*large, 1920, 1080);
  // The one new buffer is for the 2560x1440 source that must be scaled; the output buffer is free
  // again, as the calls above did not keep it.
  EXPECT_EQ(lines.count, 2);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->width(), 1920);
  ExpectNear(SampleAt(*scaled, 1800, 1000), kColours[0].expected, "white quadrant");
  // Released before the next conversion; while it is held, that conversion would need another
  // output buffer and the count would rise.
  scaled = nullptr;
  ASSERT_TRUE(converter.Convert(*large, 1920, 1080));
  EXPECT_EQ(lines.count, 2);
}

// The requested size is valid here, so it is the empty source alone that must give a null buffer.
TEST(FrameConverterTest, RejectsAFrameWithoutPixels) {
  BasicDesktopFrame empty({0, 0});
  FrameConverter converter;
  EXPECT_FALSE(converter.Convert(empty, 1920, 1080));
}

}  // namespace
}  // namespace cricket
