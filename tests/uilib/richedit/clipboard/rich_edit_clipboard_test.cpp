// The rich edit's copy, cut and paste over the display's real clipboard, within one control
// and with a second program (xclip).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/ole_clipboard.h"
#include "platform/gfx/decode_budget.h"
#include "platform/gfx/dib_codec.h"
#include "tests/platform/com/clipboard/clipboard_peer.h"
#include "tests/platform/com/clipboard/fake_owner.h"
#include "tests/support/resident_memory.h"
#include "tests/uilib/richedit/clipboard/clip_fixture.h"
#include "uilib/base/text_convert.h"
#include "uilib/richedit/copied_pictures.h"
#include "uilib/richedit/html_clipboard.h"

namespace {

using namespace cliptest;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

std::string Xclip(const std::string& target) {
  auto result = RunPeer({"xclip", "-o", "-selection", "clipboard", "-t", target});
  return result.exited_ok ? result.output : "<none>";
}

// What the clipboard offers now, as this process reads it.
std::optional<std::vector<uint8_t>> ClipboardFormat(CLIPFORMAT format) {
  IDataObject* data = nullptr;
  if (OleGetClipboard(&data) != S_OK) return std::nullopt;
  auto bytes = Read(data, format);
  data->Release();
  return bytes;
}

HtmlRecords ClipboardRecords() {
  HtmlRecords records;
  const auto bytes = ClipboardFormat(HtmlClipboardFormat());
  if (!bytes) return records;
  HtmlClipboard html;
  html.ReadFromClipboardBytes(std::string(bytes->begin(), bytes->end()));
  HtmlClipboard::ParseRecords(html.GetText(), records);
  return records;
}

class RichEditClipboardTest : public RichEditWindowTest {
 protected:
  void SetUp() override {
    RichEditWindowTest::SetUp();
    ASSERT_TRUE(CreateEdit());
    OleSetClipboard(nullptr);
  }
  void TearDown() override {
    peer_.reset();
    OleSetClipboard(nullptr);
    RichEditWindowTest::TearDown();
  }
  // Another program takes the clipboard and offers the bytes under the target until the next
  // offer or the end of the test.
  bool XclipPut(const std::string& target, const std::string& bytes) {
    peer_.reset();
    const std::string file = offers_.Write("offer" + std::to_string(++offerCount_),
                                           std::vector<uint8_t>(bytes.begin(), bytes.end()));
    peer_ = std::make_unique<ClipboardOwnerPeer>(target, file);
    // The previous owner is gone: the offer is there once anything reads back.
    return peer_->started() && PumpUntil([&] { return Xclip(target) != "<none>"; });
  }

