/*
 * Asks for resource images to be decoded ahead of time and compares what is handed out with a
 * decode done on the spot. An image is found by resource type and id together, and taking it
 * removes it, so a second take yields nothing.
 */
#include "uilib/render/image_prefetch.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "uilib/base/files.h"

namespace {

// The program's own resources: the splash background and logo, and the searching spinner.
constexpr int kSplashBackgroundPng = 125;
constexpr int kLogoPng = 104;
constexpr int kSpinnerGif = 132;

// Loads and decodes the resource without the prefetcher, to give the reference result.
std::optional<gfx::DecodedImage> DecodeDirectly(const std::wstring& type, int id) {
  std::string bytes;
  LoadResourceBytes(nullptr, id, type, bytes);
  return gfx::DecodeImage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

void ExpectSameImage(const gfx::DecodedImage& a, const gfx::DecodedImage& b) {
  // The assertion leaves only this helper, and it keeps the loop from indexing past the end of
  // b.frames.
  ASSERT_EQ(a.frames.size(), b.frames.size());
  EXPECT_EQ(a.delays, b.delays);
  for (size_t i = 0; i < a.frames.size(); ++i) {
    EXPECT_EQ(a.frames[i].width, b.frames[i].width);
    EXPECT_EQ(a.frames[i].height, b.frames[i].height);
    EXPECT_EQ(a.frames[i].data, b.frames[i].data) << "frame " << i;
  }
}

TEST(ImagePrefetchTest, HandsOutEachAskedImageOnceAsADirectDecodeMakesIt) {
  PrefetchResourceImages(L"PNG", {kSplashBackgroundPng, kLogoPng});
  PrefetchResourceImages(L"GIF", {kSpinnerGif});

  const struct {
    const wchar_t* type;
    int id;
  } cases[] = {{L"GIF", kSpinnerGif}, {L"PNG", kLogoPng}, {L"PNG", kSplashBackgroundPng}};
  // The images are taken in a different order from the requests, so the result must not depend on
  // which was asked for first.
  for (const auto& c : cases) {
    std::optional<gfx::DecodedImage> prefetched = TakePrefetchedImage(c.type, c.id);
    std::optional<gfx::DecodedImage> direct = DecodeDirectly(c.type, c.id);
    ASSERT_TRUE(prefetched) << c.id;
    ASSERT_TRUE(direct) << c.id;
    ExpectSameImage(*prefetched, *direct);
    EXPECT_FALSE(TakePrefetchedImage(c.type, c.id)) << "handed out twice: " << c.id;
  }
}

TEST(ImagePrefetchTest, NothingForImagesNotAskedForOrMissing) {
  EXPECT_FALSE(TakePrefetchedImage(L"PNG", 126));
  PrefetchResourceImages(L"PNG", {999999});
  EXPECT_FALSE(TakePrefetchedImage(L"PNG", 999999));
  // The id was used with PNG in the other test, but under GIF it was never requested.
  EXPECT_FALSE(TakePrefetchedImage(L"GIF", kLogoPng)) << "the type is part of the key";
}

}  // namespace
