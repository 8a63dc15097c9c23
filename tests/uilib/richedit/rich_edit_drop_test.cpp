// Dropped text and HTML reaching the rich edit through its drop hook with real data objects.

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <string>

#include "platform/shell/module_file.h"
#include "tests/uilib/richedit/clipboard/clip_fixture.h"
#include "uilib/base/text_convert.h"

namespace {

using namespace cliptest;

class RichEditDropTest : public RichEditWindowTest {
 protected:
  void SetUp() override {
    RichEditWindowTest::SetUp();
    ASSERT_TRUE(CreateEdit());
    edit_.SetText(L"abcdef", false);
  }
  bool DropAt(FormatBytes formats, POINT at) {
    IDataObject* data = MakeData(std::move(formats));
    const bool taken = edit_.DealDropDrag(data, 0, at.x, at.y);
    data->Release();
    return taken;
  }
  // Inside the character's cell, just right of its left edge.
  POINT AtChar(LONG cp) {
    POINT p = edit_.PosFromChar(cp);
    return POINT{p.x + 1, p.y + 3};
  }
};

// A point in the right half of a character reads as the position after it, which lies right of
// the point: the drop goes one position earlier, before that character.
TEST_F(RichEditDropTest, DroppedTextGoesInWhereItLands) {
  struct Case {
    LONG cp;
    bool rightHalf;
    std::wstring expected;
  } cases[] = {{3, false, L"abcXYdef"},
               {0, false, L"XYabcdef"},
               {1, false, L"aXYbcdef"},
               {2, true, L"abXYcdef"}};
  for (const Case& c : cases) {
    edit_.SetText(L"abcdef", false);
    sink_.records.clear();
    POINT at = AtChar(c.cp);
    if (c.rightHalf) {
      at.x = edit_.PosFromChar(c.cp + 1).x - 1;
      ASSERT_LT(at.x, edit_.PosFromChar(edit_.CharFromPos(at.x, at.y)).x);
    }
    EXPECT_TRUE(DropAt({{CF_UNICODETEXT, WideBlock(L"XY")}}, at));
    EXPECT_EQ(edit_.GetText(), c.expected) << c.cp;
    // The pasted notification carries the new length in the high word of lParam.
    ASSERT_NE(sink_.Last(kRichNotifyPasted), nullptr);
    EXPECT_EQ(sink_.Last(kRichNotifyPasted)->lParam, LPARAM{8} << 16);
  }
}

TEST_F(RichEditDropTest, DroppedHtmlTextRunsGoInAtTheDropPointOnce) {
  // References are decoded once: "&amp;lt;" is the four characters "&lt;".
  EXPECT_TRUE(
      DropAt({{HtmlClipboardFormat(), HtmlBlock("<a>p&amp;lt;</a><a>q%20r</a>")}}, AtChar(3)));
  EXPECT_EQ(edit_.GetText(), L"abcp&lt;q%20rdef");
}

TEST_F(RichEditDropTest, DropIsRefusedWhenReadOnlyOrOfferingNothingUsable) {
  EXPECT_FALSE(DropAt({{CF_DIB, std::vector<uint8_t>(8, 0)}}, AtChar(1)));
  EXPECT_FALSE(edit_.DealDropDrag(nullptr, 0, 1, 1));
  edit_.GetHost()->HandleMessage(EM_SETREADONLY, TRUE, 0);
  EXPECT_FALSE(DropAt({{CF_UNICODETEXT, WideBlock(L"XY")}}, AtChar(1)));
  EXPECT_EQ(edit_.GetText(), L"abcdef");
  EXPECT_EQ(sink_.Count(kRichNotifyPasted), 0);
}

TEST_F(RichEditDropTest, DroppedTextIsCutAtTheLimit) {
  SetLimit(8);
  EXPECT_TRUE(DropAt({{CF_UNICODETEXT, WideBlock(L"12345")}}, AtChar(6)));
  EXPECT_EQ(edit_.GetText(), L"abcdef12");
  EXPECT_EQ(sink_.Count(EN_MAXTEXT), 1);
}

TEST_F(RichEditDropTest, DroppedHtmlPictureFileGoesInAsAPicture) {
  TempFolder folder;
  const std::string png = folder.Write("it's a.png", PngBytes(3, 3, 0xFF00FF00u));
  EXPECT_TRUE(DropAt(
      {{HtmlClipboardFormat(), HtmlBlock("<a>x</a><img src=\"file://" + png + "\"><a>y</a>")}},
      AtChar(3)));
  EXPECT_EQ(edit_.GetText(), L"abcx\uFFFCydef");
}

// A line break inside a link is one paragraph mark in the text: the runs after it still go in,
// all of the drop as one edit that one undo takes back.
TEST_F(RichEditDropTest, DroppedHtmlGoesInWholeAsOneEdit) {
  EXPECT_TRUE(
      DropAt({{HtmlClipboardFormat(), HtmlBlock("<a>one<br>two</a><a> three</a>")}}, AtChar(3)));
  EXPECT_EQ(edit_.GetText(), L"abcone\rtwo threedef");
  edit_.Undo();
  EXPECT_EQ(edit_.GetText(), L"abcdef");
}

// Every picture of one source comes from one read of its file, and a drop takes a bounded
// number of pictures however many its HTML names.
TEST_F(RichEditDropTest, APictureNamedManyTimesIsReadOnceAndTheDropTakesItsShare) {
  TempFolder folder;
  const std::string png = folder.Write("many.png", PngBytes(3, 3, 0xFF00FF00u));
  std::string html = "<a>x</a>";
  for (int i = 0; i < 70; ++i) html += "<img src=\"file://" + png + "\">";
  html += "<a>y</a>";
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, png.c_str(), IN_OPEN), 0);
  edit_.SetText(L"ab", false);
  EXPECT_TRUE(DropAt({{HtmlClipboardFormat(), HtmlBlock(html)}}, AtChar(1)));
  int opens = 0;
  alignas(inotify_event) char events[4096];
  for (ssize_t got; (got = read(watch, events, sizeof events)) > 0;) {
    for (char* at = events; at < events + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      opens += (event->mask & IN_OPEN) != 0 ? 1 : 0;
      at += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(edit_.GetText(), L"ax" + std::wstring(64, L'\uFFFC') + L"yb");
}

// The form other programs write for a resource of a type names one of the program's own
// pictures, and the picture goes in.
TEST_F(RichEditDropTest, DroppedHtmlNamingOneOfTheProgramsOwnPicturesInsertsIt) {
  const std::wstring program = GetModuleFileName();
  const std::string name = WideToUtf8(program.substr(program.rfind(L'/') + 1));
  EXPECT_TRUE(DropAt({{HtmlClipboardFormat(),
                       HtmlBlock("<a>x</a><img src=\"res://" + name + "/PNG/#104\"><a>y</a>")}},
                     AtChar(3)));
  EXPECT_EQ(edit_.GetText(), L"abcx\uFFFCydef");
}

// Pictures named by dropped HTML are read only from regular local image files: devices,
// folders, missing files, remote and foreign resource sources insert nothing (and never hang).
TEST_F(RichEditDropTest, DroppedPicturesFromUnsafeSourcesAreLeftOut) {
  TempFolder folder;
  const std::string not_image = folder.Write("note.png", {'h', 'i'});
  const std::string sources[] = {"/dev/zero",
                                 "file:///dev/zero",
                                 folder.path(),
                                 folder.path() + "/missing.png",
                                 "file://elsewhere/share/a.png",
                                 "http://127.0.0.1:9/a.png",
                                 "res://libc.so.6/PNG/#1",
                                 not_image};
  for (const std::string& source : sources) {
    edit_.SetText(L"ab", false);
    EXPECT_TRUE(
        DropAt({{HtmlClipboardFormat(), HtmlBlock("<a>x</a><img src=\"" + source + "\"><a>y</a>")}},
               AtChar(1)))
        << source;
    EXPECT_EQ(edit_.GetText(), L"axyb") << source;
  }
}

}  // namespace
