/*
 * Exercises the image handle itself: loading from files and memory, sharing of decoded data
 * through the pool, drawing with alpha and grey, encoding, and SVG. Drawing goes to a plain bitmap
 * canvas that reads back straight ARGB. A failed load must leave the handle with what it held
 * before, and many tests therefore compare the data pointer or size before and after.
 */
#include "uilib/render/img.h"

#include "tests/uilib/render/img_fixtures.h"
#include "uilib/render/img_data.h"
#include "uilib/render/pool_image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <thread>

namespace {

using img_testing::Canvas;
using img_testing::PngBytes;
using img_testing::TempFolder;

constexpr uint32_t kRed = 0xFFFF0000u;

TEST(CxImgTest, SizeFollowsRotateFlip) {
  const std::vector<uint8_t> png = PngBytes(100, 40, kRed);
  CxImg image;
  ASSERT_TRUE(image.LoadMemory(png.data(), png.size(), L"size-test"));
  // The numbers are GDI+ rotate-flip types. The odd ones include a quarter turn and so swap width
  // and height; the even ones keep them.
  const struct {
    int type;
    int cx, cy;
  } cases[] = {{0, 100, 40}, {1, 40, 100}, {2, 100, 40}, {3, 40, 100},
               {4, 100, 40}, {5, 40, 100}, {6, 100, 40}, {7, 40, 100}};
  for (const auto& c : cases) {
    image.SetRotateFlip(c.type);
    EXPECT_EQ(image.GetSize().cx, c.cx) << c.type;
    EXPECT_EQ(image.GetSize().cy, c.cy) << c.type;
  }
  CxImg empty;
  EXPECT_EQ(empty.GetSize().cx, 0);
}

TEST(CxImgTest, HandlesShareOneStillImageFromAFile) {
  TempFolder folder;
  const std::wstring path = folder.Write("a.png", PngBytes(8, 8, kRed));
  const size_t pooled = PoolImage::Instance()->Count();
  auto first = std::make_unique<CxImg>();
  auto second = std::make_unique<CxImg>();
  ASSERT_TRUE(first->LoadFile(path, false));
  // The same path on the same thread gives the same key, so this load finds the first handle's
  // entry and just adds a reference.
  ASSERT_TRUE(second->LoadFile(path, false));
  ASSERT_EQ(first->GetImageData(), second->GetImageData());
  EXPECT_EQ(first->GetImageData()->GetReferences(), 2);
  EXPECT_EQ(PoolImage::Instance()->Count(), pooled + 1);

  first.reset();
  Canvas canvas(8, 8);
  second->Draw(canvas.g(), 0, 0, 8, 8);
  EXPECT_EQ(canvas.At(4, 4), kRed);
  second->Clear();
  EXPECT_FALSE(second->IsLoaded());
  EXPECT_EQ(PoolImage::Instance()->Count(), pooled);
}

TEST(CxImgTest, FileKeyHoldsTheThread) {
  TempFolder folder;
  const std::wstring path = folder.Write("t.png", PngBytes(4, 4, kRed));
  CxImg here;
  ASSERT_TRUE(here.LoadFile(path, false));
  CxImgData* other = nullptr;
  std::wstring other_key;
  // The outer handle stays loaded while the thread runs, so two different pointers really mean two
  // objects and not a reused address. The inner handle is gone after the join, so its pointer may
  // be compared but not followed.
  std::thread([&] {
    CxImg there;
    ASSERT_TRUE(there.LoadFile(path, false));
    other = there.GetImageData();
    other_key = there.GetKey();
  }).join();
  EXPECT_NE(other, here.GetImageData());
  EXPECT_NE(other_key, here.GetKey());
}

TEST(CxImgTest, SameFileWithoutReloadIsNotReadAgain) {
  TempFolder folder;
  const std::wstring path = folder.Write("gone.png", PngBytes(4, 4, kRed));
  CxImg image;
  ASSERT_TRUE(image.LoadFile(path, false));
  // With the file deleted, the second load can succeed only by keeping what the handle already
  // holds.
  std::filesystem::remove(folder.path() / "gone.png");
  EXPECT_TRUE(image.LoadFile(path, false));
  EXPECT_TRUE(image.IsLoaded());
}

// Handles loading the same bytes under one key share the image decoded for the first: the
// frames are not decoded again (a big picture named many times would take seconds each), while
// other bytes under that key replace them.
TEST(CxImgTest, TheSameBytesUnderOneKeyAreDecodedOnce) {
  const auto red = PngBytes(5, 5, kRed);
  CxImg first;
  CxImg second;
  ASSERT_TRUE(first.LoadMemory(red.data(), red.size(), L"decoded-once"));
  const Gdiplus::Bitmap* frame = first.GetBitmap();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(second.LoadMemory(red.data(), red.size(), L"decoded-once"));
  EXPECT_EQ(second.GetImageData(), first.GetImageData());
  // An equal frame pointer, and not just equal data, shows that no second decode replaced the
  // bitmap.
  EXPECT_EQ(second.GetBitmap(), frame);
  const auto wide = PngBytes(7, 5, kRed);
  ASSERT_TRUE(second.LoadMemory(wide.data(), wide.size(), L"decoded-once"));
  // The second handle loaded the wider picture, yet the first one sees it too: the shared entry
  // changes for everyone who holds it.
  EXPECT_EQ(first.GetSize().cx, 7);
}

TEST(CxImgTest, FailedReloadKeepsTheImage) {
  TempFolder folder;
  const std::wstring path = folder.Write("r.png", PngBytes(6, 3, kRed));
  CxImg image;
  ASSERT_TRUE(image.LoadFile(path, false));
  folder.Write("r.png", std::string("broken"));
  // A reload of the handle's current path reports success even though the new content can't be
  // decoded, because the old picture is still there to use.
  EXPECT_TRUE(image.LoadFile(path, true));
  EXPECT_EQ(image.GetSize().cx, 6);
  // A changed file is seen on reload.
  folder.Write("r.png", PngBytes(9, 2, kRed));
  EXPECT_TRUE(image.LoadFile(path, true));
  EXPECT_EQ(image.GetSize().cx, 9);
}

TEST(CxImgTest, UnloadableSourcesLeaveTheHandleAsItWas) {
  TempFolder folder;
  const std::wstring good = folder.Write("good.png", PngBytes(5, 5, kRed));
  const std::wstring fifo = (folder.path() / "fifo.png").wstring();
  // Opening a FIFO for reading normally blocks until a writer comes, and none ever does here. A
  // loader that simply opened it would hang the test instead of failing it.
  ASSERT_EQ(mkfifo((folder.path() / "fifo.png").c_str(), 0600), 0);
  CxImg image;
  ASSERT_TRUE(image.LoadFile(good, false));
  CxImgData* held = image.GetImageData();
  const std::wstring sources[] = {
      (folder.path() / "missing.png").wstring(), folder.Write("bad.png", std::string("xx")),
      folder.Write("bad.svg", std::string("<svg")), folder.path().wstring(), fifo};
  for (const std::wstring& source : sources) {
    // These paths differ from the one the handle holds, so unlike a failed reload of the same file
    // the call reports failure.
    EXPECT_FALSE(image.LoadFile(source, true));
    EXPECT_EQ(image.GetImageData(), held);
  }
  EXPECT_FALSE(image.LoadResource(nullptr, L"PNG", 0));
  EXPECT_FALSE(image.LoadResource(nullptr, L"PNG", 987654));
  const uint8_t garbage[] = {1, 2, 3};
  EXPECT_FALSE(image.LoadMemory(garbage, sizeof garbage, L"garbage"));
  EXPECT_EQ(image.GetImageData(), held);
}

TEST(CxImgTest, MemoryImageWithoutKeyIsOwnedByTheHandle) {
  const std::vector<uint8_t> png = PngBytes(3, 3, kRed);
  const size_t pooled = PoolImage::Instance()->Count();
  CxImg image;
  ASSERT_TRUE(image.LoadMemory(png.data(), png.size(), L""));
  EXPECT_EQ(PoolImage::Instance()->Count(), pooled);
  bool deleted = false;
  // The callback takes over the deletion, so it has to delete the data itself after noting the
  // call.
  image.GetImageData()->SetDeleter([&deleted](CxImgData* data) {
    deleted = true;
    delete data;
  });
  // Called explicitly because the flag is declared after the image and is destroyed before it;
  // left to the destructor, the callback would write to a dead variable.
  image.Clear();
  EXPECT_TRUE(deleted);
}

TEST(CxImgTest, AlphaZeroDrawsNothing) {
  const std::vector<uint8_t> png = PngBytes(4, 4, kRed);
  CxImg image;
  ASSERT_TRUE(image.LoadMemory(png.data(), png.size(), L"alpha-zero"));
  image.SetAlpha(0.f);
  Canvas canvas(4, 4, 0xFFFFFFFFu);
  image.Draw(canvas.g(), 0, 0, 4, 4);
  EXPECT_EQ(canvas.At(2, 2), 0xFFFFFFFFu);
  // At zero alpha the draw is skipped and doesn't count as one; the flag turns true with the first
  // visible draw below.
  EXPECT_FALSE(image.WasDrawn());
  image.SetAlpha(0.5f);
  image.Draw(canvas.g(), 0, 0, 4, 4);
  EXPECT_TRUE(image.WasDrawn());
  // The blue byte is 0 in the red image and 255 in the white ground, so half of each gives 127.5.
  EXPECT_NEAR(static_cast<int>(canvas.At(2, 2) & 0xFF), 128, 1);  // half red over white
}

TEST(CxImgTest, GreyAndAlphaShareOneMatrix) {
  CxImg image;
  // There is no matrix until a setting needs one, and alpha then reads as 1.
  EXPECT_EQ(image.GetColorMatrix(), nullptr);
  EXPECT_FLOAT_EQ(image.GetAlpha(), 1.f);
  image.SetAlpha(0.25f);
  image.SetGray(true);
  const gfx::ColorMatrix* m = image.GetColorMatrix();
  ASSERT_NE(m, nullptr);
  EXPECT_FLOAT_EQ(m->m[3][3], 0.25f);
  // Rows are the input channels and columns the output ones: red gives 0.3, green 0.59 and blue
  // 0.11 to each grey output. The weights add up to 1, so white stays white.
  EXPECT_FLOAT_EQ(m->m[0][2], 0.3f);
  EXPECT_FLOAT_EQ(m->m[1][0], 0.59f);
  EXPECT_FLOAT_EQ(m->m[2][1], 0.11f);
  image.SetGray(false);
  // Read through the pointer taken earlier: turning grey off edits the same matrix in place and
  // leaves the alpha entry alone.
  EXPECT_FLOAT_EQ(m->m[0][2], 0.f);
  EXPECT_FLOAT_EQ(m->m[1][1], 1.f);
  EXPECT_FLOAT_EQ(m->m[3][3], 0.25f);
}

TEST(CxImgTest, GreyImageDrawsGrey) {
  const std::vector<uint8_t> png = PngBytes(20, 10, kRed);
  CxImg image;
  ASSERT_TRUE(image.LoadMemory(png.data(), png.size(), L"grey"));
  image.SetGray(true);
  Canvas canvas(10, 5);
  image.Draw(canvas.g(), 0, 0, 10, 5);
  // Red's weight of 0.3 times 255 is 76.5, rounded to 77, or 0x4D, in all three channels.
  EXPECT_EQ(canvas.At(5, 2), 0xFF4D4D4Du);
}

TEST(CxImgTest, EncodesAndLoadsBack) {
  const std::vector<uint8_t> png = PngBytes(7, 5, kRed);
  CxImg image;
  ASSERT_TRUE(image.LoadMemory(png.data(), png.size(), L"encode"));
  for (int format : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE(format);
    uint8_t* out = nullptr;
    size_t length = 0;
    // Quality 150 lies beyond the upper limit and must still produce a loadable picture in every
    // format.
    uint8_t* buffer = image.EncodeToMemory(&out, &length, format, 150);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer, out);
    CxImg back;
    ASSERT_TRUE(back.LoadMemory(buffer, length, L""));
    EXPECT_EQ(back.GetSize().cx, 7);
    // The encoder's buffer belongs to the caller and is released with std::free; the image loaded
    // from it has been checked by now.
    std::free(buffer);
  }
  uint8_t* out = nullptr;
  size_t length = 0;
  EXPECT_EQ(image.EncodeToMemory(&out, &length, 5, 100), nullptr);
  CxImg empty;
  EXPECT_EQ(empty.EncodeToMemory(&out, &length, 3, 100), nullptr);
}

