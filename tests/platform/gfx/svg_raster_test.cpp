/*
 * Checks that SVG bytes parse into a document and that the document draws as premultiplied ARGB
 * pixels at the requested size. The drawing tests push a small in-memory text through `Bytes` and
 * `Parse`, then look at a few chosen pixels, so a wrong scale, offset or colour shows without
 * reference images. A failed parse is a null document and a failed render an empty optional, and
 * both are checked before the result is used.
 */
#include "platform/gfx/svg_raster.h"

#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace gfx {
namespace {

// The span only borrows the string's memory. A temporary passed in dies at the end of the full
// expression, so a test that renders later relies on `Parse` no longer needing the bytes.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Declared at 100 x 50 with a 10 x 10 viewBox: left half red, right half half-transparent blue.
const std::string kHalves =
    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50' viewBox='0 0 10 10'>"
    "<rect x='0' y='0' width='5' height='10' fill='#ff0000'/>"
    "<rect x='5' y='0' width='5' height='10' fill='#0000ff' fill-opacity='0.5'/></svg>";

TEST(SvgRasterTest, RendersAtTheDrawingSize) {
  const auto document = SvgDocument::Parse(Bytes(kHalves));
  ASSERT_NE(document, nullptr);
  for (int side : {24, 7, 60}) {
    SCOPED_TRACE(side);
    const auto pixels = document->Render(side, side);
    ASSERT_TRUE(pixels.has_value());
    EXPECT_EQ(pixels->width, side);
    EXPECT_EQ(pixels->height, side);
    EXPECT_EQ(pixels->At(0, side - 1), 0xFFFF0000u);
    // Premultiplied: half alpha carries half the blue.
    const uint32_t right = pixels->At(side - 1, 0);
    // Half of 255 is 127.5, so either 127 or 128 is a fair rounding.
    EXPECT_NEAR(static_cast<int>(right >> 24), 128, 1);
    EXPECT_NEAR(static_cast<int>(right & 0xFF), 128, 1);
  }
}

// The renderer is loaded by whichever parse comes first; threads racing to be first each get
// a document that draws.
TEST(SvgRasterTest, ThreadsParsingTheFirstDocumentsAtOnceAllDraw) {
  constexpr int kThreads = 8;
  // Holds every thread until all eight have arrived, so the parses overlap instead of running one
  // after another.
  std::latch start(kThreads);
  std::vector<uint32_t> left_pixels(kThreads, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      const auto document = SvgDocument::Parse(Bytes(kHalves));
      // A failure leaves this thread's slot at 0, which the comparison after the joins reports.
      if (!document) return;
      const auto pixels = document->Render(10, 10);
      if (pixels) left_pixels[i] = pixels->At(0, 9);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(left_pixels, std::vector<uint32_t>(kThreads, 0xFFFF0000u));
}

TEST(SvgRasterTest, KeepsAspectInsideALargerViewport) {
  // A square document in a wide viewport is centred; the sides stay transparent.
  const auto document =
      SvgDocument::Parse(Bytes("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'>"
                               "<rect width='10' height='10' fill='#00ff00'/></svg>"));
  ASSERT_NE(document, nullptr);
  const auto pixels = document->Render(30, 10);
  ASSERT_TRUE(pixels.has_value());
  // The 10 x 10 square keeps its size and covers x from 10 to 19, so x = 15 is inside it and x = 2
  // lies in the left margin.
  EXPECT_EQ(pixels->At(15, 5), 0xFF00FF00u);
  EXPECT_EQ(pixels->At(2, 5), 0u);
}

TEST(SvgRasterTest, RejectsWhatIsNotSvg) {
  for (const char* text :
       {"", "not xml at all", "<svg xmlns='http://www.w3.org/2000/svg'", "<html><body/></html>"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(SvgDocument::Parse(Bytes(text)), nullptr);
  }
}

// Documents that expand exponentially: nested entities, and groups that each use the one
// below twice.
std::string EntityBomb() {
  std::string text = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY e0 'lollollol'>";
  // Each level repeats the one below ten times: `e9` stands for 10^9 copies of the nine characters
  // in `e0`.
  for (int level = 1; level < 10; ++level) {
    text += "<!ENTITY e" + std::to_string(level) + " '";
    for (int i = 0; i < 10; ++i) text += "&e" + std::to_string(level - 1) + ";";
    text += "'>";
  }
  return text + "]><svg xmlns='http://www.w3.org/2000/svg'><text>&e9;</text></svg>";
}

std::string UseBomb() {
  std::string text =
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>"
      "<rect id='g0' width='1' height='1'/>";
  // The text grows by one short group per level while the drawing doubles: `g29` reaches `g0` 2^29
  // times, over 536 million rectangles.
  for (int level = 1; level < 30; ++level) {
    const std::string below = "<use xlink:href='#g" + std::to_string(level - 1) + "'/>";
    text += "<g id='g" + std::to_string(level) + "'>" + below + below + "</g>";
  }
  return text + "<use xlink:href='#g29'/></svg>";
}

TEST(SvgRasterTest, ExpandingDocumentsEndWithoutAPicture) {
  EXPECT_EQ(SvgDocument::Parse(Bytes(EntityBomb())), nullptr);
  // The renderer gives up once it has followed too many references.
  const auto document = SvgDocument::Parse(Bytes(UseBomb()));
  // Refusing the document at parse time is accepted as well.
  if (document) {
    EXPECT_FALSE(document->Render(24, 24).has_value());
  }
}

TEST(SvgRasterTest, RefusesSizesOverTheCaps) {
  const auto document = SvgDocument::Parse(Bytes(kHalves));
  ASSERT_NE(document, nullptr);
  EXPECT_FALSE(document->Render(0, 10).has_value());
  EXPECT_FALSE(document->Render(100000, 10).has_value());
}

TEST(SvgRasterTest, DoesNotReadOutsideFiles) {
  const auto document = SvgDocument::Parse(
      Bytes("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
            "viewBox='0 0 10 10'><image width='10' height='10' xlink:href='file:///etc/passwd'/>"
            "</svg>"));
  // Refusing to parse or to render passes too; if a picture does come out, the image's place must
  // be transparent.
  if (!document) return;
  const auto pixels = document->Render(10, 10);
  if (pixels) {
    EXPECT_EQ(pixels->At(5, 5), 0u);
  }
}

}  // namespace
}  // namespace gfx
