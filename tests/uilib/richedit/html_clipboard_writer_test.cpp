/*
 * Checks the HTML clipboard text built by HtmlClipboard byte for byte. Tests append runs and
 * images to a fresh writer, take the finished text, and compare it with a frame that Header and
 * Wrapped build independently from the fragment's length. The frame has a fixed size, so each
 * expected offset is a constant or a constant plus that length. The last two tests cover the
 * length limit and the global memory block that carries the text.
 */
#include "uilib/richedit/html_clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Both numbers are padded to eight digits, which keeps the header 134 characters long whatever
// they are. The constant start offsets depend on that: the five description lines take 97 bytes,
// and "<html><body>" with its line break brings the start marker to 111.
std::string Header(unsigned end_html, unsigned end_fragment) {
  // 134 characters and the terminating NUL; a longer header would be cut short by snprintf.
  char header[135];
  std::snprintf(header, sizeof header,
                "Version:0.9\r\nStartHTML:00000097\r\nEndHTML:%08u\r\nStartFragment:00000111\r\n"
                "EndFragment:%08u\r\n<html><body>\r\n<!--StartFragment -->\r\n",
                end_html, end_fragment);
  return header;
}

std::string Wrapped(const std::string& fragment) {
  const auto n = static_cast<unsigned>(fragment.size());
  // The end marker follows the 134-byte header, the fragment and a line break, hence 136 + n. The
  // marker, the closing tags and their line breaks add 36 more, hence 172 + n. For "<A>abc</A>", n
  // is 10, giving 146 and 182.
  return Header(172 + n, 136 + n) + fragment + "\r\n<!--EndFragment-->\r\n</body>\r\n</html>";
}

TEST(HtmlClipboardWriter, WorkedExampleIsByteExact) {
  HtmlClipboard clipboard;
  clipboard.Append(L"abc", HtmlClipboard::kTextRun);
  const std::string text = clipboard.MakeClipboardText();
  EXPECT_EQ(text, Wrapped("<A>abc</A>"));
  EXPECT_EQ(text.size(), 182u);
  EXPECT_NE(text.find("EndHTML:00000182\r\n"), std::string::npos);
  EXPECT_NE(text.find("EndFragment:00000146\r\n"), std::string::npos);
  // The offsets point where they say.
  EXPECT_EQ(text.compare(97, 6, "<html>"), 0);
  EXPECT_EQ(text.compare(111, 21, "<!--StartFragment -->"), 0);
  EXPECT_EQ(text.compare(146, 18, "<!--EndFragment-->"), 0);
  EXPECT_TRUE(text.ends_with("</html>"));
}

struct RunCase {
  const char* name;
  const wchar_t* run;
  const char* fragment;
};

class HtmlClipboardRuns : public testing::TestWithParam<RunCase> {};

TEST_P(HtmlClipboardRuns, EncodesRunAsAnchor) {
  HtmlClipboard clipboard;
  clipboard.Append(GetParam().run, HtmlClipboard::kTextRun);
  EXPECT_EQ(clipboard.MakeClipboardText(), Wrapped(GetParam().fragment));
}

