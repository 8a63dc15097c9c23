// Pictures put into the demo's control become objects in its text, and the keys that delete text
// take them out again.

#include <string>

#include "tests/uilib/richedit/demo/e2e/demo_fixture.h"

namespace {

using DemoPictureTest = RichEditDemoTest;

TEST_F(DemoPictureTest, InsertedPicturesBecomeObjectsAtTheCaret) {
  edit().ClearAll();
  EXPECT_EQ(ObjectCount(), 0);
  edit().InsertText(L"Pictures: ", false, false, false);
  edit().SetSel(10, 10);
  ASSERT_TRUE(edit().InsertImageFile(DemoPngPath(), L"png", false, 0, L""));
  EXPECT_EQ(ObjectCount(), 1);
  ASSERT_TRUE(edit().InsertImageFile(DemoGifPath(), L"gif", false, 0, L""));
  EXPECT_EQ(ObjectCount(), 2);
  EXPECT_EQ(edit().GetText(), L"Pictures: \uFFFC\uFFFC");
}

TEST_F(DemoPictureTest, DeleteAndBackspaceTakePicturesOut) {
  ASSERT_EQ(ObjectCount(), 2);
  edit().SetSel(content().png, content().png + 1);
  ASSERT_TRUE(test_input::Key("Delete"));
  EXPECT_TRUE(WaitFor([&] { return ObjectCount() == 1; }));
  const LONG gif = content().gif - 1;  // one character fewer before it now
  edit().SetSel(gif + 1, gif + 1);
  ASSERT_TRUE(test_input::Key("BackSpace"));
  EXPECT_TRUE(WaitFor([&] { return ObjectCount() == 0; }));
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