  TempFolder offers_;
  int offerCount_ = 0;
  std::unique_ptr<ClipboardOwnerPeer> peer_;
};

TEST_F(RichEditClipboardTest, CopyThenPasteInsideOneControl) {
  edit_.SetText(L"hello\rworld", false);
  edit_.SetSel(3, 8);  // "lo", the paragraph mark, "wo"
  edit_.Copy();
  EXPECT_EQ(edit_.GetText(), L"hello\rworld");
  edit_.SetSel(11, 11);
  sink_.records.clear();
  edit_.Paste();
  EXPECT_EQ(edit_.GetText(), L"hello\rworldlo\rwo");
  // Lengths before and after, one per word.
  ASSERT_NE(sink_.Last(kRichNotifyPasted), nullptr);
  EXPECT_EQ(sink_.Last(kRichNotifyPasted)->wParam, (WPARAM{16} << 16) | 11);
  // Cut copies and removes; the pasted text replaces the selection.
  edit_.SetSel(0, 5);
  edit_.Cut();
  EXPECT_EQ(edit_.GetText(), L"\rworldlo\rwo");
  edit_.SetSel(1, 6);
  edit_.Paste();
  EXPECT_EQ(edit_.GetText(), L"\rhellolo\rwo");
}

// A control made read-only holds rich text; it stays rich once made editable.
class RichTextClipboardTest : public RichEditWindowTest {
 protected:
  void SetUp() override {
    RichEditWindowTest::SetUp();
    ASSERT_TRUE(CreateEdit(kEsMultiline | kEsReadOnly));
    ASSERT_TRUE(edit_.IsRichText());
    edit_.GetHost()->HandleMessage(EM_SETREADONLY, FALSE, 0);
    OleSetClipboard(nullptr);
  }
  void TearDown() override {
    OleSetClipboard(nullptr);
    RichEditWindowTest::TearDown();
  }
};

// The clipboard carries text, not the source's formatting: pasted text takes the formatting
// where it goes in.
TEST_F(RichTextClipboardTest, PastedTextTakesTheFormattingWhereItGoesIn) {
  edit_.SetText(L"boldplain", false);
  edit_.SetSel(0, 4);
  rtx::CHARFORMATW bold;
  bold.cbSize = sizeof bold;
  bold.dwMask = rtx::CFM_BOLD;
  bold.dwEffects = rtx::CFE_BOLD;
  edit_.SendTextMessage(rtx::EM_SETCHARFORMAT, rtx::SCF_SELECTION, reinterpret_cast<LPARAM>(&bold));
  const auto isBold = [&](LONG from, LONG to) {
    edit_.SetSel(from, to);
    rtx::CHARFORMATW format;
    format.cbSize = sizeof format;
    edit_.SendTextMessage(rtx::EM_GETCHARFORMAT, rtx::SCF_SELECTION,
                          reinterpret_cast<LPARAM>(&format));
    return (format.dwMask & rtx::CFM_BOLD) != 0 && (format.dwEffects & rtx::CFE_BOLD) != 0;
  };
  ASSERT_TRUE(isBold(0, 4));
  ASSERT_FALSE(isBold(4, 9));
  edit_.SetSel(0, 4);
  edit_.Copy();
  edit_.SetSel(9, 9);
  edit_.Paste();
  EXPECT_EQ(edit_.GetText(), L"boldplainbold");
  EXPECT_FALSE(isBold(9, 13));
  edit_.SetSel(4, 9);
  edit_.Copy();
  edit_.SetSel(2, 2);
  edit_.Paste();
  EXPECT_EQ(edit_.GetText(), L"boplainldplainbold");
  EXPECT_TRUE(isBold(2, 7));
}

TEST_F(RichEditClipboardTest, CopyWithNothingSelectedLeavesTheClipboardAlone) {
  ASSERT_TRUE(XclipPut("UTF8_STRING", "kept"));
  edit_.SetText(L"text", false);
  edit_.SetSel(2, 2);
  edit_.Copy();
  edit_.Cut();
  EXPECT_EQ(Xclip("UTF8_STRING"), "kept");
  EXPECT_EQ(edit_.GetText(), L"text");
}

TEST_F(RichEditClipboardTest, PasswordIsNeitherCopiedNorCut) {
  edit_.ModifyTextStyle(0, kEsPassword);
  ASSERT_TRUE(edit_.IsPassword());
  ASSERT_TRUE(XclipPut("UTF8_STRING", "kept"));
  edit_.SetText(L"secret", false);
  edit_.SelectAll();
  edit_.Copy();
  edit_.Cut();
  EXPECT_EQ(Xclip("UTF8_STRING"), "kept");
  EXPECT_EQ(edit_.GetText(), L"secret");
  STGMEDIUM medium{};
  EXPECT_FALSE(edit_.GetDragAndDropData(CF_UNICODETEXT, &medium, rtx::CHARRANGE{0, 6}));
}

TEST_F(RichEditClipboardTest, ReadOnlyCopiesButNeitherCutsNorPastes) {
  edit_.SetText(L"fixed", false);
  edit_.GetHost()->HandleMessage(EM_SETREADONLY, TRUE, 0);
  edit_.SetSel(0, 3);
  ASSERT_EQ(edit_.GetSelText(), L"fix");
  edit_.Copy();
  EXPECT_EQ(Xclip("UTF8_STRING"), "fix");
  edit_.SetSel(1, 4);
  edit_.Cut();
  EXPECT_EQ(edit_.GetText(), L"fixed");
  EXPECT_EQ(Xclip("UTF8_STRING"), "fix");
  edit_.Paste();
  EXPECT_EQ(edit_.GetText(), L"fixed");
  EXPECT_EQ(sink_.Count(kRichNotifyPasted), 0);
}

// Another program reads both forms: the text with CR LF line ends, and HTML whose runs are
// encoded once and read back to the very text.
TEST_F(RichEditClipboardTest, CopiedTextAndHtmlReachAnotherProgram) {
  const std::wstring text = L"a<b & \"c\"  %20 &lt; <BR> ©\r第二行";
  edit_.SetText(text, false);
  edit_.SelectAll();
  edit_.Copy();
  EXPECT_EQ(Xclip("UTF8_STRING"), WideToUtf8(L"a<b & \"c\"  %20 &lt; <BR> ©\r\n第二行"));
  const std::string html = Xclip("text/html");
  EXPECT_NE(html.find("<A>a&#60;b&#160;&#38;&#160;&#34;c&#34;"), std::string::npos) << html;
  EXPECT_NE(html.find("<BR>"), std::string::npos);
  const HtmlRecords records = ClipboardRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].tag, L"A");
  EXPECT_EQ(records[0].value, L"a<b & \"c\"  %20 &lt; <BR> ©\r\n第二行");
}