// A carriage return and line feed together make one <BR>, while either alone makes its own.
// Escaping the ampersand of "&lt;" keeps those four typed characters from turning into a bracket
// when read back.
INSTANTIATE_TEST_SUITE_P(
    Table, HtmlClipboardRuns,
    testing::Values(RunCase{"SpaceKeptAsNonBreaking", L"a b", "<A>a&#160;b</A>"},
                    RunCase{"CarriageReturnLineFeed", L"x\r\ny", "<A>x<BR>y</A>"},
                    RunCase{"LineFeedAndCarriageReturn", L"x\ny\rz", "<A>x<BR>y<BR>z</A>"},
                    RunCase{"AmpersandEscaped", L"&lt;", "<A>&#38;lt;</A>"},
                    RunCase{"Specials", L"<\"\u00A9\u00AE\u2122\u00D7\u00F7>",
                            "<A>&#60;&#34;&#169;&#174;&#8482;&#215;&#247;&#62;</A>"},
                    RunCase{"Chinese", L"\u4E2D\u6587", "<A>\xE4\xB8\xAD\xE6\x96\x87</A>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HtmlClipboardWriter, HeaderNumbersOfBlankRun) {
  HtmlClipboard clipboard;
  clipboard.Append(L"a b", HtmlClipboard::kTextRun);
  const std::string text = clipboard.MakeClipboardText();
  // The blank grows to six bytes, so "<A>a&#160;b</A>" has 15: 172 + 15 = 187 and 136 + 15 = 151.
  EXPECT_EQ(text.substr(0, 97),
            "Version:0.9\r\nStartHTML:00000097\r\nEndHTML:00000187\r\nStartFragment:00000111\r\n"
            "EndFragment:00000151\r\n");
}

TEST(HtmlClipboardWriter, RunsAndImagesInOrderEmptyOnesSkipped) {
  HtmlClipboard clipboard;
  clipboard.Append(L"ab", HtmlClipboard::kTextRun);
  clipboard.Append(L"", HtmlClipboard::kTextRun);
  clipboard.Append(L"/tmp/my pics/a.png", HtmlClipboard::kImagePath);
  clipboard.Append(L"", HtmlClipboard::kImagePath);
  // A kind that is neither text run nor image path adds nothing.
  clipboard.Append(L"ignored", 2);
  clipboard.Append(L"cd", HtmlClipboard::kTextRun);
  EXPECT_EQ(clipboard.MakeClipboardText(),
            Wrapped("<A>ab</A><IMG src=\"file:///tmp/my pics/a.png\"><A>cd</A>"));
}

TEST(HtmlClipboardWriter, ImagePathCannotBreakTheAttribute) {
  HtmlClipboard clipboard;
  // Quotes, angle brackets, "&" and "%" are percent-encoded, so the path cannot end the attribute;
  // slashes stay as they are, and so do blanks, as the test above shows.
  clipboard.AppendImage(L"/tmp/a\"><script>x</script>&%.png");
  EXPECT_EQ(clipboard.MakeClipboardText(),
            Wrapped("<IMG src=\"file:///tmp/a%22%3E%3Cscript%3Ex%3C/script%3E%26%25.png\">"));
}

TEST(HtmlClipboardWriter, FragmentHoldingTheMarkersKeepsTrueOffsets) {
  HtmlClipboard clipboard;
  clipboard.AppendImage(L"/tmp/<!--EndFragment--><html>.png");
  const std::string text = clipboard.MakeClipboardText();
  // The fragment's length comes from the total size, not from a search for a marker that the path
  // also spells.
  const size_t n = text.size() - 172;
  EXPECT_EQ(text.compare(136 + n, 18, "<!--EndFragment-->"), 0);
  // The EndHTML line starts at byte 33, after 13 bytes of version and 20 of StartHTML, and is 18
  // long. A three-digit total gets five leading zeros.
  EXPECT_EQ(text.substr(33, 18), "EndHTML:" + std::string(8 - std::to_string(172 + n).size(), '0') +
                                     std::to_string(172 + n) + "\r\n");
}

TEST(HtmlClipboardWriter, EmptyCopyIsBareFrame) {
  HtmlClipboard empty;
  EXPECT_EQ(empty.MakeClipboardText(), Wrapped(""));
}

TEST(HtmlClipboardWriter, LengthsBeyondEightDigitsAreRefused) {
  // 99,999,999 bytes is the most eight digits can count; one byte more is refused.
  EXPECT_EQ(HtmlClipboard::ClipboardTextLength(0), 172u);
  EXPECT_EQ(HtmlClipboard::ClipboardTextLength(99'999'999 - 172), 99'999'999u);
  EXPECT_EQ(HtmlClipboard::ClipboardTextLength(99'999'999 - 171), std::nullopt);
  // Adding 172 to SIZE_MAX would wrap round to 171, so the refusal must not depend on the plain
  // sum.
  EXPECT_EQ(HtmlClipboard::ClipboardTextLength(SIZE_MAX), std::nullopt);
}

TEST(HtmlClipboardWriter, ClipboardDataHoldsTextAndNul) {
  HtmlClipboard clipboard;
  clipboard.AppendText(L"abc");
  HGLOBAL block = clipboard.MakeClipboardData();
  ASSERT_NE(block, nullptr);
  const std::string expected = Wrapped("<A>abc</A>");
  // For this run 182 + 4 = 186 bytes; reading the block as a C string below relies on a NUL right
  // behind the text.
  EXPECT_EQ(GlobalSize(block), expected.size() + 4);
  const auto* bytes = static_cast<const char*>(GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(bytes), expected);
  GlobalUnlock(block);
  GlobalFree(block);
}

}  // namespace