// The view box is 2 units wide, so each rectangle fills half of any target. The declared 300 x 300
// is far larger than the area drawn, so using it as the size would show at the sampled points.
const char kSvg[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='300' viewBox='0 0 2 2'>"
    "<rect width='1' height='2' fill='#ff0000'/>"
    "<rect x='1' width='1' height='2' fill='#0000ff' fill-opacity='0.5'/></svg>";

TEST(CxImgTest, SvgIsDrawnAtTheDrawingSize) {
  TempFolder folder;
  CxImg image;
  ASSERT_TRUE(image.LoadFile(folder.Write("icon.svg", std::string(kSvg)), false));
  // An SVG reports no size of its own, so a caller has to choose the drawing size.
  EXPECT_EQ(image.GetSize().cx, 0);
  EXPECT_EQ(image.GetSize().cy, 0);
  Canvas canvas(40, 40, 0xFFFFFFFFu);
  // Covers 8 to 31 on both axes with the colours meeting at x = 20. So 9 is red, 30 is blue, and 7
  // and 33 keep the white ground.
  image.Draw(canvas.g(), 8, 8, 24, 24);
  EXPECT_EQ(canvas.At(9, 20), kRed);
  EXPECT_EQ(canvas.At(7, 20), 0xFFFFFFFFu);
  EXPECT_EQ(canvas.At(33, 20), 0xFFFFFFFFu);
  // Half-transparent blue over white is a light blue, not an over-bright one: the
  // rasteriser's premultiplied pixels are composed as premultiplied.
  const uint32_t blended = canvas.At(30, 20);
  // Red comes from the white ground alone: 255 times the remaining 0.5 is 127.5.
  EXPECT_NEAR(static_cast<int>((blended >> 16) & 0xFF), 127, 2);
  EXPECT_EQ(blended & 0xFF, 0xFFu);
}

}  // namespace