TEST_F(RichEditClipboardTest, TextFromAnotherProgramIsPastedWithinTheLimit) {
  struct Case {
    std::string target;
    std::string offer;
    LONG limit;
    std::wstring expected;
    int maxText;
  } cases[] = {
      {"UTF8_STRING", "one\r\ntwo\nthree", 100, L"[one\rtwo\rthree]", 0},
      {"text/plain", "plain", 100, L"[plain]", 0},
      {"UTF8_STRING", "123456789012345", 12, L"[1234567890]", 1},
      {"UTF8_STRING", "x", 2, L"[]", 1},
  };
  for (const Case& c : cases) {
    edit_.SetText(L"[]", false);
    SetLimit(c.limit);
    edit_.SetSel(1, 1);
    sink_.records.clear();
    ASSERT_TRUE(XclipPut(c.target, c.offer)) << c.offer;
    edit_.Paste();
    EXPECT_EQ(edit_.GetText(), c.expected) << c.offer;
    EXPECT_EQ(sink_.Count(EN_MAXTEXT), c.maxText) << c.offer;
  }
}

// HTML from another program is untrusted: without pictures it leaves the paste to the text,
// and malformed offers paste without harm.
TEST_F(RichEditClipboardTest, HtmlFromAnotherProgramIsPastedOnlyWithPicturesAndWithoutHarm) {
  const std::string offers[] = {
      "<p>only text</p>",
      std::string("\xff\xfe<\0p\0>\0x\0", 10),  // UTF-16 with a byte-order mark
      "\xc3\x28<a>bad UTF-8</a>",
      "Version:0.9\r\nStartHTML:99999999999\r\nEndHTML:-5\r\nStartFragment:7\r\n<a>x",
      std::string(5000, '<') + "img src=\"/dev/zero\">",
      "<img src=\"/dev/zero\"><img src=\"file:///proc/self/mem\"><img src='\"'>",
      "<![CDATA[<img src=\"x\">]]><!--<img src=\"y\">--><img src",
      std::string("<a>nul\0inside</a>", 17),
  };
  for (size_t i = 0; i < std::size(offers); ++i) {
    const std::string& offer = offers[i];
    edit_.SetText(L"keep", false);
    edit_.SetSel(4, 4);
    ASSERT_TRUE(XclipPut("text/html", offer)) << i;
    edit_.Paste();
    EXPECT_EQ(TextOnly(edit_.GetText()).substr(0, 4), L"keep");
    EXPECT_EQ(edit_.GetText().find(L'\uFFFC'), std::wstring::npos);
  }
}

