#include "uilib/richedit/html_clipboard.h"

#include "uilib/base/text_convert.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include <string>
#include <vector>

void PrintTo(const HtmlRecord& record, std::ostream* out) {
  *out << WideToUtf8(record.tag) << "=" << WideToUtf8(record.value);
}

namespace {

HtmlRecords Parse(const std::wstring& html) {
  HtmlRecords records;
  HtmlClipboard::ParseRecords(html, records);
  return records;
}

// Copy then paste through the clipboard text, as the rich text control does.
HtmlRecords RoundTrip(const std::wstring& run, const std::wstring& image_path = {}) {
  HtmlClipboard writer;
  writer.AppendText(run);
  writer.AppendImage(image_path);
  HtmlClipboard reader;
  reader.ReadFromClipboardBytes(writer.MakeClipboardText());
  return Parse(reader.GetText());
}

TEST(HtmlRecords, RunsComeBackUnchangedDecodedOnce) {
  // Each of these changed on paste when references and "%20" were decoded a second time.
  for (const std::wstring& run :
       std::vector<std::wstring>{L"a  b", L"&lt;", L"&amp;", L"&#60;", L"<BR>", L"100%20",
                                 L"x\r\ny", L"\u00A9 <\">", L"\u4E2D\u6587 \U0001F600"}) {
    EXPECT_EQ(RoundTrip(run), (HtmlRecords{{L"A", run}}));
  }
}

TEST(HtmlRecords, ImagePathComesBackWhole) {
  for (const std::wstring& path :
       std::vector<std::wstring>{L"/tmp/my pics/a.png", L"/tmp/100%20 \"x\" <y> & z.png",
                                 L"/tmp/\u4E2D.png", L"/tmp/O'Brien's.png", L"/tmp/a'b\"c.png"}) {
    EXPECT_EQ(RoundTrip(L"", path), (HtmlRecords{{L"IMG", L"file://" + path}}));
  }
}

// Other programs quote sources either way; an apostrophe inside a double-quoted source (and the
// reverse) is part of the path.
TEST(HtmlRecords, QuotesInsideForeignImageSourcesArePartOfThePath) {
  EXPECT_EQ(
      Parse(L"<p>x</p><img src=\"/tmp/it's.png\"><img src='/tmp/say \"hi\".png'>"),
      (HtmlRecords{{L"P", L"x"}, {L"IMG", L"/tmp/it's.png"}, {L"IMG", L"/tmp/say \"hi\".png"}}));
}

TEST(HtmlRecords, TextAndImageInDocumentOrder) {
  EXPECT_EQ(Parse(L"<A>ab</A><IMG src=\"file:///tmp/a%20b.png\"><A>cd</A>"),
            (HtmlRecords{{L"A", L"ab"}, {L"IMG", L"file:///tmp/a b.png"}, {L"A", L"cd"}}));
}

struct ParseCase {
  const char* name;
  const wchar_t* html;
  HtmlRecords records;
};

class HtmlRecordsTable : public testing::TestWithParam<ParseCase> {};

TEST_P(HtmlRecordsTable, Records) { EXPECT_EQ(Parse(GetParam().html), GetParam().records); }

INSTANTIATE_TEST_SUITE_P(
    Table, HtmlRecordsTable,
    testing::Values(
        ParseCase{"empty", L"", {}},
        ParseCase{"plain_paragraph", L"<p>hello</p>", {{L"P", L"hello"}}},
        // Inner text "a&b" differs from inner HTML "a&amp;b": only "A" elements are taken then.
        ParseCase{"paragraph_with_reference", L"<p>a&amp;b</p>", {}},
        ParseCase{"anchor_with_reference", L"<a>a&amp;b</a>", {{L"A", L"a&b"}}},
        ParseCase{"nested_plain_inside_anchor", L"<a>x<b>y</b></a>", {{L"A", L"xy"}, {L"B", L"y"}}},
        ParseCase{"break_inside_anchor", L"<a>x<br>y</a>", {{L"A", L"x\r\ny"}}},
        ParseCase{"named_and_numeric_blank", L"<a>a&nbsp;b&#160;c</a>", {{L"A", L"a b c"}}},
        ParseCase{"mixed_content_yields_no_text",
                  L"<div>t<img src=\"/x.png\"></div>",
                  {{L"IMG", L"/x.png"}}},
        ParseCase{"image_without_source", L"<img alt=\"x\">", {}},
        ParseCase{"image_source_entity_decoded_once",
                  L"<img src=\"/a&amp;lt;b.png\">",
                  {{L"IMG", L"/a&lt;b.png"}}},
        ParseCase{"image_source_percent_decoded_once",
                  L"<img src=\"/a%2520b.png\">",
                  {{L"IMG", L"/a%20b.png"}}},
        ParseCase{"srcset_counts_as_src", L"<img srcset=\"/s.png\">", {{L"IMG", L"/s.png"}}},
        ParseCase{"script_and_style_are_not_text",
                  L"<script>alert(1)</script><style>p{}</style><p>ok</p>",
                  {{L"P", L"ok"}}},
        ParseCase{"external_entity_not_loaded",
                  L"<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><p>&e;</p>",
                  {}},
        ParseCase{"broken_markup_recovers", L"<a>x<p>y", {{L"A", L"xy"}, {L"P", L"y"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HtmlRecords, OverCapInputYieldsNothing) {
  std::wstring html = L"<p>x</p>";
  html.append(kMaxPastedHtmlBytes, L' ');
  EXPECT_TRUE(Parse(html).empty());
}

// Deeply nested links around many line breaks: each link's text holds the whole rest, so what
// reading yields could be the input times its depth. It stays within a small multiple of the
// input, line breaks counted like any text.
TEST(HtmlRecords, NestedElementsCannotMultiplyWhatReadingProduces) {
  std::wstring html;
  for (int i = 0; i < 64; ++i) html += L"<a><b>";
  for (int i = 0; i < 20000; ++i) html += L"<br>";
  const HtmlRecords records = Parse(html);
  size_t produced = 0;
  for (const HtmlRecord& record : records) produced += record.value.size();
  EXPECT_FALSE(records.empty());
  EXPECT_LE(produced, 2 * html.size() + 64 * 1024);
}

// A paste reads no further than the control can take: past `max_chars` characters of text
// only a picture after them still counts (the paste takes HTML with a picture only), and the
// first one found ends the records.
struct LimitCase {
  const char* name;
  std::string html;
  size_t max_chars;
  HtmlRecords records;
};

class HtmlRecordsUpToALimit : public testing::TestWithParam<LimitCase> {};

TEST_P(HtmlRecordsUpToALimit, StopOnceTheTextIsEnough) {
  HtmlRecords records;
  ParseHtmlRecords(GetParam().html, records, GetParam().max_chars);
  EXPECT_EQ(records, GetParam().records);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlRecordsUpToALimit,
    testing::Values(LimitCase{"no_limit",
                              "<a>abcdef</a><p>gh</p><img src=\"x\">",
                              SIZE_MAX,
                              {{L"A", L"abcdef"}, {L"P", L"gh"}, {L"IMG", L"x"}}},
                    LimitCase{"within_the_limit",
                              "<a>ab</a><img src=\"x\"><a>cd</a>",
                              4,
                              {{L"A", L"ab"}, {L"IMG", L"x"}, {L"A", L"cd"}}},
                    LimitCase{"one_character_past_it",
                              "<a>abcdef</a><p>gh</p><img src=\"x\"><img src=\"y\">",
                              3,
                              {{L"A", L"abcd"}, {L"IMG", L"x"}}},
                    LimitCase{"across_records",
                              "<a>ab</a><a>cdef</a><p>gh</p><img src=\"x\">",
                              3,
                              {{L"A", L"ab"}, {L"A", L"cd"}, {L"IMG", L"x"}}},
                    LimitCase{"characters_not_bytes",
                              "<a>\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97</a>",
                              1,
                              {{L"A", L"\u4E2D\u6587"}}},
                    LimitCase{"nested_gathering",
                              "<a><b>abcdef</b></a><img src=\"x\">",
                              2,
                              {{L"A", L"abc"}, {L"IMG", L"x"}}},
                    LimitCase{"nothing_wanted",
                              "<a>abc</a><p>d</p><img src=\"x\">",
                              0,
                              {{L"A", L"a"}, {L"IMG", L"x"}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ImageTagCase {
  const char* html;
  bool may_hold;
};

// Whether HTML can give a picture at all, read from its bytes without parsing them.
TEST(HtmlRecords, OnlyHtmlWithAnImageTagMayHoldAPicture) {
  const ImageTagCase cases[] = {{"<IMG src=x>", true},
                                {"a<iMg", true},
                                {"<p>no picture</p>", false},
                                {"&lt;img src=x&gt;", false},
                                {"< img src=x>", false},
                                {"<im", false},
                                {"", false}};
  for (const ImageTagCase& c : cases) {
    HtmlRecords records;
    ParseHtmlRecords(c.html, records);
    const bool parsed_picture = !records.empty() && records.back().tag == L"IMG";
    EXPECT_EQ(MayHoldImage(c.html), c.may_hold) << c.html;
    // Never false where the parser would find a picture.
    EXPECT_TRUE(MayHoldImage(c.html) || !parsed_picture) << c.html;
  }
}

struct SourceCase {
  const wchar_t* outer_html;
  const wchar_t* source;
};

class HtmlImageSource : public testing::TestWithParam<SourceCase> {};

TEST_P(HtmlImageSource, FindsFirstSource) {
  EXPECT_EQ(HtmlClipboard::FindImageSource(GetParam().outer_html), GetParam().source);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HtmlImageSource,
    testing::Values(
        SourceCase{L"<IMG src=a.png>", L""},  // unquoted and last: no terminator
        SourceCase{L"<IMG src=\"a b.png\">", L"a b.png"},
        SourceCase{L"<IMG src='a.png'>", L"a.png"}, SourceCase{L"<IMG src = \"a.png\">", L"a.png"},
        SourceCase{L"<IMG src=a.png alt=x>", L"a.png"}, SourceCase{L"<IMG srcset=\"x\">", L"x"},
        SourceCase{L"<IMG alt=\"x > y\" src=\"q\">", L"q"},
        SourceCase{L"<div><IMG src=\"child\"></div>", L"child"},
        SourceCase{L"<p/><IMG src=\"second\">", L"second"}, SourceCase{L"<IMG SRC=\"upper\">", L""},
        SourceCase{L"<!-- <IMG src=\"c\"> --><IMG src=\"real\">", L"real"},
        SourceCase{L"<![CDATA[<IMG src=\"c\">]]><IMG src=\"real\">", L"real"},
        SourceCase{L"<IMG src=\"", L""}, SourceCase{L"", L""}));

TEST(HtmlImageSource, OverLongTagIsNotScanned) {
  std::wstring tag = L"<IMG src=\"a\"";
  tag.append(40 * 1024, L' ');
  EXPECT_EQ(HtmlClipboard::FindImageSource(tag + L">"), L"");
}

TEST(HtmlEntities, DecodeTableAsWritten) {
  // The table itself still decodes twice when applied to decoded text; paste no longer does.
  EXPECT_EQ(HtmlClipboard::ConvertEntities(L"&#38;lt;", false), L"<");
  EXPECT_EQ(HtmlClipboard::ConvertEntities(L"&#160;&nbsp;&#divide;&divide;<BR>", false),
            L"  \u00F7&divide;\r\n");
  EXPECT_EQ(HtmlClipboard::ConvertEntities(L"&#169;&copy;&reg;&times;&quot;&gt;", false),
            L"\u00A9\u00A9\u00AE\u00D7\">");
}

TEST(HtmlEntities, ReplaceAllResumesBehindInsertedText) {
  EXPECT_EQ(HtmlClipboard::ReplaceAll(L"aaa", L"a", L"aa"), L"aaaaaa");
  EXPECT_EQ(HtmlClipboard::ReplaceAll(L"abc", L"", L"x"), L"abc");
}

}  // namespace
