/*
 * Checks that the pictures built into the program as resources can be found by type and number,
 * decoded, and have the expected size, frames and transparency. One helper looks up the bytes and
 * decodes them, and both tests go through it.
 */
#include <gtest/gtest.h>

#include <span>

#include "platform/gfx/image_codec.h"
#include "platform/shell/resources.h"

namespace {

std::optional<gfx::DecodedImage> Decode(const wchar_t* type, int id, int icon_side = 0) {
  const ResourceBytes bytes = FindResourceData(type, id);
  if (bytes.empty()) return std::nullopt;
  return gfx::DecodeImage(std::span(bytes.data(), bytes.size()), icon_side);
}

// Every picture the windows name by number is in the program, decodes, and has the size the
// windows draw it at (stretched and nine-grid pictures look best at that size).
TEST(Artwork, EveryPictureTheWindowsNameIsThereAtItsSize) {
  struct Case {
    int id;
    int width;
    int height;
  };
  const Case cases[] = {
      {104, 90, 12},   {107, 12, 10},  {111, 32, 32},  {118, 260, 30},  {119, 116, 94},
      {121, 46, 46},   {123, 46, 46},  {124, 46, 46},  {125, 300, 180}, {126, 54, 33},
      {127, 175, 35},  {128, 116, 94}, {137, 12, 40},  {138, 12, 40},   {142, 260, 30},
      {143, 8, 8},     {145, 24, 24},  {146, 12, 13},  {148, 24, 24},   {149, 12, 12},
      {151, 107, 36},  {152, 115, 35}, {153, 115, 35}, {154, 105, 34},  {155, 105, 34},
      {156, 105, 34},  {159, 14, 14},  {161, 10, 10},  {163, 170, 35},  {164, 16, 25},
      {165, 284, 130}, {166, 115, 34}, {167, 115, 34}, {168, 115, 34},  {169, 115, 34},
      {170, 115, 34},
  };
  for (const Case& c : cases) {
    const auto image = Decode(L"PNG", c.id);
    // Stops at the first picture that is missing, as the checks below read its frames; a wrong
    // size is only noted, and the loop goes on to the next picture.
    ASSERT_TRUE(image) << "PNG " << c.id;
    ASSERT_EQ(image->frames.size(), 1u) << "PNG " << c.id;
    EXPECT_EQ(image->frames[0].width, c.width) << "PNG " << c.id;
    EXPECT_EQ(image->frames[0].height, c.height) << "PNG " << c.id;
  }
}

TEST(Artwork, SpinnerAndIconGroup) {
  const auto spinner = Decode(L"GIF", 132);
  ASSERT_TRUE(spinner);
  EXPECT_EQ(spinner->frames.size(), 12u);
  EXPECT_EQ(spinner->frames[0].width, 40);
  EXPECT_EQ(spinner->delays, std::vector<uint32_t>(12, 8));
  // The icon is asked for by its side, and the frame must come back at exactly that size.
  for (int side : {16, 24, 32, 48, 256}) {
    const auto icon = Decode(L"ICON", 108, side);
    ASSERT_TRUE(icon) << side;
    EXPECT_EQ(icon->frames[0].width, side);
    EXPECT_EQ(icon->frames[0].height, side);
    // The first pixel lies in a corner; its top byte is the alpha, so 0 there means fully
    // transparent.
    const uint32_t corner = icon->frames[0].data[0];
    EXPECT_EQ(corner >> 24, 0u) << "rounded corners are transparent at " << side;
  }
}

}  // namespace