// A paste of HTML with a picture appends its runs (and the picture) at the end, not at the
// caret.
TEST_F(RichEditClipboardTest, HtmlWithAPictureIsAppendedAtTheEnd) {
  TempFolder folder;
  const std::string png = folder.Write("a b.png", PngBytes(4, 3, 0xFF00FF00u));
  ASSERT_TRUE(XclipPut("text/html", "<a>x</a><img src=\"file://" + png + "\"><a>y</a>"));
  edit_.SetText(L"abc", false);
  edit_.SetSel(1, 1);
  edit_.Paste();
  EXPECT_EQ(edit_.GetText(), L"abcx\uFFFCy");
}

// HTML whose text passes what the control can take is read no further: the text is cut at the
// limit with one EN_MAXTEXT, and a picture after it stays out; text that fits keeps its picture.
TEST_F(RichEditClipboardTest, PastedHtmlIsCutAtTheLimitAndAPictureAfterTheCutStaysOut) {
  TempFolder folder;
  const std::string picture =
      "<img src=\"file://" + folder.Write("p.png", PngBytes(3, 3, 0xFF00FF00u)) + "\">";
  std::string breaks;
  for (int i = 0; i < 100; ++i) breaks += "x<br>";
  struct Case {
    const char* name;
    std::string html;
    LONG limit;
    std::wstring text;
    int maxText;
  } cases[] = {
      {"long run", "<a>" + std::string(200, 'y') + "</a>" + picture, 10, L"yyyyyyyyyy", 1},
      {"line breaks", "<a>" + breaks + "</a>" + picture, 10, L"x\rx\rx\rx\rx\r", 1},
      {"nested", "<a><b>" + std::string(50, 'z') + "</b></a>" + picture, 10, L"zzzzzzzzzz", 1},
      {"fits", "<a>" + std::string(10, 'w') + "</a>" + picture, 12, L"wwwwwwwwww\uFFFC", 0},
  };
  for (const Case& c : cases) {
    edit_.SetText(L"", false);
    SetLimit(c.limit);
    sink_.records.clear();
    ASSERT_TRUE(XclipPut("text/html", c.html)) << c.name;
    edit_.Paste();
    EXPECT_EQ(edit_.GetText(), c.text) << c.name;
    EXPECT_EQ(sink_.Count(EN_MAXTEXT), c.maxText) << c.name;
  }
}

// Pictures named by pasted HTML: a source is decoded once however often it is named, and every
// attempt, failed or not, counts against the paste's share of 64 pictures and one maximum-size
// picture's pixels; a source that failed is not tried again. A hostile offer of pictures whose
// headers claim 8192 x 8192 and whose data is cut short costs one decode. Counted: the decodes
// that were allowed to allocate pixels.
TEST_F(RichEditClipboardTest, PastedPicturesAreDecodedOnceAndWithinThePastesShare) {
  TempFolder folder;
  const auto img = [](const std::string& path) { return "<img src=\"file://" + path + "\">"; };
  const std::string good = img(folder.Write("good.png", PngBytes(4, 3, 0xFF00FF00u)));
  const std::string cut = img(folder.Write("cut.png", CutShortPng(8192, 8, 8192)));
  std::string oneGoodThrice, oneCut40Times, cutSources, brokenSources;
  for (int i = 0; i < 3; ++i) oneGoodThrice += good;
  for (int i = 0; i < 40; ++i) oneCut40Times += cut;
  for (int i = 0; i < 64; ++i) {
    const std::string name = std::to_string(i) + ".png";
    cutSources += img(folder.Write("cut" + name, CutShortPng(8192, 8, 8192)));
  }
  for (int i = 0; i < 65; ++i) {
    brokenSources += img(folder.Write("broken" + std::to_string(i) + ".png", CutShortPng(2, 1, 2)));
  }
  struct Case {
    const char* name;
    std::string html;
    long pictures;
    int64_t decodes;
  } cases[] = {
      {"one source three times", oneGoodThrice, 3, 1},
      {"64 sources cut short", cutSources, 0, 1},
      {"one source cut short, 40 times", oneCut40Times, 0, 1},
      {"65 broken sources, then a good one", brokenSources + good, 0, 64},
  };
  for (const Case& c : cases) {
    edit_.SetText(L"", false);
    ASSERT_TRUE(XclipPut("text/html", "<a>x</a>" + c.html)) << c.name;
    const gfx::DecodeTally before = gfx::GetDecodeTally();
    edit_.Paste();
    const gfx::DecodeTally after = gfx::GetDecodeTally();
    const std::wstring text = edit_.GetText();
    EXPECT_EQ(std::count(text.begin(), text.end(), L'\uFFFC'), c.pictures) << c.name;
    EXPECT_EQ(after.allocations - before.allocations, c.decodes) << c.name;
    EXPECT_LE(after.pixels - before.pixels, gfx::kMaxImagePixels) << c.name;
  }
}

