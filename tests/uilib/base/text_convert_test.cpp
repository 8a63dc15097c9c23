/*
 * Checks the conversions between UTF-8 and wide strings, where one wchar_t holds a whole code
 * point, along with small helpers for extensions and letters. Malformed input never fails a
 * conversion: it turns into U+FFFD, and the tables fix how many of those come out.
 */
#include <gtest/gtest.h>

#include "uilib/base/files.h"
#include "uilib/base/text_convert.h"

namespace {

TEST(TextConvertTest, ValidTextRoundTrips) {
  const std::wstring texts[] = {
      L"",
      L"plain ASCII",
      L"共找到设备%d个",
      L"(正在投屏)",
      L"\u00e9\u00df\u20ac",
      std::wstring(1, static_cast<wchar_t>(0x1F600)) + L" emoji " + static_cast<wchar_t>(0x10FFFF),
  };
  for (const std::wstring& text : texts) {
    EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
  }
  // One wide character, not a surrogate pair, becomes the four bytes.
  EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0x1F600))), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToWide("\xE5\x85\xB1"), L"共");
}

// A sequence that is valid as far as it goes but is cut short gives one replacement: E5 85 gives
// one. Where the second byte already rules the sequence out, each byte gets its own: ED A0 80
// gives three.
TEST(TextConvertTest, InvalidUtf8BecomesReplacementCharacters) {
  const std::wstring r(1, L'\uFFFD');
  struct Case {
    std::string bytes;
    std::wstring wide;
  };
  const Case cases[] = {
      {"a\xFF"
       "b",
       L"a" + r + L"b"},
      {"\xC0\xAF", r + r},                  // overlong '/'
      {"\xE0\x80\xAF", r + r + r},          // overlong, three bytes
      {"\xED\xA0\x80", r + r + r},          // encoded surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
      {"\xE5\x85", r},                      // cut off at the end
      {"\xE5\x85"
       "A",
       r + L"A"},           // cut off before ASCII
      {"\x80\x80", r + r},  // stray continuation bytes
      {"\xF0\x9F\x98", r},  // truncated four-byte sequence
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToWide(c.bytes), c.wide);
  }
}

// A surrogate, a value above U+10FFFF and a negative one each become EF BF BD, which is U+FFFD in
// UTF-8.
TEST(TextConvertTest, InvalidWideCharactersBecomeReplacement) {
  std::wstring text = L"a";
  text += static_cast<wchar_t>(0xD800);
  text += static_cast<wchar_t>(0x110000);
  text += static_cast<wchar_t>(-1);
  EXPECT_EQ(WideToUtf8(text), "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(TextConvertTest, BothStopAtFirstNul) {
  // The explicit length puts the NUL and the text after it into the string; without it the
  // constructor itself would stop at the NUL.
  EXPECT_EQ(Utf8ToWide(std::string("ab\0cd", 5)), L"ab");
  EXPECT_EQ(WideToUtf8(std::wstring(L"ab\0cd", 5)), "ab");
}

// The extension is whatever follows the last dot, in lower case. Path separators are not
// considered, so a dot in a folder name counts as well.
TEST(TextConvertTest, FileExtensionAndLetters) {
  struct Case {
    std::wstring path;
    std::wstring extension;
  };
  const Case cases[] = {
      {L"C:\\a.b\\file", L"b\\file"}, {L"photo.PNG", L"png"}, {L"README", L""},
      {L"/tmp/x.tar.GZ", L"gz"},      {L"trailing.", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetFileExtension(c.path), c.extension) << c.path.size();
  EXPECT_TRUE(IsAsciiLetter(L'a'));
  EXPECT_TRUE(IsAsciiLetter(L'Z'));
  EXPECT_FALSE(IsAsciiLetter(L'1'));
  EXPECT_FALSE(IsAsciiLetter(L'é'));
  EXPECT_FALSE(IsAsciiLetter(L'共'));
  EXPECT_EQ(ToLowerWide(L"AbC"), L"abc");
}

}  // namespace
