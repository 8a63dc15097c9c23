/*
 * Checks that AppendUtf8 encodes code points at the edges of each UTF-8 length, and writes U+FFFD
 * for surrogates and for values above 0x10FFFF.
 */
#include "platform/win/utf8_encode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8EncodeTest, EncodesEachLengthAndReplacesWhatUtf8CannotCarry) {
  const struct {
    char32_t code;
    std::string utf8;
  } cases[] = {
      {U'A', "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {U'中', "\xE4\xB8\xAD"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"},
      {0xDFFF, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
      {0xFFFFFFFF, "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    // Starts with text already in place, to show that the function appends and does not overwrite.
    std::string out = "x";
    AppendUtf8(out, c.code);
    EXPECT_EQ("x" + c.utf8, out) << std::hex << static_cast<uint32_t>(c.code);
  }
}

}  // namespace