// A large paste frees what it read and parsed; the heap gives it back to the system once the
// paste is done, so the process is not left hundreds of megabytes larger.
TEST_F(RichEditClipboardTest, ALargePasteLeavesNoGarbageResident) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's allocator keeps freed memory aside";
  TempFolder folder;
  std::string html = "<a>x</a>";
  for (int i = 0; i < 400000; ++i) html += "<b>y</b>";
  html += "<img src=\"file://" + folder.Write("p.png", PngBytes(3, 3, 0xFF00FF00u)) + "\">";
  ASSERT_TRUE(XclipPut("text/html", html));
  edit_.SetText(L"", false);
  PumpFor(std::chrono::milliseconds(300));
  const double before = ResidentMegabytes();
  edit_.Paste();
  EXPECT_EQ(edit_.GetTextLength(), 32767);
  // Given back once the loop turns; kept for good otherwise.
  EXPECT_TRUE(
      PumpUntil([&] { return ResidentMegabytes() - before < 40.0; }, std::chrono::seconds(3)))
      << ResidentMegabytes() - before << " MB more than before the paste";
}

// An owner that answers each request only after 1.1 s: all reads of one paste share one
// bound, so once the targets and one format have taken it the paste asks nothing more, and
// what came too late is not pasted.
TEST_F(RichEditClipboardTest, ASlowOwnerHoldsAPasteForOneBoundInAll) {
  FakeClipboardOwner owner(FakeClipboardOwner::kSlow);
  ASSERT_TRUE(owner.owns());
  edit_.SetText(L"keep", false);
  edit_.Paste();
  EXPECT_LE(owner.requests(), 2);
  EXPECT_EQ(edit_.GetText(), L"keep");
}

// A picture another program copies is pasted as a picture, and the picture copied back out.
// Its pixels are decoded from the PNG once and read once from the bitmap the clipboard made of
// them: they are not encoded and decoded again on the way in.
TEST_F(RichEditClipboardTest, PictureFromAnotherProgramIsPastedAndCopiedBack) {
  const std::vector<uint8_t> png = PngBytes(6, 5, 0xFF0000FFu);
  ASSERT_TRUE(XclipPut("image/png", std::string(png.begin(), png.end())));
  edit_.SetText(L"ab", false);
  edit_.SetSel(1, 1);
  const gfx::DecodeTally before = gfx::GetDecodeTally();
  edit_.Paste();
  EXPECT_EQ(gfx::GetDecodeTally().allocations - before.allocations, 2);
  EXPECT_EQ(edit_.GetText(), L"a\uFFFCb");
  edit_.SetSel(1, 2);
  edit_.Copy();
  const std::string copied = Xclip("image/png");
  const auto pixels = gfx::DecodeImage(std::vector<uint8_t>(copied.begin(), copied.end()));
  ASSERT_TRUE(pixels && !pixels->frames.empty());
  EXPECT_EQ(pixels->frames[0].width, 6);
  EXPECT_EQ(pixels->frames[0].At(3, 3), 0xFF0000FFu);
}

