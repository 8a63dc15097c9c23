// Pictures put into the demo's control become objects in its text and show on the screen, the GIF
// animates, and the keys that delete text take them out again.

#include <optional>
#include <string>

#include "tests/support/screenshot.h"
#include "tests/uilib/richedit/demo/e2e/demo_fixture.h"

namespace {

using DemoPictureTest = RichEditDemoTest;

// The array behind an initializer_list lives as long as the list it initialises, here until the
// program ends, so the constant can be handed to both Shows and FindOnScreen.
constexpr std::initializer_list<uint32_t> kGif = {kDemoGifColors[0], kDemoGifColors[1],
                                                  kDemoGifColors[2]};

TEST_F(DemoPictureTest, InsertedPicturesShowAtTheCaretAndTheGifAnimates) {
  edit().ClearAll();
  EXPECT_EQ(ObjectCount(), 0);
  // Neither picture's colours may be left on the screen from the demo's own content, or the finds
  // below could pass without the insertions.
  EXPECT_TRUE(WaitFor([&] { return !Shows({kDemoPngFill}) && !Shows(kGif); }));
  edit().InsertText(L"Pictures: ", false, false, false);
  // "Pictures: " is 10 characters long, so this puts the caret right behind it.
  edit().SetSel(10, 10);
  ASSERT_TRUE(edit().InsertImageFile(DemoPngPath(), L"png", false, 0, L""));
  EXPECT_EQ(ObjectCount(), 1);
  EXPECT_TRUE(WaitFor([&] { return Shows({kDemoPngFill}); }));
  ASSERT_TRUE(edit().InsertImageFile(DemoGifPath(), L"gif", false, 0, L""));
  EXPECT_EQ(ObjectCount(), 2);
  EXPECT_EQ(edit().GetText(), L"Pictures: \uFFFC\uFFFC");
  std::optional<POINT> gif;
  // The search runs again on each try and stores its answer in gif; the assertion must hold before
  // gif is dereferenced below.
  ASSERT_TRUE(WaitFor([&] { return (gif = FindOnScreen(kGif)).has_value(); }));
  // The frame may have moved on since the search, which does not matter: only a later change from
  // this reading counts.
  const uint32_t first = ScreenPixel(*gif);
  EXPECT_TRUE(WaitFor([&] { return ScreenPixel(*gif) != first; })) << "the GIF never moved on";
  SaveWindowArtifact(demo_.m_hWnd, "rich_edit_demo/pictures_inserted");
}

TEST_F(DemoPictureTest, DeleteAndBackspaceTakePicturesOut) {
  ASSERT_EQ(ObjectCount(), 2);
  ASSERT_TRUE(WaitFor([&] { return Shows({kDemoPngFill}); }));
  // An object takes one character of the text, so a range of length one selects the PNG and Delete
  // removes the selection.
  edit().SetSel(content().png, content().png + 1);
  ASSERT_TRUE(test_input::Key("Delete"));
  EXPECT_TRUE(WaitFor([&] { return ObjectCount() == 1; }));
  EXPECT_TRUE(WaitFor([&] { return !Shows({kDemoPngFill}); }));
  const LONG gif = content().gif - 1;  // one character fewer before it now
  // Here nothing is selected: the caret stands just behind the GIF's character, the one BackSpace
  // takes.
  edit().SetSel(gif + 1, gif + 1);
  ASSERT_TRUE(test_input::Key("BackSpace"));
  EXPECT_TRUE(WaitFor([&] { return ObjectCount() == 0; }));
  EXPECT_TRUE(WaitFor([&] { return !Shows(kGif); }));
  EXPECT_EQ(edit().GetText().find(L'\uFFFC'), std::wstring::npos);
}

TEST_F(DemoPictureTest, AMissingFileInsertsNothingAndSaysSo) {
  const std::wstring before = edit().GetText();
  edit().SetSel(0, 0);
  EXPECT_FALSE(edit().InsertImage(L"/nonexistent/picture.png", L"gone", false, L"", 0, L""));
  EXPECT_EQ(ObjectCount(), 2);
  EXPECT_EQ(edit().GetText(), before);
}

}  // namespace
