/*
 * Checks how clipboard data is named, wrapped and parsed. The HTML tests build a block whose text
 * header gives byte offsets into itself, read the document back through those offsets, and feed in
 * headers whose offsets cannot be right. The format tests cover the table of registered names and
 * the import of outside bytes, where the target name decides which parser runs.
 */
#include "platform/com/clipboard_formats.h"
#include "platform/com/html_clipboard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(HtmlClipboard, BuiltHeaderPointsAtTheDocumentAndFragment) {
  auto bytes = ClipboardFormatFromHtml("<b>投屏</b>");
  std::string all(bytes.begin(), bytes.end());
  auto html = HtmlFromClipboardFormat(bytes);
  ASSERT_TRUE(html);
  EXPECT_EQ(*html, "<html><body><!--StartFragment--><b>投屏</b><!--EndFragment--></body></html>");
  // Skips the 14 characters of "StartFragment:" and reads the ten digits after it. The offset
  // counts bytes from the start of the whole block, header included.
  size_t fragment = std::stoul(all.substr(all.find("StartFragment:") + 14, 10));
  // Nine bytes are three for the tag and three for each of the two characters in UTF-8.
  EXPECT_EQ(all.substr(fragment, 9), "<b>投屏");
}

TEST(HtmlClipboard, MalformedHeadersAreRefused) {
  const std::string body = "<html><body>x</body></html>";
  const char* cases[] = {
      "<html>no header</html>",
      "Version:0.9\r\nStartHTML:0000000040\r\nEndHTML:0000009999\r\n",            // past the end
      "Version:0.9\r\nStartHTML:0000000060\r\nEndHTML:0000000050\r\n",            // reversed
      "Version:0.9\r\nStartHTML:00000000x5\r\nEndHTML:0000000050\r\n",            // not a number
      "Version:0.9\r\nStartHTML:0000000002\r\nEndHTML:0000000060\r\n",            // inside header
      "Version:0.9\r\nEndHTML:0000000050\r\n",                                    // no start
      "Version:0.9\r\nStartHTML:99999999999999999999\r\nEndHTML:0000000050\r\n",  // overflow
  };
  for (const char* header : cases) {
    // A header with both offsets is 55 bytes long and the body 27, so an EndHTML of 9999 lies far
    // past the 82 bytes there are.
    std::string text = std::string(header) + body;
    EXPECT_FALSE(HtmlFromClipboardFormat(Bytes(text))) << header;
  }
  // This header is exactly 105 bytes and the body 27, so 105 to 132 is a correct document range.
  // That leaves the StartFragment of 1, which points into the header, as the reason for refusal.
  std::string fragment_outside =
      "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000132\r\nStartFragment:0000000001\r\n"
      "EndFragment:0000000120\r\n" +
      body;
  EXPECT_FALSE(HtmlFromClipboardFormat(Bytes(fragment_outside)));
}

TEST(ClipboardFormats, RegisteredNamesAreStableAndOutsideNamesDoNotGrowTheTable) {
  UINT drag = RegisterClipboardFormatW(L"CxDragFormat");
  EXPECT_GE(drag, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormatW(L"CxDragFormat"), drag);
  EXPECT_EQ(RegisterClipboardFormatW(L""), 0u);
  wchar_t name[8];
  // Room for eight characters gives seven of the name and the terminating zero; the result does
  // not count the zero.
  EXPECT_EQ(GetClipboardFormatNameW(drag, name, 8), 7);
  EXPECT_STREQ(name, L"CxDragF");
  EXPECT_EQ(GetClipboardFormatNameW(CF_TEXT, name, 8), 0);
  EXPECT_EQ(FormatForTarget("CxDragFormat"), drag);
  EXPECT_EQ(FormatForTarget("some/outside-name"), 0);
  // Asked a second time because a first lookup that had registered the name would let this one
  // find it.
  EXPECT_EQ(FormatForTarget("some/outside-name"), 0);
  EXPECT_EQ(TargetsForFormat(HtmlClipboardFormat()), std::vector<std::string>{"text/html"});
  EXPECT_EQ(TargetsForFormat(CF_DIB), std::vector<std::string>{"image/png"});
}

TEST(ClipboardFormats, OutsideBytesAreParsedAsTheirTargetSays) {
  // Text: UTF-8 in, wide text with a terminating zero stored; invalid UTF-8 refused.
  auto wide = ImportFormatBytes(CF_UNICODETEXT, "UTF8_STRING", Bytes("投屏"));
  ASSERT_TRUE(wide);
  EXPECT_STREQ(reinterpret_cast<const wchar_t*>(wide->data()), L"投屏");
  EXPECT_FALSE(ImportFormatBytes(CF_UNICODETEXT, "UTF8_STRING", Bytes("\xff\xfe\xfd")));
  // HTML from text/html gains the header; a malformed "HTML Format" offer is refused.
  auto html = ImportFormatBytes(HtmlClipboardFormat(), "text/html", Bytes("<i>x</i>"));
  ASSERT_TRUE(html);
  EXPECT_EQ(HtmlFromClipboardFormat(*html)->find("<i>x</i>") != std::string::npos, true);
  EXPECT_FALSE(
      ImportFormatBytes(HtmlClipboardFormat(), "HTML Format",
                        Bytes("Version:0.9\r\nStartHTML:0000000040\r\nEndHTML:0000099999\r\n")));
  // A PNG that is not one is refused; oversized offers are refused before parsing.
  EXPECT_FALSE(ImportFormatBytes(CF_DIB, "image/png", Bytes("\x89PNG\r\n\x1a\nbroken")));
  // One byte over the limit, and otherwise plain valid text, so that size is what gets it refused.
  std::vector<uint8_t> huge(kMaxTransferBytes + 1, 'a');
  EXPECT_FALSE(ImportFormatBytes(CF_TEXT, "text/plain", huge));
}

}  // namespace
