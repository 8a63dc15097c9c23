// The rich edit's paint with what others put in its text: bubbles behind the text, and pictures
// drawn by the text services in ordinary windows and by the control in layered ones.

#include <gtest/gtest.h>

#include "tests/uilib/richedit/rich_edit_paint_fixture.h"
#include "tests/uilib/richedit/rich_picture_fixture.h"
#include "uilib/controls/tab.h"
#include "uilib/controls/wnd_core.h"
#include "uilib/richedit/rich_ex.h"

namespace {

using namespace picture_test;

constexpr int kWidth = 400;
constexpr int kHeight = 300;

class RichEditPaintItemsTest : public RichEditWindowTest {
 protected:
  void SetUp() override {
    SetHostScreenDpiForTesting(96);
    RichEditWindowTest::SetUp();
  }
  void TearDown() override {
    window_.GetWndCore()->SetLayeredFlag(false);
    RichEditWindowTest::TearDown();
    SetHostScreenDpiForTesting(0);
  }
  int Count(uint32_t argb) const {
    return CountColour(canvas_.surface(), RECT{0, 0, kWidth, kHeight}, argb);
  }

  OffscreenPaint canvas_{kWidth, kHeight};
  PictureFolder folder_;
};

TEST_F(RichEditPaintItemsTest, PicturesShowInOrdinaryAndLayeredWindows) {
  ASSERT_TRUE(CreateEdit(kEsMultiline | kEsReadOnly));
  edit_.SetText(L"ab", false);
  edit_.SetSel(1, 1);
  ASSERT_TRUE(edit_.InsertImageFile(folder_.Png("green.png", 40, 30, kGreen), L"", false, 0, L""));
  canvas_.Paint(edit_, window_.GetWndCore());
  const int ordinary = Count(kGreen);
  EXPECT_GE(ordinary, 40 * 30);
  // In a layered frame the text services only note where the picture goes; the control draws it.
  window_.GetWndCore()->SetLayeredFlag(true);
  canvas_.Paint(edit_, window_.GetWndCore());
  EXPECT_EQ(Count(kGreen), ordinary);
}

TEST_F(RichEditPaintItemsTest, BubblesLieBehindTheText) {
  ASSERT_TRUE(CreateEdit(kEsMultiline | kEsReadOnly));
  edit_.SetTextColor(kRed);
  edit_.SetBubbleTracking(true);
  ASSERT_TRUE(edit_.InsertText(L"WWWW in a bubble", true, false, true));
  CxRichEx* items = edit_.GetRichEx();
  ASSERT_EQ(items->GetItems()->size(), 1u);
  StBubbleItem* item = items->GetItems()->begin()->get();
  item->bubble->SetBkColors(kBlue, kBlue, kBlue, kBlue);
  canvas_.Paint(edit_, window_.GetWndCore());
  const CxRect bubble = *item->bubble->GetRect();
  ASSERT_GT(bubble.Width() * bubble.Height(), 0);
  const int blue = Count(kBlue);
  EXPECT_GT(blue, 0);
  EXPECT_LT(blue, bubble.Width() * bubble.Height());  // the text covers part of it
  EXPECT_GT(CountColour(canvas_.surface(), bubble.ToRect(), kRed), 0);
}

}  // namespace