// Files another program copies go to the owner; nothing is inserted.
TEST_F(RichEditClipboardTest, CopiedFilesAreHandedToTheOwner) {
  ASSERT_TRUE(XclipPut("text/uri-list", "file:///tmp/a%20b.txt\r\nfile:///tmp/c.txt\r\n"));
  edit_.SetText(L"ab", false);
  edit_.Paste();
  EXPECT_EQ(edit_.GetText(), L"ab");
  EXPECT_EQ(sink_.Count(kRichNotifyPasteFiles), 1);
}

// Two letters, an unnamed picture and two letters: the picture alone as a bitmap, and HTML
// with a run, the picture's file in the private folder, and a run.
TEST_F(RichEditClipboardTest, UnnamedPictureIsCopiedAsBitmapAndAsPrivateFile) {
  edit_.SetText(L"ab", false);
  edit_.SetSel(2, 2);
  ASSERT_TRUE(InsertPicture(
      edit_, {L"0123456789abcdef0123456789abcdef0123", L"", PngBytes(5, 4, 0xFFFF0000u)}));
  edit_.SetSel(3, 3);
  edit_.ReplaceSel(L"cd", false);
  ASSERT_EQ(edit_.GetTextLength(), 5);
  edit_.SelectAll();
  edit_.Copy();
  EXPECT_FALSE(ClipboardFormat(CF_UNICODETEXT));
  const auto dib = ClipboardFormat(CF_DIB);
  ASSERT_TRUE(dib);
  const auto pixels = gfx::DecodePackedDib(*dib);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->width, 5);
  EXPECT_EQ(pixels->height, 4);
  EXPECT_EQ(pixels->At(2, 2), 0xFFFF0000u);
  const HtmlRecords records = ClipboardRecords();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], (HtmlRecord{L"A", L"ab"}));
  EXPECT_EQ(records[1].tag, L"IMG");
  EXPECT_EQ(records[2], (HtmlRecord{L"A", L"cd"}));
  const std::wstring folder = CopiedPictureFolder();
  ASSERT_TRUE(records[1].value.starts_with(L"file://" + folder + L"/")) << records[1].value;
  const std::string file = WideToUtf8(records[1].value.substr(7));
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(WideToUtf8(folder).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// Named pictures travel as their alternative text, else their tag; the OLE callback's text
// leaves pictures out.
TEST_F(RichEditClipboardTest, NamedPicturesAreCopiedAsTheirTexts) {
  struct Case {
    std::wstring tag;
    std::wstring alt;
    std::string text;
  } cases[] = {{L"abcd", L"", "xyabcdzw"},
               {L"abcd", L"[smile]", "xy[smile]zw"},
               {L"0123456789abcdef0123456789abcdef0123", L"[alt]", "xy[alt]zw"}};
  for (const Case& c : cases) {
    edit_.SetText(L"xyzw", false);
    edit_.SetSel(2, 2);
    ASSERT_TRUE(InsertPicture(edit_, {c.tag, c.alt, PngBytes(2, 2, 0xFF0000FFu)}));
    edit_.SelectAll();
    edit_.Copy();
    EXPECT_EQ(Xclip("UTF8_STRING"), c.text);
    const HtmlRecords records = ClipboardRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(WideToUtf8(records[0].value), c.text);
    STGMEDIUM medium{};
    ASSERT_TRUE(edit_.GetDragAndDropData(CF_UNICODETEXT, &medium, rtx::CHARRANGE{0, 5}));
    EXPECT_EQ(WideFromBlock(BytesFromGlobal(medium.hGlobal)), L"xyzw");
    ReleaseStgMedium(&medium);
  }
}

}  // namespace
