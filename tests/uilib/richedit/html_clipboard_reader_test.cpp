/*
 * Checks how clipboard bytes in the HTML format become text. ReadFromClipboardBytes returns
 * everything it decoded, while GetText afterwards gives only the fragment named by the
 * StartFragment and EndFragment byte offsets, or the whole text when those offsets make no sense.
 * A table runs good and broken headers through one parameterised test; the single tests cover the
 * writer's own output, a character cut in half, the size cap and keeping the text whole.
 */
#include "uilib/richedit/html_clipboard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A body whose byte offsets are easy to count: "0123456789<A>x</A>tail".
std::string WithHeader(const std::string& start_line, const std::string& end_line) {
  // The body is 22 bytes long. Behind a 46-byte header the <A> element covers offsets 56 to 64 and
  // "tail" covers 64 to 68, where the text ends.
  return start_line + end_line + "0123456789<A>x</A>tail";
}

struct ExtractCase {
  const char* name;
  std::string text;
  const char* expected;  // null: the text stays whole
};

class HtmlClipboardExtract : public testing::TestWithParam<ExtractCase> {};

// An end past the text is pulled back, so 64 to 9999 gives "tail", but a number too big for its
// type must not wrap into a plausible one: 18446744073709551673 is 2^64 + 57, and 57 would pass as
// an end behind 46. With 12 and 13 digits the header lines take 28 and 27 bytes, so the body
// starts at 55 and the element at 65.
TEST_P(HtmlClipboardExtract, CutsOnlyConsistentOffsets) {
  HtmlClipboard clipboard;
  const std::wstring whole = clipboard.ReadFromClipboardBytes(GetParam().text);
  // The cases are plain ASCII, so widening byte by byte gives the same text as decoding would.
  EXPECT_EQ(whole, std::wstring(GetParam().text.begin(), GetParam().text.end()));
  // Null must be told apart from "": null expects the whole text, the empty string an empty
  // fragment.
  const std::string expected = GetParam().expected ? GetParam().expected : GetParam().text;
  EXPECT_EQ(clipboard.GetText(), std::wstring(expected.begin(), expected.end()));
}

// Header lines "StartFragment:00000NNN\r\n" are 24 bytes, "EndFragment:00000NNN\r\n" 22, so
// the body starts at 46.
INSTANTIATE_TEST_SUITE_P(
    Table, HtmlClipboardExtract,
    testing::Values(
        ExtractCase{"valid", WithHeader("StartFragment:00000056\r\n", "EndFragment:00000064\r\n"),
                    "<A>x</A>"},
        ExtractCase{"end_past_text_cut_short",
                    WithHeader("StartFragment:00000064\r\n", "EndFragment:00009999\r\n"), "tail"},
        ExtractCase{"start_at_text_end_gives_empty",
                    WithHeader("StartFragment:00000068\r\n", "EndFragment:00000070\r\n"), ""},
        ExtractCase{"no_end_key", "StartFragment:00000003\r\n<A>x</A>", nullptr},
        ExtractCase{"no_start_key", "EndFragment:00000003\r\n<A>x</A>", nullptr},
        ExtractCase{"no_header", "<A>x</A>", nullptr},
        ExtractCase{"start_after_end",
                    WithHeader("StartFragment:00000064\r\n", "EndFragment:00000056\r\n"), nullptr},
        ExtractCase{"start_equals_end",
                    WithHeader("StartFragment:00000056\r\n", "EndFragment:00000056\r\n"), nullptr},
        ExtractCase{"start_past_text",
                    WithHeader("StartFragment:00000900\r\n", "EndFragment:00000990\r\n"), nullptr},
        ExtractCase{"negative_start",
                    WithHeader("StartFragment:-0000001\r\n", "EndFragment:00000056\r\n"), nullptr},
        ExtractCase{"no_digits_is_not_zero",
                    WithHeader("StartFragment:abcdefgh\r\n", "EndFragment:00000056\r\n"), nullptr},
        ExtractCase{"empty_number", WithHeader("StartFragment:\r\n", "EndFragment:00000056\r\n"),
                    nullptr},
        ExtractCase{
            "start_overflows_64_bits",
            WithHeader("StartFragment:99999999999999999999999999\r\n", "EndFragment:00000056\r\n"),
            nullptr},
        ExtractCase{"end_overflows_to_negative_in_32_bits",
                    WithHeader("StartFragment:00000046\r\n", "EndFragment:4294967297\r\n"),
                    nullptr},
        ExtractCase{
            "end_overflows_64_bits",
            WithHeader("StartFragment:00000046\r\n", "EndFragment:18446744073709551673\r\n"),
            nullptr},
        ExtractCase{"leading_zeros_beyond_eight_digits",
                    WithHeader("StartFragment:000000000065\r\n", "EndFragment:0000000000073\r\n"),
                    "<A>x</A>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HtmlClipboardReader, ReadsOwnWriterBackByteExactly) {
  HtmlClipboard writer;
  writer.AppendText(L"a b");
  writer.AppendImage(L"/tmp/x.png");
  const std::string text = writer.MakeClipboardText();
  HtmlClipboard reader;
  // The text ends at the first NUL byte, so the junk behind it must appear neither here nor in the
  // fragment.
  EXPECT_EQ(reader.ReadFromClipboardBytes(text + std::string(1, '\0') + "junk"),
            std::wstring(text.begin(), text.end()));
  // The writer's offsets take in its own StartFragment comment and the line breaks, so these
  // belong to the fragment. The space in "a b" was written as &#160; and is not turned back.
  EXPECT_EQ(reader.GetText(),
            L"<!--StartFragment -->\r\n<A>a&#160;b</A><IMG src=\"file:///tmp/x.png\">\r\n");
}

TEST(HtmlClipboardReader, FragmentCuttingASequenceGivesReplacementCharacter) {
  // "\xE4\xB8\xAD" is one character; an end offset inside it leaves a broken sequence.
  HtmlClipboard clipboard;
  // The header takes 24 + 22 = 46 bytes, X is byte 46 and the three-byte character starts at 47.
  // An end of 48 keeps only its first byte, which shows that the cut is made on bytes and decoded
  // afterwards.
  clipboard.ReadFromClipboardBytes(
      "StartFragment:00000046\r\nEndFragment:00000048\r\nX\xE4\xB8\xAD");
  EXPECT_EQ(clipboard.GetText(), L"X\uFFFD");
}

TEST(HtmlClipboardReader, OverCapClipboardTextCountsAsNone) {
  HtmlClipboard clipboard;
  // A single byte over the cap is enough to drop the text entirely; it is not shortened to fit.
  EXPECT_EQ(clipboard.ReadFromClipboardBytes(std::string(kMaxPastedHtmlBytes + 1, 'a')), L"");
  EXPECT_EQ(clipboard.GetText(), L"");
}

TEST(HtmlClipboardReader, KeepWholeLeavesTheText) {
  HtmlClipboard clipboard;
  clipboard.ReadFromClipboardBytes("x");
  // Reading has already looked for a fragment once; this second call, with its flag set, must
  // leave the text held by the object as it is.
  clipboard.ExtractFragment(true);
  EXPECT_EQ(clipboard.GetText(), L"x");
}

TEST(HtmlClipboardReader, NoUrlCache) { EXPECT_EQ(CachedFileForUrl(L"http://a/b.png"), L""); }

}  // namespace
