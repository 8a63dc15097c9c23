/*
 * Checks the conversions between wide text and UTF-8, UTF-16LE and code page 936, with the weight
 * on damaged input. Bad input is replaced by U+FFFD and decoding carries on, so the good
 * characters around it survive.
 */
#include "platform/shell/shell_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Utf8Case {
  const char* name;
  std::string utf8;
  std::wstring wide;
};

TEST(ShellTextTest, DecodesUtf8AndReplacesEachBadByte) {
  // Replacement goes by byte, not by sequence: the overlong C0 AF gives two U+FFFD and the encoded
  // surrogate ED A0 80 gives three.
  const std::vector<Utf8Case> cases = {
      {"ascii", "abc", L"abc"},
      {"chinese", "\xE6\x8A\x95\xE5\xB1\x8F", L"投屏"},
      {"supplementary", "\xF0\x9F\x98\x80", L"\x1F600"},
      {"embedded nul kept", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
      {"stray continuation", "a\x80z", L"a\xFFFDz"},
      {"cut sequence at end", "a\xE6\x8A", L"a\xFFFD\xFFFD"},
      {"overlong slash", "\xC0\xAF", L"\xFFFD\xFFFD"},
      {"utf-16 surrogate", "\xED\xA0\x80", L"\xFFFD\xFFFD\xFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"},
  };
  for (const Utf8Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shell_text::FromUtf8(c.utf8), c.wide);
  }
}

TEST(ShellTextTest, RoundTripsUtf8AndUtf16) {
  const std::wstring text = L"Orvane无线投屏 \x1F600 end";
  EXPECT_EQ(shell_text::FromUtf8(shell_text::ToUtf8(text)), text);
  EXPECT_EQ(shell_text::FromUtf16Le(shell_text::ToUtf16Le(text)), text);
  // 1F600 less 10000 is F600; its top ten bits give D83D and its low ten give DE00, stored low
  // byte first.
  EXPECT_EQ(shell_text::ToUtf16Le(L"\x1F600"), std::string("\x3D\xD8\x00\xDE", 4));
  // A lone surrogate has no UTF-8 form, so U+FFFD is written in its place.
  EXPECT_EQ(shell_text::ToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
}

TEST(ShellTextTest, DecodesDamagedUtf16) {
  EXPECT_EQ(shell_text::FromUtf16Le(std::string("a\0b", 3)), L"a");  // odd last byte
  // The high surrogate is followed by a plain letter, so it alone is replaced. The literal is
  // split because a hex escape would otherwise take in the letter a.
  EXPECT_EQ(shell_text::FromUtf16Le(std::string("\x00\xD8"
                                                "a\0",
                                                4)),
            L"\xFFFD"
            L"a");
  EXPECT_EQ(shell_text::FromUtf16Le(std::string("\x00\xDC", 2)), L"\xFFFD");
  EXPECT_EQ(shell_text::FromUtf16Le(""), L"");
}

TEST(ShellTextTest, DecodesCodePage936) {
  EXPECT_EQ(shell_text::FromCodePage936("\xC9\xE8\xB1\xB8=ok"), L"设备=ok");
  // FF starts no two-byte character, so the b after it must not be swallowed.
  EXPECT_EQ(shell_text::FromCodePage936("a\xFF"
                                        "b"),
            L"a\xFFFD"
            L"b");
  EXPECT_EQ(shell_text::FromCodePage936("a\xC9"), L"a\xFFFD");  // cut at the end
  EXPECT_EQ(shell_text::FromCodePage936(""), L"");
}

}  // namespace
