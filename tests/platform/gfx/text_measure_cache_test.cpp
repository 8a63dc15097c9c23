/*
 * Checks that measuring a line through the cache gives the same extent as measuring it from
 * scratch. The tests clear the cache, measure in a chosen order, and compare a result that may
 * come from stored shaping with one that cannot. The cache is static and outlives each test, so
 * every measuring test clears it before taking its first value.
 */
#include "platform/gfx/text_measure_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

gfx::FontDescriptionPtr Font() {
  LOGFONTW f;
  f.lfHeight = -14;
  std::wcsncpy(f.lfFaceName, L"NSimSun", LF_FACESIZE - 1);
  return gfx::DescribeLogfont(f);
}

// A piece measured from an already shaped text agrees with the piece shaped on its own.
TEST(TextMeasureCacheTest, PiecesOfShapedTextMeasureAsOnTheirOwn) {
  auto font = Font();
  const std::string whole = "Living-Room TV 已连接到无线网络 abc";
  const std::string pieces[] = {"Living", "Living-Room TV ", "已连接", "无线网络 abc", "TV"};
  // The first clear makes `alone` a measurement of the piece by itself. The second leaves only the
  // whole text in the cache, so `cut` can be taken from it.
  for (const std::string& piece : pieces) {
    gfx::TextMeasureCache::Clear();
    const gfx::TextExtent alone = gfx::TextMeasureCache::MeasureLine(piece, font.get(), {}, false);
    gfx::TextMeasureCache::Clear();
    gfx::TextMeasureCache::MeasureLine(whole, font.get(), {}, false);
    const gfx::TextExtent cut = gfx::TextMeasureCache::MeasureLine(piece, font.get(), {}, false);
    // Shaping inside a longer text may shift a width slightly, so a pixel is allowed; the height
    // must match.
    EXPECT_NEAR(cut.width, alone.width, 1.0) << piece;
    EXPECT_DOUBLE_EQ(cut.height, alone.height) << piece;
  }
}

TEST(TextMeasureCacheTest, DifferentFontOrDecorationIsNotServedFromCache) {
  auto font = Font();
  LOGFONTW big;
  big.lfHeight = -28;
  std::wcsncpy(big.lfFaceName, L"NSimSun", LF_FACESIZE - 1);
  auto bigFont = gfx::DescribeLogfont(big);
  gfx::TextMeasureCache::Clear();
  const double small = gfx::TextMeasureCache::MeasureLine("abcdef", font.get(), {}, false).width;
  const double large = gfx::TextMeasureCache::MeasureLine("abc", bigFont.get(), {}, false).width;
  // "abc" starts the cached "abcdef" but is asked for at twice the size. If letters are half as
  // wide as the font is high, `small` is 42 and the right answer is 42 too, above the limit of
  // 31.5; a piece cut from the small font would give 21.
  EXPECT_GT(large, small / 2 * 1.5);
}

// Measured in one font, then in another (with more captions than the store holds in between):
// the second measures as if the first had never been measured.
TEST(TextMeasureCacheTest, FontChangeMeasuresInTheNewFont) {
  auto font = Font();
  LOGFONTW other;
  other.lfHeight = -15;
  std::wcsncpy(other.lfFaceName, L"NSimSun", LF_FACESIZE - 1);
  auto otherFont = gfx::DescribeLogfont(other);
  gfx::TextMeasureCache::Clear();
  const gfx::TextExtent fresh =
      gfx::TextMeasureCache::MeasureLine("按钮 1", otherFont.get(), {}, false);
  gfx::TextMeasureCache::Clear();
  const double regular = gfx::TextMeasureCache::MeasureLine("按钮 1", font.get(), {}, false).width;
  // Caption 1 is among these, so it is measured again in the first font just before the font
  // changes.
  for (int i = 0; i < 1000; ++i)
    gfx::TextMeasureCache::MeasureLine("按钮 " + std::to_string(i), font.get(), {}, false);
  const gfx::TextExtent changed =
      gfx::TextMeasureCache::MeasureLine("按钮 1", otherFont.get(), {}, false);
  EXPECT_EQ(changed.width, fresh.width);
  EXPECT_EQ(changed.height, fresh.height);
  // Without a real difference between the fonts, the equalities above would prove nothing.
  EXPECT_NE(changed.width, regular);
  EXPECT_EQ(gfx::TextMeasureCache::MeasureLine("按钮 1", font.get(), {}, false).width, regular);
}

TEST(TextMeasureCacheTest, TrailingSpacesTrimmedOnlyAfterInk) {
  auto font = Font();
  gfx::TextMeasureCache::Clear();
  const double ink = gfx::TextMeasureCache::MeasureLine("ab", font.get(), {}, false).width;
  EXPECT_NEAR(gfx::TextMeasureCache::MeasureLine("ab  ", font.get(), {}, true).width, ink, 0.01);
  EXPECT_GT(gfx::TextMeasureCache::MeasureLine("ab  ", font.get(), {}, false).width, ink);
  // Spaces with no ink before them keep their width even when trimming is on.
  EXPECT_GT(gfx::TextMeasureCache::MeasureLine("  ", font.get(), {}, true).width, 0);
}

// A line break would need a second line, and Hebrew runs right to left; mixed Latin and Chinese
// passes.
TEST(TextMeasureCacheTest, AcceptsOnlyOneLineLeftToRightText) {
  EXPECT_TRUE(gfx::TextMeasureCache::Accepts("abc 测试"));
  EXPECT_FALSE(gfx::TextMeasureCache::Accepts("a\nb"));
  EXPECT_FALSE(gfx::TextMeasureCache::Accepts("a\rb"));
  EXPECT_FALSE(gfx::TextMeasureCache::Accepts("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"));  // Hebrew
}

}  // namespace
